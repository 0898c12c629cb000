/*
 * Drives the start-up chooser and the dialogs that save and delete named reaction selections, then
 * compares USER.CFG, the chosen reactions, the message boxes and the beeps with what is expected.
 * A base fixture owns the main window, the catalogue, the flags and the recorders; derived
 * fixtures add the dialog under test and helpers that find its controls by number. The dialogs are
 * opened with show(), which returns at once, so a test can press their buttons itself. Tests that
 * need names in a dialog write the file first, since its list is filled by the time it is open.
 */
#include "catalogue/LList.h"
#include "configs/DeleteDialog.h"
#include "configs/SaveDialog.h"
#include "configs/SelectMechDialog.h"
#include "configs/StartDialog.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Feedback.h"
#include "settings/AppFlags.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the beeps while it lives.
class BeepCounter {
public:
    // SetBeepHandler returns the handler it replaces, so one call installs the counter and saves
    // what has to be restored. `count` is declared before `previous` and is therefore zero before
    // a beep can arrive.
    BeepCounter() : previous(SetBeepHandler([this] { ++count; })) {}
    // Puts back the handler found at construction, so counters whose lifetimes overlap must end in
    // reverse order.
    ~BeepCounter() { SetBeepHandler(std::move(previous)); }
    // The installed handler holds `this`, and a copy would restore the saved handler a second
    // time.
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;

    int count = 0;

private:
    BeepHandler previous;
};

