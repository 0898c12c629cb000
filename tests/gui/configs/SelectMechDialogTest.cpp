/*
 * Drives a SelectMechDialog through its own widgets and checks what ends up on screen, in the
 * catalogue and in the saved file. A small catalogue is built from kRows; Choose() seeds its
 * selection, Open() then shows a dialog over it, and the remaining helpers act on the widgets or
 * read them back. A check made by the student first lives in the check list alone and reaches the
 * catalogue later, for example on a group switch or on OK, which is why Rows() and
 * ChosenInCatalogue() are compared separately. Catalogue, flags and message recorder outlive a
 * single dialog, so tests that loop over cases set them up again before each Open().
 */
#include "configs/SelectMechDialog.h"

#include "catalogue/LList.h"
#include "configs/SaveDialog.h"
#include "configs/TCheckList.h"
#include "platform/gui/DialogTemplate.h"
#include "settings/AppFlags.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Groups out of order and of mixed case; "Cleavage" in two groups.
constexpr std::string_view kRows[] = {
    ":Ethers",
    "Williamson synthesis;e_will;1;d;",
    "Cleavage;e_clv;1;d;",
    ":alkanes",
    "Halogenation;k_hal;1;d;",
    "Cracking;k_crk;1;d;",
    ":Alcohols",
    "Oxidation;a_ox;1;d;",
    "Dehydration;a_deh;1;d;",
    "Cleavage;a_clv;1;d;",
    "end;end;0;end;",
};

using Chosen = std::set<std::string>; // "group/name"

class SelectMechDialogTest : public ::testing::Test {
protected:
    SelectMechDialogTest() {
        main.setGeometry(50, 60, 640, 585);
        main.show();
    }

    // Shown, not run: the test calls the handlers as the dialog's controls would.
    SelectMechDialog& Open() {
        // The new dialog is constructed before the assignment destroys the previous one, so in the
        // looping tests two dialogs exist for a moment. The selection must be in place before this
        // call, because cancelling goes back to what the catalogue held at the opening.
        dialog = std::make_unique<SelectMechDialog>(&main, *home.options, ls, flags);
        dialog->show();
        return *dialog;
    }

    // These look the control up in the current dialog on each call and dereference the result at
    // once, so Open() has to come first.
    QListWidget& Groups() const { return *FindControl<QListWidget>(dialog.get(), 201); }
    TCheckList& Checks() const { return *dialog->findChild<TCheckList*>(); }
    QPushButton& Button(int id) const { return *FindControl<QPushButton>(dialog.get(), id); }

    std::vector<std::string> GroupTexts() const {
        std::vector<std::string> texts;
        for (int row = 0; row < Groups().count(); ++row)
            texts.push_back(Groups().item(row)->text().toStdString());
        return texts;
    }

    // "[x] name" or "[ ] name" for every row of the check list, in its order.
    std::vector<std::string> Rows() const {
        // GetItemAtIndex() yields null past the last row, which is what ends this loop and the one
        // in ToggleRow().
        std::vector<std::string> rows;
        for (int row = 0; const TCheckListItem* item = Checks().GetItemAtIndex(row); ++row)
            rows.push_back((item->IsChecked() ? "[x] " : "[ ] ") + item->itemText);
        return rows;
    }

    // The student picks a group: the list notifies the dialog.
    void ShowGroup(const char* group) {
        const QList<QListWidgetItem*> found =
            Groups().findItems(QString::fromUtf8(group), Qt::MatchExactly);
        // A failed ASSERT leaves this helper, not the calling test. The exact match also guards
        // against a group being listed twice.
        ASSERT_EQ(found.size(), 1);
        Groups().setCurrentItem(found.front());
    }

    // The student checks or unchecks a reaction with the space bar.
    void ToggleRow(const std::string& name) {
        for (int row = 0; const TCheckListItem* item = Checks().GetItemAtIndex(row); ++row)
            if (item->itemText == name) {
                // The space key acts on the current row, so the row is made current first. It
                // toggles: calling the helper twice for one name brings back the old state.
                Checks().setCurrentIndex(Checks().model()->index(row, 0));
                QTest::keyClick(&Checks(), Qt::Key_Space);
                return;
            }
        ADD_FAILURE() << "no row " << name;
    }

