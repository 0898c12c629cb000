/*
 * Exercises ModifyDialog, which edits the group, name and details of reactions, by working its
 * widgets and comparing the screen, the catalogue's nodes and the edits file. Texts exist on three
 * levels: the built-in table, the committed fields of a Node, and the ext fields holding the edits
 * of the open session. Commit fills the ext fields; closing moves them into the committed fields
 * and writes the file; the resets go back either to the committed texts or to the table. A test
 * that needs an earlier session calls StartWith() before Open(), because the dialog is built on
 * the catalogue held in `ls` at that moment.
 */
#include "editing/ModifyDialog.h"

#include "catalogue/LList.h"
#include "platform/gui/DialogTemplate.h"
#include "settings/Options.h"
#include "support/FileSizeLimit.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The file of edits in the home folder. Each line has the form stem:Field=text and ends in CR LF,
// with RxnName, GroupName or Details as the field.
constexpr std::string_view kEdits = "kalv_ext.tpl";

// What the dialog lists when no edit applies, in its sorted order, which differs from the order of
// the reactions in the catalogue.
const std::vector<std::string> kTableGroups{"Alcohols", "Alkanes", "Ethers", "Haloalkanes"};
const std::vector<std::string> kTableEthers{
    "Acid-catalyzed oxacyclopropane ring opening",
    "Base-catalyzed oxacyclopropane ring opening",
    "Cleavage in strong acid",
    "Hydride reduction of oxacyclopropane",
    "Organometallic compounds & oxacyclopropane",
    "Symmetrical ether synthesis",
    "Williamson synthesis",
};

// Works on its own copy, so the shared constant passed in stays intact. A name that is not in the
// list leaves it unchanged.
std::vector<std::string> Without(std::vector<std::string> names, std::string_view name) {
    std::erase(names, std::string(name));
    return names;
}

// Converts to UTF-8, the form in which expected texts such as "W~é" are compared.
std::string Text(const QString& text) {
    return text.toStdString();
}

// Fixture with a main window, a home folder and a catalogue free of edits unless StartWith()
// replaces it. Helpers act as the student would, and small value types such as Shown and Buttons
// let a test compare a whole state of the dialog in one line.
class ModifyDialogTest : public ::testing::Test {
protected:
    ModifyDialogTest() {
        main.setGeometry(50, 60, 640, 585);
        main.show();
    }

    // The catalogue as it starts after an earlier session left `file` behind.
    void StartWith(std::string_view file) {
        // The file has to exist before the catalogue is constructed, because the earlier edits are
        // taken in at construction. The catalogue made by the member initializer is replaced.
        home.folder.write(kEdits, file);
        ls = std::make_unique<LList>(*home.options);
    }

    // Opens the dialog over the main window with the reaction `stem` current.
    ModifyDialog& Open(std::string_view stem = "et_willm") {
        // The dialog opens on the bookmarked reaction and its group, so the bookmark is set before
        // the dialog is built.
        ls->bookmark = &Rxn(stem);
        dialog = std::make_unique<ModifyDialog>(&main, *ls);
        dialog->show();
        return *dialog;
    }

    Node& Rxn(std::string_view stem) const {
        for (Node& p : ls->Reactions())
            if (p.fileName == stem)
                return p;
        // The failure is recorded without stopping the test, and the tail node is returned because
        // a reference needs something to refer to.
        ADD_FAILURE() << "no reaction " << stem;
        return *ls->tail;
    }