// Lists the texts in the order shown, duplicates included, so that one comparison checks both
// sorting and completeness.
QStringList Items(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

QStringList Names(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list << QString::fromUtf8(name);
    return list;
}

// Names whose order without regard to case differs from their byte order, in file
// order, with "Banana" twice.
const std::string kFruitConfigs = ":cherry\r\nah_acbas;\r\n"
                                  ":Banana\r\nah_pccox;\r\n"
                                  ":apple\r\nha_e2;\r\n"
                                  ":Banana\r\net_willm;\r\n";

class ConfigDialogsTest : public ::testing::Test {
protected:
    ConfigDialogsTest() {
        main.setGeometry(50, 60, 640, 585);
        main.show();
    }

    void WriteUserCfg(std::string_view bytes) const { home.folder.write("USER.CFG", bytes); }
    std::string UserCfg() const { return home.folder.read("USER.CFG"); }

    // The stems come in catalogue order, not in the order of choosing: after Choose({"ha_sn1",
    // "ah_acbas"}) the result is ah_acbas, ha_sn1. Expected lists have to be written that way.
    std::vector<std::string> Chosen() const {
        std::vector<std::string> stems;
        for (const Node& node : ls.Reactions())
            if (node.chosen)
                stems.emplace_back(node.fileName.c_str());
        return stems;
    }

    // Replaces the selection instead of adding to it, so a loop can call it in each pass without
    // leftovers from the one before.
    void Choose(std::initializer_list<const char*> stems) {
        ls.DeSelectAll();
        for (const char* stem : stems)
            ls.ChooseNode(stem);
    }

    MessageRecorder boxes;
    BeepCounter beeps;
    TestHome home;
    // Built from the home's options, so `home` must stay declared above it.
    LList ls{*home.options};
    // With its defaults this stands for a starting program; tests of the chooser opened from the
    // menu clear `startup`.
    AppFlags flags;
    QWidget main;
};

// The start-up chooser, shown without blocking so that a test can press its buttons.
class ChooserTest : public ConfigDialogsTest {
protected:
    // Can be called repeatedly in one test. The assignment destroys the previous chooser, so
    // references to its controls must not be kept across a call.
    StartDialog& OpenChooser() {
        chooser = std::make_unique<StartDialog>(&main, *home.options, ls, flags);
        chooser->show();
        return *chooser;
    }

    // Looks the control up anew on each call, so the reference belongs to the chooser opened last.
    // A chooser must have been opened before.
    QListWidget& List() const { return *FindControl<QListWidget>(chooser.get(), 102); }
    QPushButton& Button(int id) const { return *FindControl<QPushButton>(chooser.get(), id); }

    // Runs `action` on the selection dialog that New... opens, once it is up.
    static void WhenSelectionDialogOpens(std::function<void(SelectMechDialog&)> action) {
        // The click on New... does not return until the selection dialog closes. This must
        // therefore be called before the click; the timer then fires inside the dialog's own event
        // loop. The action has to close the dialog, or the click never returns.
        QTimer::singleShot(0, [action = std::move(action)] {
            auto* dialog = qobject_cast<SelectMechDialog*>(QApplication::activeModalWidget());
            // The cast gives null when no modal window is up and also when it is some other
            // dialog; both count as a failure.
            if (!dialog) {
                ADD_FAILURE() << "New... opened no selection dialog";
                return;
            }
            action(*dialog);
        });
    }

    std::unique_ptr<StartDialog> chooser;
};

TEST_F(ChooserTest, ListsTheNamesWithoutRegardToCaseAndEnterLoadsTheFirst) {
    WriteUserCfg(kFruitConfigs);
    OpenChooser();
    EXPECT_EQ(Items(List()), Names({"apple", "Banana", "Banana", "cherry"}));
    EXPECT_TRUE(List().item(0)->isSelected());
    EXPECT_TRUE(Button(109).isEnabled());
    EXPECT_FALSE(Button(103).isEnabled()) << "no Cancel while the program starts";

    // Both flags start out set, so finding them false afterwards proves that the load cleared
    // them.
    flags.cancelhit = true;
    ls.newConfigRequested = true;
    QTest::keyClick(&List(), Qt::Key_Return);
    EXPECT_EQ(Chosen(), std::vector<std::string>({"ha_e2"}));
    EXPECT_FALSE(chooser->isVisible());
    // The result is Rejected even though a configuration was loaded. What distinguishes this from
    // a cancelled chooser is `cancelhit`.
    EXPECT_EQ(chooser->result(), QDialog::Rejected);
    EXPECT_FALSE(flags.cancelhit);
    EXPECT_FALSE(ls.newConfigRequested);
    EXPECT_EQ(beeps.count, 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ChooserTest, LoadTakesTheSelectedNameAndTheFirstOfTwoAlike) {
    WriteUserCfg(kFruitConfigs);
    // Rows 1 and 2 both read "Banana". The entry is found by its name, so either row loads the
    // first one in the file, ah_pccox, and not the second one's et_willm.
    const struct {
        int row;
        std::vector<std::string> chosen;
    } cases[] = {{1, {"ah_pccox"}}, {2, {"ah_pccox"}}, {3, {"ah_acbas"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // A reaction outside the expected ones, to show that loading replaces the selection.
        Choose({"ha_sn1"});
        OpenChooser();
        List().setCurrentRow(c.row);
        Button(109).click();
        EXPECT_EQ(Chosen(), c.chosen);
        EXPECT_FALSE(chooser->isVisible());
    }
}

TEST_F(ChooserTest, WithNoNamesLoadIsDisabledAndEnterDoesNothing) {
    // No file, then a file without a name line.
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        // The second pass has a reaction line but no name line above it, which yields no entry to
        // list.
        if (withFile)
            WriteUserCfg("ah_acbas;\r\n");
        OpenChooser();
        EXPECT_EQ(List().count(), 0);
        EXPECT_FALSE(Button(109).isEnabled());
        QTest::keyClick(&List(), Qt::Key_Return);
        // Calls the method directly because the button is disabled. An empty list makes it return
        // silently, unlike a list with nothing usable selected, which beeps.
        chooser->Load();
        EXPECT_TRUE(chooser->isVisible());
    }
    EXPECT_EQ(beeps.count, 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ChooserTest, LoadWithoutAUsableEntryBeeps) {
    // In the second case the bare ":" line is an entry with an empty name. It sorts ahead of "Week
    // 1" and is therefore the row selected on opening.
    const struct {
        const char* name;
        const char* file;
        bool clearSelection;
    } cases[] = {
        {"nothing selected", ":Week 1\r\nah_acbas;\r\n", true},
        {"an empty name, listed first", ":Week 1\r\nah_acbas;\r\n:\r\nah_pccox;\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUserCfg(c.file);
        // The counter lives as long as the test, so it has to start from zero in each case.
        beeps.count = 0;
        OpenChooser();
        if (c.clearSelection)
            List().clearSelection();
        chooser->Load();
        EXPECT_EQ(beeps.count, 1);
        EXPECT_TRUE(chooser->isVisible());
        EXPECT_TRUE(Chosen().empty());
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ChooserTest, AConfigurationWithoutReactionsKeepsTheChooserOpen) {
    // "Empty" is followed at once by the next name line and so has no reactions. It sorts first,
    // which makes it the one that Load takes.
    WriteUserCfg(":Empty\r\n:Week 1\r\nah_acbas;\r\n");
    Choose({"ha_sn1"});
    flags.cancelhit = true;
    OpenChooser();
    chooser->Load();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Nothing selected in configuration");
    EXPECT_TRUE(chooser->isVisible());
    // A refused load must leave both the flag and the earlier selection untouched, since the
    // chooser has not finished yet.
    EXPECT_TRUE(flags.cancelhit);
    EXPECT_EQ(Chosen(), std::vector<std::string>({"ha_sn1"}));

    // The chooser is still usable.
    List().setCurrentRow(1);
    chooser->Load();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(Chosen(), std::vector<std::string>({"ah_acbas"}));
}

TEST_F(ChooserTest, FromTheMenuCancelEscapeAndTheCloseBoxKeepTheSelection) {
    WriteUserCfg(kFruitConfigs);
    flags.startup = false;
    // The actions look up the chooser when they run, so they act on the one opened in the current
    // pass.
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"Cancel", [this] { Button(103).click(); }},
        {"Escape", [this] { QTest::keyClick(&List(), Qt::Key_Escape); }},
        {"close box", [this] { chooser->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Choose({"ha_sn1", "ah_acbas"});
        flags.cancelhit = false;
        OpenChooser();
        EXPECT_TRUE(Button(103).isEnabled());
        // Set after the chooser is up, so it must be the leaving that clears it.
        ls.newConfigRequested = true;
        way.leave();
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_TRUE(flags.cancelhit);
        EXPECT_FALSE(ls.newConfigRequested);
        EXPECT_EQ(Chosen(), std::vector<std::string>({"ah_acbas", "ha_sn1"}));
    }
}

TEST_F(ChooserTest, AtStartUpEscapeTheCloseBoxAndQuitEndTheProgram) {
    WriteUserCfg(kFruitConfigs);
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"Escape", [this] { QTest::keyClick(&List(), Qt::Key_Escape); }},
        {"close box", [this] { chooser->close(); }},
        {"Quit", [this] { Button(110).click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // The statement runs in a child process, so the chooser opened there does not exist in
        // this one. If leaving fails to end the program, the child reaches exit(0), and its code
        // differs from the expected 255.
        EXPECT_EXIT(
            {
                OpenChooser();
                way.leave();
                std::exit(0);
            },
            ::testing::ExitedWithCode(255), "");
    }
    // The disabled Cancel cannot be pressed.
    OpenChooser();
    // click() on a disabled button does nothing, so the chooser stays and the flag is not set.
    Button(103).click();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_FALSE(flags.cancelhit);
}

TEST_F(ChooserTest, NewThenOkClosesTheChooser) {
    WriteUserCfg(kFruitConfigs);
    // At start-up New... drops the present selection before the dialog opens, so nothing is
    // offered. From the menu ah_acbas is kept and the new choice joins it.
    const struct {
        const char* name;
        bool startup;
        std::vector<std::string> offered; // what the selection dialog starts from
        std::vector<std::string> chosen;
    } cases[] = {
        {"at start-up", true, {}, {"an_frhal"}},
        {"from the menu", false, {"ah_acbas"}, {"ah_acbas", "an_frhal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flags.startup = c.startup;
        flags.cancelhit = true;
        Choose({"ah_acbas"});
        OpenChooser();
        // A marker that no case expects. An empty vector would let the start-up case pass even if
        // the dialog had not opened.
        std::vector<std::string> offered{"<not opened>"};
        WhenSelectionDialogOpens([&](SelectMechDialog& dialog) {
            offered = Chosen();
            EXPECT_TRUE(ls.newConfigRequested);
            // A group other than the one the dialog shows first, which it writes back.
            ls.ChooseNode("an_frhal");
            dialog.CmOk();
        });
        // Returns after the action above has closed the selection dialog, so the results can be
        // checked right away.
        Button(108).click();
        EXPECT_EQ(offered, c.offered);
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_FALSE(flags.cancelhit);
        EXPECT_FALSE(ls.newConfigRequested);
        EXPECT_EQ(Chosen(), c.chosen);
    }
}

TEST_F(ChooserTest, NewThenCancelLeavesTheChooserOpenAsItWas) {
    WriteUserCfg(kFruitConfigs);
    // Cancelling discards an_frhal in both cases. From the menu the old selection is back
    // afterwards; at start-up it stays empty, as New... had cleared it.
    const struct {
        const char* name;
        bool startup;
        std::vector<std::string> after;
    } cases[] = {
        {"at start-up", true, {}},
        {"from the menu", false, {"ah_acbas"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flags.startup = c.startup;
        Choose({"ah_acbas"});
        OpenChooser();
        // A row other than the first, so that a list rebuilt or reset by New... would be noticed.
        List().setCurrentRow(2);
        WhenSelectionDialogOpens([&](SelectMechDialog& dialog) {
            ls.ChooseNode("an_frhal");
            dialog.Cancel();
        });
        Button(108).click();
        EXPECT_TRUE(chooser->isVisible());
        EXPECT_EQ(Chosen(), c.after);
        EXPECT_EQ(Items(List()), Names({"apple", "Banana", "Banana", "cherry"}));
        EXPECT_EQ(List().currentRow(), 2);

        // Still usable: a load clears what New... asked for.
        chooser->Load();
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_FALSE(flags.cancelhit);
        EXPECT_FALSE(ls.newConfigRequested);
        // Row 2 is the second "Banana", and the name again leads to the first entry in the file.
        EXPECT_EQ(Chosen(), std::vector<std::string>({"ah_pccox"}));
    }
}

class SaveDialogTest : public ConfigDialogsTest {
protected:
    // Runs the pending events after showing, so that tests start with the focus settled on its
    // first control.
    SaveDialog& OpenSaveDialog() {
        dialog = std::make_unique<SaveDialog>(&main, *home.options, ls);
        dialog->show();
        QApplication::processEvents();
        return *dialog;
    }

    QComboBox& NameCombo() const { return *FindControl<QComboBox>(dialog.get(), 1022); }
    // The combo box is editable in this dialog, so it has a line edit to return.
    QLineEdit& NameField() const { return *NameCombo().lineEdit(); }

    std::unique_ptr<SaveDialog> dialog;
};

TEST_F(SaveDialogTest, OpensWithAnEmptyFocusedNameFieldOverTheSortedNames) {
    // The added name has 35 characters, one more than the field accepts, and is left out of the
    // list.
    WriteUserCfg(kFruitConfigs + ":" + std::string(35, 'x') + "\r\nah_acbas;\r\n");
    OpenSaveDialog();
    EXPECT_EQ(Items(NameCombo()), Names({"apple", "Banana", "Banana", "cherry"}));
    EXPECT_TRUE(NameField().text().isEmpty());
    // The combo box takes the focus for its field.
    EXPECT_EQ(dialog->focusWidget(), &NameCombo());
    // As the default button it is what Enter presses, so typing a name and pressing Enter saves.
    EXPECT_TRUE(FindControl<QPushButton>(dialog.get(), 101)->isDefault());
}

TEST_F(SaveDialogTest, TheNameFieldTakesAtMost34Characters) {
    OpenSaveDialog();
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {QString(40, u'a'), QString(34, u'a')},
        // Characters, not bytes: each of these is two bytes in the file.
        {QString(40, u'\u00e9'), QString(34, u'\u00e9')},
    };
    for (const auto& c : cases) {
        // Starts each case from an empty field; text left over would use up part of the 34
        // characters.
        NameField().clear();
        // Key events carrying the text: QTest maps only plain ASCII to keys.
        for (const QChar ch : c.typed)
            QTest::sendKeyEvent(QTest::Click, &NameCombo(), Qt::Key_unknown, ch, Qt::NoModifier);
        EXPECT_EQ(NameField().text(), c.kept);
    }
}

TEST_F(SaveDialogTest, AnEmptyNameOnlyBeeps) {
    Choose({"ah_acbas"});
    OpenSaveDialog();
    dialog->SaveConfig();
    QTest::keyClick(&NameCombo(), Qt::Key_Return);
    // One beep from the direct call and one from Enter. A reaction is chosen, so the missing name
    // is the sole reason for refusing.
    EXPECT_EQ(beeps.count, 2);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(home.folder.exists("USER.CFG"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SaveDialogTest, SavesUnderThePickedOrTypedName) {
    const std::string twoConfigs = ":Week 1\r\nah_acbas;\r\n:Oxidations\r\nah_2ndox;\r\n";
    std::string tenConfigs;
    // Ten entries are as many as the file may hold, so saving an eleventh name has to be refused.
    for (int i = 0; i < 10; ++i)
        tenConfigs += ":Config " + std::to_string(i) + "\r\nah_acbas;\r\n";
    // A known name has its entry rewritten in place, and an unknown one is appended. In the first
    // case the sorted list is Oxidations, Week 1, so pick 1 means "Week 1", which comes first in
    // the file and stays there.
    const struct {
        const char* name;
        std::string file;
        // Reactions are written in catalogue order whatever the order here: ha_e2, ah_pccox is
        // saved as "ah_pccox;ha_e2;".
        std::vector<const char*> chosen;
        int pick;          // the list entry picked, or -1 to type the name
        const char* typed; // typed and then entered with the Enter key
        std::string after;
        const char* box; // the message shown, or null
        // Having nothing chosen keeps the dialog open, whereas a full file closes it although
        // nothing was saved.
        bool staysOpen;
    } cases[] = {
        {"a picked name is saved over",
         twoConfigs,
         {"ha_e2", "ah_pccox"},
         1,
         nullptr,
         ":Week 1\r\nah_pccox;ha_e2;\r\n:Oxidations\r\nah_2ndox;\r\n",
         nullptr,
         false},
        {"a picked name keeps its bytes, also when they are not UTF-8",
         ":Caf\xe9\r\nah_acbas;\r\n",
         {"ha_e2"},
         0,
         nullptr,
         ":Caf\xe9\r\nha_e2;\r\n",
         nullptr,
         false},
        {"another case is another name",
         twoConfigs,
         {"ha_e2"},
         -1,
         "week 1",
         twoConfigs + ":week 1\r\nha_e2;\r\n",
         nullptr,
         false},
        {"the start of a listed name is not completed to it",
         twoConfigs,
         {"ha_e2"},
         -1,
         "Week",
         twoConfigs + ":Week\r\nha_e2;\r\n",
         nullptr,
         false},
        {"nothing chosen",
         twoConfigs,
         {},
         -1,
         "Week 2",
         twoConfigs,
         "Nothing to save, as no reactions are currently selected",
         true},
        {"the file is full",
         tenConfigs,
         {"ha_e2"},
         -1,
         "Config 10",
         tenConfigs,
         "Too many entries in user.cfg.  Configuration not saved",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUserCfg(c.file);
        ls.DeSelectAll();
        for (const char* stem : c.chosen)
            ls.ChooseNode(stem);
        boxes.shown.clear();
        OpenSaveDialog();
        // An editable QComboBox by default adds entered text to its list on Enter. The count taken
        // here shows later that this did not happen.
        const int listed = NameCombo().count();
        if (c.pick >= 0) {
            // Changing the index also puts the entry's text into the name field, as picking it
            // from the drop-down would.
            NameCombo().setCurrentIndex(c.pick);
            FindControl<QPushButton>(dialog.get(), 101)->click();
        } else {
            QTest::keyClicks(&NameCombo(), QString::fromUtf8(c.typed));
            QTest::keyClick(&NameCombo(), Qt::Key_Return);
        }
        EXPECT_EQ(UserCfg(), c.after);
        EXPECT_EQ(dialog->isVisible(), c.staysOpen);
        EXPECT_EQ(NameCombo().count(), listed) << "the typed name is not added to the list";
        if (c.box) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, c.box);
            // The box belongs to the save dialog, not to the main window.
            EXPECT_EQ(boxes.shown[0].owner, dialog.get());
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
    }
    EXPECT_EQ(beeps.count, 0);
}

TEST_F(SaveDialogTest, AFailedWriteLeavesTheDialogOpenForAnotherTry) {
    // A folder in the file's place can be neither read nor replaced.
    home.folder.makeFolder("USER.CFG");
    Choose({"ah_acbas"});
    OpenSaveDialog();
    QTest::keyClicks(&NameCombo(), QStringLiteral("Week 1"));
    dialog->SaveConfig();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error writing to file");
    EXPECT_EQ(boxes.shown[0].caption, "Oops!");
    EXPECT_TRUE(dialog->isVisible());
    // The typed name is kept, so another try does not need it entered again.
    EXPECT_EQ(NameField().text(), QStringLiteral("Week 1"));
}

TEST_F(SaveDialogTest, NextControlMovesTheFocusOnceQueuedEventsRun) {
    OpenSaveDialog();
    QPushButton* save = FindControl<QPushButton>(dialog.get(), 101);
    ASSERT_EQ(dialog->focusWidget(), &NameCombo());
    // 1 moves on to the next control and 2 back to the one before. 3 goes to the control passed
    // along, and 7 moves nothing.
    dialog->NextControl(1);
    EXPECT_EQ(dialog->focusWidget(), &NameCombo()) << "the move is posted";
    QApplication::processEvents();
    EXPECT_EQ(dialog->focusWidget(), save) << "tab order wraps from the name field";
    dialog->NextControl(2);
    QApplication::processEvents();
    EXPECT_EQ(dialog->focusWidget(), &NameCombo());
    // Both requests are queued before the events run, so the second also shows that an unknown
    // value does not disturb the first.
    dialog->NextControl(3, save);
    dialog->NextControl(7);
    QApplication::processEvents();
    EXPECT_EQ(dialog->focusWidget(), save);
    EXPECT_TRUE(boxes.shown.empty());

    // With no control to go to, the error is reported at once, without waiting for queued events.
    dialog->NextControl(3, nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error setting focus.");
    EXPECT_EQ(boxes.shown[0].caption, "Notice");
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(boxes.shown[0].owner, dialog.get());
}

class DeleteDialogTest : public ConfigDialogsTest {
protected:
    DeleteDialog& OpenDeleteDialog() {
        dialog = std::make_unique<DeleteDialog>(&main, *home.options);
        dialog->show();
        return *dialog;
    }

    QComboBox& NameCombo() const { return *FindControl<QComboBox>(dialog.get(), 101); }

    std::unique_ptr<DeleteDialog> dialog;
};

TEST_F(DeleteDialogTest, DeletesTheShownNameUntilNoneIsLeftThenOnlyBeeps) {
    // The file order is the reverse of the sorted order, so deleting by list position instead of
    // by name would remove the wrong entry.
    WriteUserCfg(":cherry\r\nah_acbas;\r\n:Banana\r\nah_pccox;\r\n:apple\r\nha_e2;\r\n");
    OpenDeleteDialog();
    EXPECT_FALSE(NameCombo().isEditable());
    EXPECT_EQ(Items(NameCombo()), Names({"apple", "Banana", "cherry"}));
    EXPECT_EQ(NameCombo().currentText(), QStringLiteral("apple"));

    // The steps build on one another: apple goes first though it is last in the file, then Banana,
    // then cherry. After each one the next name is shown, and the entries that remain keep their
    // bytes.
    const struct {
        const char* how;
        std::function<void()> del;
        const char* shown;
        std::string file;
    } steps[] = {
        {"DelConfig", [this] { dialog->DelConfig(); }, "Banana",
         ":cherry\r\nah_acbas;\r\n:Banana\r\nah_pccox;\r\n"},
        {"Enter", [this] { QTest::keyClick(&NameCombo(), Qt::Key_Return); }, "cherry",
         ":cherry\r\nah_acbas;\r\n"},
        {"Delete", [this] { FindControl<QPushButton>(dialog.get(), 1090)->click(); }, "", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.how);
        step.del();
        EXPECT_EQ(NameCombo().currentText(), QString::fromUtf8(step.shown));
        EXPECT_EQ(UserCfg(), step.file);
        // A deletion does not close the dialog, so several names can be removed in a row.
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(NameCombo().count(), 0);
    EXPECT_EQ(beeps.count, 0);

    dialog->DelConfig();
    QTest::keyClick(&NameCombo(), Qt::Key_Return);
    // With no name left, the direct call and Enter beep once each and leave the file empty.
    EXPECT_EQ(beeps.count, 2);
    EXPECT_EQ(UserCfg(), "");
    EXPECT_TRUE(boxes.shown.empty());
}

class NameDialogsTest : public ConfigDialogsTest {
protected:
    struct NameDialog {
        const char* name;
        // Makes a new dialog for each pass, since the one before has been closed and is destroyed
        // at the end of its pass.
        std::function<std::unique_ptr<QDialog>()> make;
        int comboId;
    };

    // Control numbers hold within one dialog only: 101 is the combo box of the delete dialog but
    // the default button of the save dialog.
    const NameDialog dialogs[2] = {
        {"save", [this] { return std::make_unique<SaveDialog>(&main, *home.options, ls); }, 1022},
        {"delete", [this] { return std::make_unique<DeleteDialog>(&main, *home.options); }, 101},
    };
};

TEST_F(NameDialogsTest, CancelEscapeAndTheCloseBoxCloseThemAndChangeNothing) {
    WriteUserCfg(kFruitConfigs);
    Choose({"ah_acbas"});
    // Both dialogs use number 2 for the button that leaves them, so one action serves the two.
    const struct {
        const char* name;
        std::function<void(QDialog&, QComboBox&)> leave;
    } ways[] = {
        {"Cancel or Close",
         [](QDialog& dialog, QComboBox&) { FindControl<QPushButton>(&dialog, 2)->click(); }},
        {"Escape", [](QDialog&, QComboBox& combo) { QTest::keyClick(&combo, Qt::Key_Escape); }},
        {"close box", [](QDialog& dialog, QComboBox&) { dialog.close(); }},
    };
    for (const NameDialog& d : dialogs)
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(d.name) + ", " + way.name);
            const std::unique_ptr<QDialog> dialog = d.make();
            dialog->show();
            way.leave(*dialog, *FindControl<QComboBox>(dialog.get(), d.comboId));
            EXPECT_FALSE(dialog->isVisible());
        }
    // Checked once after the six passes, as none of them may write; a change made by one would
    // still show here.
    EXPECT_EQ(UserCfg(), kFruitConfigs);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(NameDialogsTest, ARepaintOfTheDialogClosesAnOpenDropDownList) {
    WriteUserCfg(kFruitConfigs);
    for (const NameDialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        const std::unique_ptr<QDialog> dialog = d.make();
        dialog->show();
        // Has to happen before the list drops down. Otherwise the dialog's own first paint would
        // still be pending and would close it.
        QApplication::processEvents(); // the first paint
        QComboBox* combo = FindControl<QComboBox>(dialog.get(), d.comboId);
        combo->showPopup();
        QApplication::processEvents();
        ASSERT_TRUE(combo->view()->isVisible());
        // Repaints of the controls alone leave the list open.
        for (QWidget* control : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            control->repaint();
        // The save dialog's combo box has a line edit. The delete dialog's is not editable and
        // gives null.
        if (combo->lineEdit())
            combo->lineEdit()->repaint();
        QApplication::processEvents();
        EXPECT_TRUE(combo->view()->isVisible());

        // repaint() paints before it returns, so the list must be closed by the next line without
        // running any events.
        dialog->repaint();
        EXPECT_FALSE(combo->view()->isVisible());
    }
}

} // namespace