    // Names are qualified by their group because "Cleavage" occurs in two of them. The set is
    // sorted, so comparisons do not depend on the catalogue's order.
    Chosen ChosenInCatalogue() const {
        Chosen chosen;
        for (const Node& p : ls.Reactions())
            if (p.chosen)
                chosen.insert(p.groupName.str() + "/" + p.rxnName.str());
        return chosen;
    }

    void Choose(const Chosen& reactions) {
        // Clearing first keeps the selection of an earlier loop iteration out of the next one.
        ls.DeSelectAll();
        for (const std::string& entry : reactions) {
            // "Alcohols/Oxidation" has its slash at 8, giving the group "Alcohols" and the name
            // "Oxidation". StoreSelection() takes the name before the group. Entries need a slash
            // to be split.
            const std::size_t slash = entry.find('/');
            ls.StoreSelection(entry.substr(slash + 1), entry.substr(0, slash), 1);
        }
    }

    MessageRecorder boxes;
    TestHome home;
    LList ls{*home.options, kRows};
    AppFlags flags;
    QWidget main;
    // Declared last and so destroyed first, while the parent window, the flags and the catalogue
    // it was built on still exist.
    std::unique_ptr<SelectMechDialog> dialog;
};

TEST_F(SelectMechDialogTest, OpensWithTheGroupsSortedAndTheFirstGroupsReactionsSorted) {
    Choose({"Alcohols/Oxidation"});
    Open();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Selection(s)");
    EXPECT_EQ(dialog->size(), QSize(309, 397));
    EXPECT_EQ(Checks().geometry(), QRect(5, 130, 300, 260));
    // Plain byte order would put "alkanes" after "Ethers"; its place in the middle shows that case
    // is ignored.
    EXPECT_EQ(GroupTexts(), (std::vector<std::string>{"Alcohols", "alkanes", "Ethers"}));
    EXPECT_EQ(Groups().currentRow(), 0);
    // Qt keeps the current row and the selected rows apart, so both are checked.
    EXPECT_TRUE(Groups().item(0)->isSelected());
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"[ ] Cleavage", "[ ] Dehydration", "[x] Oxidation"}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SelectMechDialogTest, AMouseClickOnAGroupShowsThatGroup) {
    Open();
    QListWidget& groups = Groups();
    const QRect ethers = groups.visualItemRect(groups.item(2));
    // Item views take mouse events on their viewport, and visualItemRect() gives viewport
    // coordinates. Row 2 is Ethers in the sorted list.
    QTest::mouseClick(groups.viewport(), Qt::LeftButton, {}, ethers.center());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[ ] Cleavage", "[ ] Williamson synthesis"}));
}

TEST_F(SelectMechDialogTest, ChecksGoToTheGroupShownBeforeASwitchAndSurviveTheWayBack) {
    Open();
    ToggleRow("Cleavage");
    ToggleRow("Oxidation");
    // Nothing has been written back yet: the checks exist in the check list alone.
    EXPECT_EQ(ChosenInCatalogue(), Chosen{});

    ShowGroup("Ethers");
    EXPECT_EQ(ChosenInCatalogue(), (Chosen{"Alcohols/Cleavage", "Alcohols/Oxidation"}));
    // Cleavage is unchecked here although Alcohols/Cleavage was just stored, so a name shared by
    // two groups is not mixed up.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[ ] Cleavage", "[ ] Williamson synthesis"}));

    ToggleRow("Williamson synthesis");
    // Passing through alkanes writes the Ethers check back; returning to Alcohols then has to
    // reload its checks from the catalogue.
    ShowGroup("alkanes");
    ShowGroup("Alcohols");
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"[x] Cleavage", "[ ] Dehydration", "[x] Oxidation"}));
    EXPECT_EQ(ChosenInCatalogue(),
              (Chosen{"Alcohols/Cleavage", "Alcohols/Oxidation", "Ethers/Williamson synthesis"}));
}