    template <class T> T* Control(int id) const {
        T* control = FindControl<T>(dialog.get(), id);
        // Reports the id, since the null result alone would not tell which control is missing.
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    QComboBox* GroupCombo() const { return Control<QComboBox>(101); }
    QListWidget* List() const { return Control<QListWidget>(102); }
    QComboBox* MemberOfCombo() const { return Control<QComboBox>(103); }
    QLineEdit* NameBox() const { return Control<QLineEdit>(104); }
    QPlainTextEdit* DetailsBox() const { return Control<QPlainTextEdit>(105); }
    QPushButton* ResetAllButton() const { return Control<QPushButton>(106); }
    QPushButton* ResetButton() const { return Control<QPushButton>(107); }
    QRadioButton* SessionRadio() const { return Control<QRadioButton>(108); }
    QRadioButton* TemplateRadio() const { return Control<QRadioButton>(109); }
    QPushButton* CloseButton() const { return Control<QPushButton>(209); }
    QPushButton* CommitButton() const { return Control<QPushButton>(1011); }

    static std::vector<std::string> Items(const QComboBox* combo) {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(Text(combo->itemText(i)));
        return items;
    }
    static std::vector<std::string> Items(const QListWidget* list) {
        std::vector<std::string> items;
        for (int i = 0; i < list->count(); ++i)
            items.push_back(Text(list->item(i)->text()));
        return items;
    }
    std::string Selected() const {
        const QListWidgetItem* item = List()->currentItem();
        return item ? Text(item->text()) : "<none>";
    }

    // What the student sees of the selected reaction: list entry, "Member of:", boxes.
    struct Shown {
        std::string entry, memberOf, name, details;
        // Equality lets EXPECT_EQ compare all four texts at once; the stream operator below makes
        // a failure print them instead of raw bytes.
        bool operator==(const Shown&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
            return out << s.entry << " | " << s.memberOf << " | " << s.name << " | " << s.details;
        }
    };
    Shown Showing() const {
        return {Selected(), Text(MemberOfCombo()->currentText()), Text(NameBox()->text()),
                Text(DetailsBox()->toPlainText())};
    }
    // Builds the expected view from the table rather than from the node, so it holds for a
    // reaction without edits. `memberOf` replaces the group for a reaction that has moved but kept
    // its texts, as an_frhal does when it ends up in Ethers. The stem must be in the table,
    // because the lookup result is dereferenced.
    Shown TableRxn(std::string_view stem, std::string_view memberOf = {}) const {
        const TemplateEntry& entry = *ls->FindTemplate(stem);
        return {entry.rxnName.str(),
                memberOf.empty() ? entry.groupName.str() : std::string(memberOf),
                entry.rxnName.str(), entry.details.str()};
    }

    struct Buttons {
        // The order matters for the expectations: Buttons{false, true, true} means reset off,
        // reset all on, commit on.
        bool reset, resetAll, commit;
        bool operator==(const Buttons&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Buttons& b) {
            return out << "reset " << b.reset << ", reset all " << b.resetAll << ", commit "
                       << b.commit;
        }
    };
    Buttons Enabled() const {
        return {ResetButton()->isEnabled(), ResetAllButton()->isEnabled(),
                CommitButton()->isEnabled()};
    }

    // The student's own changes: each fires the dialog's notifications as a click does.
    void PickGroup(const char* group) const {
        // findText() gives -1 for an unknown group, which would leave the combo box without a
        // selection. Picking the group that is already current sends no notification.
        GroupCombo()->setCurrentIndex(GroupCombo()->findText(QString::fromUtf8(group)));
    }
    void PickMemberOf(const char* group) const {
        MemberOfCombo()->setCurrentIndex(MemberOfCombo()->findText(QString::fromUtf8(group)));
    }
    void PickReaction(const char* name) const {
        const auto found = List()->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        List()->setCurrentItem(found.front());
    }
    void Fill(const char* name, const char* details) const {
        // Sets whole texts without key events, so the filter for typed characters is not what
        // these tests exercise. The change notifications still arrive and update the buttons.
        NameBox()->setText(QString::fromUtf8(name));
        DetailsBox()->setPlainText(QString::fromUtf8(details));
    }
    void CommitAs(const char* name, const char* details) const {
        // "Member of:" is left as it is, so a move to another group needs PickMemberOf()
        // beforehand. A disabled Commit button ignores the click.
        Fill(name, details);
        CommitButton()->click();
    }
    void UseTemplateScope() const { TemplateRadio()->click(); }

    static void Type(QWidget* widget, const QString& text) {
        for (const QChar c : text) {
            // The key code is 0 and the character travels in the event's text, so the result does
            // not depend on a keyboard layout. Each QChar is one UTF-16 unit, which is enough for
            // the characters typed here.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }

    std::vector<std::string> Boxes() const {
        std::vector<std::string> shown;
        for (const MessageBoxRequest& box : boxes.shown) {
            // Every test that reads its boxes through this helper also checks that they belong to
            // the dialog.
            EXPECT_EQ(box.owner, dialog.get()) << box.text;
            shown.push_back(box.caption + ": " + box.text);
        }
        return shown;
    }

    // A reaction counts as edited in the session if at least one ext field is filled. The stems
    // come in catalogue order, not in the order of the commits.
    std::vector<std::string> WithSessionEdits() const {
        std::vector<std::string> stems;
        for (const Node& p : ls->Reactions())
            if (!p.extRxnName.empty() || !p.extGroupName.empty() || !p.extDetails.empty())
                stems.push_back(p.fileName.str());
        return stems;
    }

    // `home` comes before `ls`, whose initializer uses its options, and `dialog` comes last so
    // that it is destroyed before the window and the catalogue.
    TestHome home;
    MessageRecorder boxes;
    std::unique_ptr<LList> ls = std::make_unique<LList>(*home.options);
    QWidget main;
    std::unique_ptr<ModifyDialog> dialog;
};

TEST_F(ModifyDialogTest, OpensOnTheCurrentReaction) {
    Open("et_willm");
    EXPECT_EQ(Text(dialog->windowTitle()), "Modify program data");
    EXPECT_EQ(Items(GroupCombo()), kTableGroups);
    EXPECT_EQ(Items(MemberOfCombo()), kTableGroups);
    EXPECT_EQ(Text(GroupCombo()->currentText()), "Ethers");
    EXPECT_EQ(Items(List()), kTableEthers);
    EXPECT_EQ(Showing(), TableRxn("et_willm"));
    EXPECT_TRUE(SessionRadio()->isChecked());
    EXPECT_FALSE(TemplateRadio()->isChecked());
    // Commit depends on both boxes holding text, not on a change, so it is enabled at once. There
    // is nothing to reset yet.
    EXPECT_EQ(Enabled(), (Buttons{false, false, true}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ModifyDialogTest, SortsWithoutRegardToCaseKeepingTheListOrderOfEqualNames) {
    // Ethers in list order: et_oxacd, et_oxbas, et_clacd, ..., et_alcmn, et_willm.
    StartWith("et_oxacd:RxnName=beta\r\n"
              "et_clacd:RxnName=Beta\r\n"
              "et_alcmn:RxnName=alpha\r\n"
              "an_frhal:GroupName=alkenes\r\n");
    // an_frhal is the only reaction of Alkanes, so its new group name "alkenes" takes that group's
    // place in the list, and the small letter does not move it behind Ethers.
    Open("et_willm");
    EXPECT_EQ(Items(GroupCombo()),
              (std::vector<std::string>{"Alcohols", "alkenes", "Ethers", "Haloalkanes"}));
    EXPECT_EQ(Items(MemberOfCombo()), Items(GroupCombo()));
    // "beta" belongs to et_oxacd and "Beta" to et_clacd. They sort as equal, so the catalogue
    // order decides and "beta" comes first.
    EXPECT_EQ(Items(List()),
              (std::vector<std::string>{"alpha", "Base-catalyzed oxacyclopropane ring opening",
                                        "beta", "Beta", "Hydride reduction of oxacyclopropane",
                                        "Organometallic compounds & oxacyclopropane",
                                        "Williamson synthesis"}));

    // A committed name goes after the names that sort equal to it.
    CommitAs("BETA", "d");
    EXPECT_EQ(Items(List()), (std::vector<std::string>{
                                 "alpha", "Base-catalyzed oxacyclopropane ring opening", "beta",
                                 "Beta", "BETA", "Hydride reduction of oxacyclopropane",
                                 "Organometallic compounds & oxacyclopropane"}));
    EXPECT_EQ(Selected(), "BETA");
}

TEST_F(ModifyDialogTest, TheNameBoxRefusesTypedCharactersOutsideTheNameSet) {
    Open();
    std::string refused;
    // Runs through the printable ASCII characters, 32 to 126. The box is emptied each time, so it
    // afterwards holds either the typed character or nothing.
    for (char c = ' '; c <= '~'; ++c) {
        NameBox()->clear();
        Type(NameBox(), QString(QLatin1Char(c)));
        const std::string now = Text(NameBox()->text());
        if (now.empty())
            refused += c;
        else
            EXPECT_EQ(now, std::string(1, c));
    }
    // Five characters are refused, collected in ASCII order.
    EXPECT_EQ(refused, "\";\\`~");

    NameBox()->setText(QStringLiteral("ab"));
    NameBox()->setCursorPosition(1);
    Type(NameBox(), QString::fromUtf8("é€;x~"));
    // Of the five characters typed between a and b, x alone is accepted, so the cursor moves one
    // place, from 1 to 2.
    EXPECT_EQ(Text(NameBox()->text()), "axb");
    EXPECT_EQ(NameBox()->cursorPosition(), 2);

    // Pasting cannot bring them in either.
    QApplication::clipboard()->setText(QString::fromUtf8("P;a\"s~t€e"));
    // Moves to the end without marking text, so the paste appends. The clipboard text loses its
    // semicolon, quote, tilde and euro sign and arrives as "Paste".
    NameBox()->end(false);
    NameBox()->paste();
    EXPECT_EQ(Text(NameBox()->text()), "axbPaste");

    // The details box takes every character.
    DetailsBox()->clear();
    Type(DetailsBox(), QString::fromUtf8("\";\\`~é€"));
    EXPECT_EQ(Text(DetailsBox()->toPlainText()), "\";\\`~é€");
}

TEST_F(ModifyDialogTest, ANameFromTheEditsFileKeepsItsCharactersWhileItIsEdited) {
    StartWith("et_willm:RxnName=W~é\r\n");
    Open();
    EXPECT_EQ(Text(NameBox()->text()), "W~é");
    // The filter applies to what is entered, not to what the box already holds: the new tilde is
    // dropped and the 2 appended, while the tilde and the é from the file stay.
    Type(NameBox(), QStringLiteral("~2"));
    EXPECT_EQ(Text(NameBox()->text()), "W~é2");
}

TEST_F(ModifyDialogTest, CommitNeedsTextInBothBoxes) {
    struct Case {
        const char* name;
        const char* details;
        bool enabled;
    };
    // The last row shows that a single space counts as text: the boxes are tested for being empty,
    // not for being blank.
    const Case cases[] = {
        {"", "details", false},    {"name", "", false}, {"", "", false},
        {"name", "details", true}, {" ", " ", true},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.details);
        Fill(c.name, c.details);
        EXPECT_EQ(CommitButton()->isEnabled(), c.enabled);
    }
}

TEST_F(ModifyDialogTest, EditingTheBoxesOffersTheResetsOfBothScopes) {
    Open();
    Type(NameBox(), QStringLiteral("2"));
    // Typing alone offers the resets; nothing has been committed so far.
    EXPECT_EQ(Enabled(), (Buttons{true, true, true}));
    // The dialog has no default button for Enter to press.
    QTest::keyClick(NameBox(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    // Enter must not have pressed Commit, which would have filled the ext fields.
    EXPECT_TRUE(WithSessionEdits().empty());
    UseTemplateScope();
    EXPECT_EQ(Enabled(), (Buttons{true, true, true}));
    NameBox()->setText(QStringLiteral("Williamson synthesis"));
    // Putting the original name back turns the resets off again, so the buttons follow a
    // comparison of the texts and not a flag that something was touched.
    EXPECT_EQ(Enabled(), (Buttons{false, false, true}));
    SessionRadio()->click();
    PickMemberOf("Alcohols");
    // The name is unchanged here, so a different "Member of:" is enough by itself to offer the
    // resets.
    EXPECT_EQ(Enabled(), (Buttons{true, true, true}));
}

TEST_F(ModifyDialogTest, ACommitInTheSameGroupReplacesTheEntry) {
    Open();
    // The details contain LF, CR, CR LF and U+2028. Each break becomes one space, the CR LF pair
    // counting as one break.
    CommitAs("Williamson ether synthesis", "RO- + RX\nby\rSN2\r\nat C\u2028.");
    EXPECT_EQ(Items(List()), (std::vector<std::string>{
                                 "Acid-catalyzed oxacyclopropane ring opening",
                                 "Base-catalyzed oxacyclopropane ring opening",
                                 "Cleavage in strong acid", "Hydride reduction of oxacyclopropane",
                                 "Organometallic compounds & oxacyclopropane",
                                 "Symmetrical ether synthesis", "Williamson ether synthesis"}));
    EXPECT_EQ(Selected(), "Williamson ether synthesis");
    // This reference is used again after the dialog has closed, when the node is to show the
    // committed texts.
    const Node& p = Rxn("et_willm");
    EXPECT_EQ(p.extRxnName, "Williamson ether synthesis");
    // The group is stored with the commit although it did not change. The file written on closing
    // has no GroupName line, because the group is still that of the table.
    EXPECT_EQ(p.extGroupName, "Ethers");
    // Line breaks would split the line in the edits file.
    EXPECT_EQ(p.extDetails, "RO- + RX by SN2 at C .");
    // The committed name stays as it was until the dialog closes; so far the change exists in the
    // ext fields alone.
    EXPECT_EQ(p.rxnName, "Williamson synthesis");
    EXPECT_EQ(Enabled(), (Buttons{true, true, true}));
    EXPECT_FALSE(home.folder.exists(kEdits));

    // The same values again change nothing and say nothing.
    CommitButton()->click();
    EXPECT_EQ(Selected(), "Williamson ether synthesis");
    EXPECT_EQ(List()->count(), 7);
    EXPECT_TRUE(boxes.shown.empty());

    CloseButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    // The result is Rejected even though the edits are kept, so a caller cannot tell from it
    // whether something was saved.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(home.folder.read(kEdits), "et_willm:RxnName=Williamson ether synthesis\r\n"
                                        "et_willm:Details=RO- + RX by SN2 at C .\r\n");
    // Closing has moved the ext texts into the committed fields and emptied the ext fields.
    EXPECT_EQ(p.rxnName, "Williamson ether synthesis");
    EXPECT_TRUE(WithSessionEdits().empty());
}

TEST_F(ModifyDialogTest, ACommitCutsTheTextsWithoutSplittingACharacter) {
    Open();
    CommitAs(std::string(120, 'n').c_str(), std::string(300, 'd').c_str());
    // The limits are 98 for the name and 248 for the details, so 120 and 300 characters are cut to
    // these lengths.
    EXPECT_EQ(Rxn("et_willm").extRxnName, std::string(98, 'n'));
    EXPECT_EQ(Rxn("et_willm").extDetails, std::string(248, 'd'));
    // é takes two bytes in UTF-8, which makes 249 bytes. A cut at 248 would keep half of it, so
    // the whole character goes and 247 remain.
    CommitAs(std::string(98, 'n').c_str(), (std::string(247, 'd') + "é").c_str());
    EXPECT_EQ(Rxn("et_willm").extDetails, std::string(247, 'd'));
}

TEST_F(ModifyDialogTest, ACommitToAnotherGroupMovesTheReactionThere) {
    Open();
    PickMemberOf("Alcohols");
    CommitAs("Williamson", "Ether from alkoxide");
    EXPECT_EQ(Items(List()), Without(kTableEthers, "Williamson synthesis"));
    // The committed reaction has left the list, and the selection falls to the first remaining
    // entry.
    EXPECT_EQ(Showing(), TableRxn("et_oxacd"));
    // The newly selected reaction has no edit, so its own reset is off. Reset all stays on because
    // of the reaction that moved away.
    EXPECT_EQ(Enabled(), (Buttons{false, true, true}));

    PickGroup("Alcohols");
    EXPECT_EQ(Items(MemberOfCombo()), kTableGroups); // committed groups only
    // The moved reaction is counted here along with the group's own 19, and its name sorts last,
    // at index 19.
    ASSERT_EQ(List()->count(), 20);
    EXPECT_EQ(Text(List()->item(19)->text()), "Williamson");
    PickReaction("Williamson");
    EXPECT_EQ(Showing(), (Shown{"Williamson", "Alcohols", "Williamson", "Ether from alkoxide"}));
    EXPECT_EQ(Enabled(), (Buttons{true, true, true}));

    CloseButton()->click();
    // Unlike a commit within the group, this one writes a GroupName line, because the group now
    // differs from the table.
    EXPECT_EQ(home.folder.read(kEdits), "et_willm:RxnName=Williamson\r\n"
                                        "et_willm:GroupName=Alcohols\r\n"
                                        "et_willm:Details=Ether from alkoxide\r\n");
}

TEST_F(ModifyDialogTest, ANameUsedInTheTargetGroupIsRefused) {
    struct Case {
        const char* memberOf;
        const char* name;
    };
    // The first case clashes inside the reaction's own group, the second in the group it would
    // move to. Both are tried on et_willm.
    const Case cases[] = {{"Ethers", "Cleavage in strong acid"}, {"Alcohols", "PCC oxidation"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the two cases, so the box of the first must not be counted for
        // the second.
        boxes.shown.clear();
        Open();
        PickMemberOf(c.memberOf);
        CommitAs(c.name, "details");
        EXPECT_EQ(Boxes(),
                  (std::vector<std::string>{
                      "Operation cancelled: Name conflicts with current member of group."}));
        EXPECT_EQ(boxes.shown.front().icon, MsgIcon::Information);
        // A refused commit leaves no trace: no ext field is filled, and the list and its selection
        // stay as they were.
        EXPECT_TRUE(WithSessionEdits().empty());
        EXPECT_EQ(Items(List()), kTableEthers);
        EXPECT_EQ(Selected(), "Williamson synthesis");
    }
}

TEST_F(ModifyDialogTest, ASessionResetRestoresTheCommittedTexts) {
    StartWith("et_willm:Details=Earlier details\r\n");
    Open();
    CommitAs("W2", "New details");
    ResetButton()->click();
    EXPECT_EQ(Items(List()), kTableEthers);
    // The name returns to that of the table, but the details return to "Earlier details": a
    // session reset stops at the committed texts, whichever source they came from.
    EXPECT_EQ(Showing(),
              (Shown{"Williamson synthesis", "Ethers", "Williamson synthesis", "Earlier details"}));
    EXPECT_EQ(Enabled(), (Buttons{false, false, true}));
    EXPECT_TRUE(WithSessionEdits().empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ModifyDialogTest, ASessionResetThatWouldDuplicateANameIsRefused) {
    Open();
    // Renaming et_willm frees its old name, which et_clacd then takes. Resetting et_willm would
    // now give Ethers two entries called "Williamson synthesis".
    CommitAs("W2", "d");
    PickReaction("Cleavage in strong acid");
    CommitAs("Williamson synthesis", "d");
    PickReaction("W2");
    ResetButton()->click();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Error:  Potential duplicate value: Cannot reset data to: Reaction = "
                           "Williamson synthesis and Group = Ethers because this will conflict "
                           "with current data in that group."}));
    EXPECT_EQ(boxes.shown.front().icon, MsgIcon::Information);
    EXPECT_EQ(Selected(), "W2");
    // The refusal keeps the session edit as well as the selection.
    EXPECT_EQ(Rxn("et_willm").extRxnName, "W2");
}

TEST_F(ModifyDialogTest, ATemplateResetRestoresTheTableAndErasesTheReactionsLines) {
    // The two lines of et_willm enclose one of another reaction, which shows that the erasing
    // picks lines by stem and leaves the rest alone.
    StartWith("et_willm:RxnName=W2\r\n"
              "et_clacd:Details=C\r\n"
              "et_willm:Details=D\r\n");
    Open();
    ASSERT_EQ(Selected(), "W2");
    UseTemplateScope();
    // No session edit exists; the resets are offered because the committed texts differ from the
    // table.
    EXPECT_EQ(Enabled(), (Buttons{true, true, true}));
    ResetButton()->click();
    EXPECT_EQ(Items(List()), kTableEthers);
    EXPECT_EQ(Showing(), TableRxn("et_willm"));
    EXPECT_EQ(Rxn("et_willm").rxnName, "Williamson synthesis");
    // The file is rewritten by the reset itself, without waiting for the dialog to close.
    EXPECT_EQ(home.folder.read(kEdits), "et_clacd:Details=C\r\n");
    // et_willm now matches the table, so its reset is off. The line of et_clacd still differs,
    // which keeps Reset all on.
    EXPECT_EQ(Enabled(), (Buttons{false, true, true}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ModifyDialogTest, ATemplateResetOfAMovedReactionSaysWhereItWent) {
    StartWith("an_frhal:GroupName=Radicals\r\n"
              "an_frhal:RxnName=Halogenation\r\n"
              "et_willm:RxnName=W2\r\n");
    Open("an_frhal");
    // Alkanes lost its only reaction in the earlier session.
    EXPECT_EQ(Items(GroupCombo()),
              (std::vector<std::string>{"Alcohols", "Ethers", "Haloalkanes", "Radicals"}));
    ASSERT_EQ(Selected(), "Halogenation");
    UseTemplateScope();
    ResetButton()->click();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Reaction reset and moved: Reaction reset to Free radical halogenation "
                           "and is now a member of Alkanes"}));
    EXPECT_EQ(boxes.shown.front().icon, MsgIcon::Information);
    EXPECT_EQ(home.folder.read(kEdits), "et_willm:RxnName=W2\r\n");
    // Radicals has no reaction left and is gone from both combo boxes.
    EXPECT_EQ(Items(GroupCombo()), kTableGroups);
    EXPECT_EQ(Items(MemberOfCombo()), kTableGroups);
    // The group that was shown no longer exists, so neither combo box has a selection and the list
    // and boxes are empty. Commit is therefore off, while Reset all remains on for the edit of
    // et_willm.
    EXPECT_EQ(GroupCombo()->currentIndex(), -1);
    EXPECT_EQ(MemberOfCombo()->currentIndex(), -1);
    EXPECT_EQ(List()->count(), 0);
    EXPECT_EQ(Text(NameBox()->text()), "");
    EXPECT_EQ(Text(DetailsBox()->toPlainText()), "");
    EXPECT_EQ(Enabled(), (Buttons{false, true, false}));

    PickGroup("Alkanes");
    // The reaction is back in its table group with its table texts, as the message said.
    EXPECT_EQ(Showing(), TableRxn("an_frhal"));
}

TEST_F(ModifyDialogTest, ATemplateResetThatWouldDuplicateANameIsRefused) {
    // The same clash as in the session scope, but brought about by the file: et_clacd already
    // carries the name that et_willm would return to.
    const std::string file = "et_willm:RxnName=W2\r\n"
                             "et_clacd:RxnName=Williamson synthesis\r\n";
    StartWith(file);
    Open();
    UseTemplateScope();
    ResetButton()->click();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Error:  Potential duplicate value: Cannot reset data to: Reaction = "
                           "Williamson synthesis and Group = Ethers because this will conflict "
                           "with current data in that group."}));
    EXPECT_EQ(Selected(), "W2");
    EXPECT_EQ(Rxn("et_willm").rxnName, "W2");
    // The check comes before any change, so the node and the file both keep the earlier edits.
    EXPECT_EQ(home.folder.read(kEdits), file);
}

TEST_F(ModifyDialogTest, ATemplateResetThatCannotRewriteTheFileSaysSo) {
    const std::string file = "et_willm:RxnName=W2\r\n"
                             "et_clacd:Details=Cleaved\r\n";
    StartWith(file);
    Open();
    UseTemplateScope();
    {
        // The limit exists for the reset alone: the block ends its life before the file is read
        // and compared.
        const FileSizeLimit limit(4);
        ResetButton()->click();
    }
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: Could not write the changes to "
                                                 "kalv_ext.tpl.  They apply until the program "
                                                 "ends."}));
    EXPECT_EQ(boxes.shown.front().icon, MsgIcon::Warning);
    // A failed rewrite leaves the old file whole, including the lines the reset was to erase,
    // while the reset itself holds in memory for this run.
    EXPECT_EQ(home.folder.read(kEdits), file);
    EXPECT_EQ(Selected(), "Williamson synthesis");
}

TEST_F(ModifyDialogTest, ResetAllInTheSessionScopeAsksFirst) {
    Open();
    CommitAs("W2", "d");
    PickReaction("Cleavage in strong acid");
    CommitAs("C2", "d");
    // et_willm was committed first but is listed second, since the stems follow the catalogue.
    ASSERT_EQ(WithSessionEdits(), (std::vector<std::string>{"et_clacd", "et_willm"}));

    // Supplies the answer to the question the click is about to ask.
    boxes.answers = {MsgAnswer::No};
    ResetAllButton()->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Reset all changes made during this session?");
    EXPECT_EQ(boxes.shown[0].caption, "Reset All Session Changes");
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::YesNo);
    // With No, both edits and the selection remain.
    EXPECT_EQ(WithSessionEdits().size(), 2u);
    EXPECT_EQ(Selected(), "C2");

    boxes.answers = {MsgAnswer::Yes};
    ResetAllButton()->click();
    EXPECT_TRUE(WithSessionEdits().empty());
    EXPECT_EQ(Items(List()), kTableEthers);
    // After the reset the first entry is selected, not the reaction that was being edited.
    EXPECT_EQ(Showing(), TableRxn("et_oxacd"));
    EXPECT_EQ(Enabled(), (Buttons{false, false, true}));
}