TEST_F(SelectMechDialogTest, TheGroupListGainingOrLosingTheFocusWritesBack) {
    for (const QEvent::Type type : {QEvent::FocusIn, QEvent::FocusOut}) {
        SCOPED_TRACE(type);
        // The catalogue still holds the Dehydration check of the FocusIn round; without this the
        // FocusOut round would start with it already chosen.
        ls.DeSelectAll();
        Open();
        ToggleRow("Dehydration");
        QFocusEvent focus(type, Qt::TabFocusReason);
        // Sending the event directly makes the result independent of which window the desktop has
        // activated, and the handler has run when the call returns.
        QApplication::sendEvent(&Groups(), &focus);
        EXPECT_EQ(ChosenInCatalogue(), Chosen{"Alcohols/Dehydration"});
        EXPECT_EQ(Rows()[1], "[x] Dehydration");
    }
}

TEST_F(SelectMechDialogTest, DoubleClickOrSpaceOnTheGroupListTogglesTheWholeGroup) {
    const Chosen wholeGroup{"Alcohols/Cleavage", "Alcohols/Dehydration", "Alcohols/Oxidation"};
    // Checks elsewhere, also of a reaction of the same name, are left alone.
    const Chosen elsewhere{"alkanes/Cracking"};
    struct Case {
        const char* name;
        std::function<void(QListWidget&)> gesture;
        std::vector<std::string> checkedFirst; // in the check list, not yet written back
        Chosen after;
    };
    // QTest's double-click is the second click's event alone; the first click comes before.
    const auto doubleClick = [](QListWidget& groups) {
        const QPoint at = groups.visualItemRect(groups.currentItem()).center();
        QTest::mouseClick(groups.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(groups.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    const auto space = [](QListWidget& groups) { QTest::keyClick(&groups, Qt::Key_Space); };
    // The rule behind the table: if at least one reaction is unchecked, the gesture checks the
    // whole group; if all are checked, it clears them. With Cleavage and Oxidation checked,
    // Dehydration is still open, so all three end up checked.
    const Case cases[] = {
        {"double-click, none checked", doubleClick, {}, wholeGroup},
        {"double-click, one checked", doubleClick, {"Oxidation"}, wholeGroup},
        {"double-click, all checked", doubleClick, {"Cleavage", "Dehydration", "Oxidation"}, {}},
        {"space, two checked", space, {"Cleavage", "Oxidation"}, wholeGroup},
        {"space, all checked", space, {"Cleavage", "Dehydration", "Oxidation"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(elsewhere);
        Open();
        for (const std::string& name : c.checkedFirst)
            ToggleRow(name);
        c.gesture(Groups());
        // The table lists the shown group alone. With all three checked first, `after` is empty
        // and the catalogue must be left with just alkanes/Cracking.
        Chosen expected = c.after;
        expected.insert(elsewhere.begin(), elsewhere.end());
        EXPECT_EQ(ChosenInCatalogue(), expected);
        const char* shown = c.after.empty() ? "[ ] " : "[x] ";
        EXPECT_EQ(Rows(), (std::vector<std::string>{std::string(shown) + "Cleavage",
                                                    std::string(shown) + "Dehydration",
                                                    std::string(shown) + "Oxidation"}));
        // The gesture must not move to another group, or Rows() would describe the wrong one.
        EXPECT_EQ(Groups().currentRow(), 0);
    }
}

TEST_F(SelectMechDialogTest, ClearAllClearsEveryGroupAndOkThenRefusesToClose) {
    Choose({"alkanes/Cracking", "Ethers/Cleavage"});
    Open();
    ToggleRow("Oxidation");
    // Three kinds of check are present: two stored in groups not shown and one not yet written
    // back. The button has to remove all of them.
    Button(102).click();
    EXPECT_EQ(ChosenInCatalogue(), Chosen{});
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"[ ] Cleavage", "[ ] Dehydration", "[ ] Oxidation"}));

    // Both flags start out true so that a change is visible: a refused OK clears cancelhit but
    // leaves newConfigRequested, while an accepted OK clears both.
    flags.cancelhit = true;
    ls.newConfigRequested = true;
    Button(1).click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "You must select at least one reaction.");
    EXPECT_EQ(boxes.shown[0].caption, "Can't Close");
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(boxes.shown[0].owner, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(flags.cancelhit);
    EXPECT_TRUE(ls.newConfigRequested);
}

TEST_F(SelectMechDialogTest, OkTakesTheShownGroupsChecksAndCloses) {
    Open();
    ShowGroup("Ethers");
    // No group switch follows, so this check can reach the catalogue only through the OK handler.
    ToggleRow("Cleavage");
    flags.cancelhit = true;
    ls.newConfigRequested = true;
    Button(1).click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ChosenInCatalogue(), Chosen{"Ethers/Cleavage"});
    EXPECT_FALSE(flags.cancelhit);
    EXPECT_FALSE(ls.newConfigRequested);
}

TEST_F(SelectMechDialogTest, EveryWayOfCancellingRestoresTheSelectionOfTheOpening) {
    const Chosen opening{"Alcohols/Oxidation", "alkanes/Cracking"};
    struct Case {
        const char* name;
        std::function<void(SelectMechDialog&)> cancel;
    };
    const Case cases[] = {
        {"Cancel", [this](SelectMechDialog&) { Button(2).click(); }},
        {"Escape", [](SelectMechDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](SelectMechDialog& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(opening);
        // Cancelling sets this flag; resetting it keeps the true of the previous case from passing
        // for this one.
        flags.cancelhit = false;
        Open();
        ToggleRow("Dehydration");
        ShowGroup("alkanes");
        ToggleRow("Halogenation");
        ShowGroup("Ethers");
        // Two switches have already written the new checks of Alcohols and alkanes to the
        // catalogue, so cancelling cannot merely drop the check list. It has to undo stored
        // changes.
        ASSERT_EQ(ChosenInCatalogue(), (Chosen{"Alcohols/Oxidation", "Alcohols/Dehydration",
                                               "alkanes/Cracking", "alkanes/Halogenation"}));
        // Clearing wipes the opening selection too, and the Cleavage check that follows is still
        // unwritten when the dialog is cancelled. Restoring must bring back the first and discard
        // the second.
        Button(102).click();
        ToggleRow("Cleavage");
        c.cancel(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(ChosenInCatalogue(), opening);
        EXPECT_TRUE(flags.cancelhit);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SelectMechDialogTest, SaveSavesTheChecksNotYetConfirmedAndCancelKeepsTheFile) {
    Choose({"Alcohols/Oxidation"});
    Open();
    ToggleRow("Dehydration");
    bool saveDialogShown = false;
    // Queued before the click because the Save button opens a modal dialog whose own event loop
    // holds click() up until it ends; the timer fires inside that loop.
    QTimer::singleShot(0, dialog.get(), [&] {
        auto* save = qobject_cast<SaveDialog*>(QApplication::activeModalWidget());
        if (!save)
            return;
        saveDialogShown = save->parentWidget() == dialog.get();
        FindControl<QComboBox>(save, 1022)->setEditText(QStringLiteral("Week 1"));
        save->SaveConfig();
        // If the save leaves the dialog open, it is dismissed here, since otherwise click() below
        // would not return.
        if (save->isVisible())
            save->reject();
    });
    Button(101).click();
    ASSERT_TRUE(saveDialogShown);
    // The stems follow the catalogue, where Oxidation comes before Dehydration, and not the sorted
    // order on screen.
    const std::string saved = ":Week 1\r\na_ox;a_deh;\r\n";
    EXPECT_EQ(home.folder.read("USER.CFG"), saved);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Rows()[1], "[x] Dehydration");

    // Cancelling undoes the selection in the catalogue, not the file already saved from it.
    Button(2).click();
    EXPECT_EQ(ChosenInCatalogue(), Chosen{"Alcohols/Oxidation"});
    EXPECT_EQ(home.folder.read("USER.CFG"), saved);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