TEST_F(ModifyDialogTest, ResetAllInTheTemplateScopeBringsBackTheTable) {
    // One edit is in a group not shown and the other in the shown group. The commit of "W3" adds a
    // session edit on top, so the reset has to remove both levels in all groups.
    const std::string file = "an_frhal:GroupName=Radicals\r\n"
                             "et_willm:RxnName=W2\r\n";
    StartWith(file);
    Open();
    CommitAs("W3", "d");
    UseTemplateScope();

    boxes.answers = {MsgAnswer::No};
    ResetAllButton()->click();
    EXPECT_EQ(Selected(), "W3");
    EXPECT_EQ(home.folder.read(kEdits), file);

    boxes.answers = {MsgAnswer::Yes};
    ResetAllButton()->click();
    ASSERT_EQ(boxes.shown.size(), 2u);
    // Two entries are expected because the refused question was recorded as well. The wording
    // differs from that of the session scope.
    for (const MessageBoxRequest& box : boxes.shown) {
        EXPECT_EQ(box.text, "Reload all reaction Group, Name, and Detail information from "
                            "original template?");
        EXPECT_EQ(box.caption, "Reset All Changes");
        EXPECT_EQ(box.icon, MsgIcon::Question);
        EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    }
    // With no edit left, the file is removed rather than left empty.
    EXPECT_FALSE(home.folder.exists(kEdits));
    // Compares the three texts of each node with its table entry, which also covers reactions the
    // dialog is not showing.
    for (const Node& p : ls->Reactions()) {
        const TemplateEntry& entry = *ls->FindTemplate(p.fileName);
        EXPECT_EQ(p.rxnName, entry.rxnName.view());
        EXPECT_EQ(p.groupName, entry.groupName.view());
        EXPECT_EQ(p.details, entry.details.view());
    }
    EXPECT_TRUE(WithSessionEdits().empty());
    // Alkanes is back and Radicals gone, so the combo boxes are rebuilt from the restored groups.
    EXPECT_EQ(Items(GroupCombo()), kTableGroups);
    EXPECT_EQ(Items(MemberOfCombo()), kTableGroups);
    EXPECT_EQ(Text(GroupCombo()->currentText()), "Ethers");
    EXPECT_EQ(Items(List()), kTableEthers);
    EXPECT_EQ(Showing(), TableRxn("et_oxacd"));
    EXPECT_EQ(Enabled(), (Buttons{false, false, true}));

    // No edit is left to keep, so closing writes no file.
    CloseButton()->click();
    EXPECT_FALSE(home.folder.exists(kEdits));
}

TEST_F(ModifyDialogTest, AGroupThatLostItsLastReactionIsGoneAtTheNextOpening) {
    Open("an_frhal");
    PickMemberOf("Ethers");
    CommitButton()->click();
    // an_frhal was the only reaction of Alkanes, so the list becomes empty although the group is
    // still shown.
    EXPECT_EQ(List()->count(), 0);
    EXPECT_EQ(Enabled(), (Buttons{false, true, false}));
    EXPECT_EQ(Items(GroupCombo()), kTableGroups); // until the session is committed
    CloseButton()->click();

    // The same catalogue is opened again. Closing has committed the move, so Alkanes has no
    // reaction left and is not listed.
    Open("an_frhal");
    const std::vector<std::string> groups{"Alcohols", "Ethers", "Haloalkanes"};
    EXPECT_EQ(Items(GroupCombo()), groups);
    EXPECT_EQ(Items(MemberOfCombo()), groups);
    // The name and details are still those of the table; the group alone has changed.
    EXPECT_EQ(Showing(), TableRxn("an_frhal", "Ethers"));
}

TEST_F(ModifyDialogTest, ClosingTellsWhenTheFileCannotBeWritten) {
    Open();
    CommitAs("W2", "d");
    // Redirected after the catalogue was loaded, to a folder that was not created, so that the
    // loading works and the writing on closing fails.
    home.options->kvr_path = home.folder.file("missing");
    CloseButton()->click();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: Could not write the changes to "
                                                 "kalv_ext.tpl.  They apply until the program "
                                                 "ends."}));
    EXPECT_EQ(boxes.shown.front().icon, MsgIcon::Warning);
    // The failed write does not keep the dialog open, and the edit stays in force in the
    // catalogue.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Rxn("et_willm").rxnName, "W2");
}

// Every way of closing commits the session and writes the same file.
class ModifyDialogCloseTest : public ModifyDialogTest,
                              public ::testing::WithParamInterface<const char*> {
protected:
    // Any value other than "Close" and "Esc" takes the last branch and closes the window itself.
    // Escape is sent to the name box, from where it has to reach the dialog.
    void CloseBy(std::string_view way) {
        if (way == "Close")
            CloseButton()->click();
        else if (way == "Esc")
            QTest::keyClick(NameBox(), Qt::Key_Escape);
        else
            dialog->close();
    }
};

TEST_P(ModifyDialogCloseTest, WritesTheSession) {
    // One reaction had an earlier name, the other earlier details, so the session has to replace
    // old lines as well as add new ones.
    StartWith("et_oxacd:RxnName=Opening\r\n"
              "et_willm:Details=Old\r\n");
    Open();
    CommitAs("W2", "New");
    PickReaction("Opening");
    CommitAs("Acid opening", "d");
    CloseBy(GetParam());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // The lines follow the catalogue although et_willm was committed first, and "Details=Old" is
    // replaced, not joined by a second line.
    EXPECT_EQ(home.folder.read(kEdits), "et_oxacd:RxnName=Acid opening\r\n"
                                        "et_oxacd:Details=d\r\n"
                                        "et_willm:RxnName=W2\r\n"
                                        "et_willm:Details=New\r\n");
    EXPECT_TRUE(WithSessionEdits().empty());
    EXPECT_TRUE(boxes.shown.empty());
}

// A student's own file that the edits file's name leads to is no file of edits: closing
// without an edit leaves it as it is.
TEST_P(ModifyDialogCloseTest, WithoutAnEditLeavesTheFileItsNameLeadsTo) {
    const TempFolder elsewhere;
    const std::string notes = "Monday: ethers\nTuesday: alkoxides\n";
    elsewhere.write("notes.txt", notes);
    // The link is made directly, since StartWith() would write to the edits file's name. The
    // catalogue has to be built again afterwards to meet the link.
    ASSERT_EQ(symlink(elsewhere.file("notes.txt").c_str(), home.folder.file(kEdits).c_str()), 0);
    ls = std::make_unique<LList>(*home.options);
    Open();
    CloseBy(GetParam());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(elsewhere.read("notes.txt"), notes);
    // Comparing the notes is not enough: the link could have been replaced by a regular file while
    // they stayed intact.
    EXPECT_TRUE(std::filesystem::is_symlink(home.folder.file(kEdits)));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// Each of the two tests above runs once for each value, six runs in all. The strings must agree
// with those CloseBy() compares.
INSTANTIATE_TEST_SUITE_P(EveryWay, ModifyDialogCloseTest, ::testing::Values("Close", "Esc", "Box"));

} // namespace
