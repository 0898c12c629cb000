/*
 * Drives the options dialog through its numbered controls and checks what they show, what the
 * Options object holds and what kalvenor.ini contains. A test first calls ReadSettings, which
 * writes the file and makes a new Options object from it, then Open, which builds the dialog on
 * that object, and only then clicks and types. Several tests repeat this for each case of a table
 * within one fixture. Message boxes are read from the recorder's list, and flags.cancelhit tells
 * whether OK went through.
 */
#include "settings/OptDlg.h"

#include "platform/gui/DialogTemplate.h"
#include "settings/AppFlags.h"
#include "settings/Options.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every setting the dialog can change, one "key=value" line each, for readable diffs.
std::string Describe(const Options& o) {
    std::string text;
    const auto add = [&text](const char* key, const std::string& value) {
        text += std::string(key) + "=" + value + "\n";
    };
    const auto number = [](int value) { return std::to_string(value); };
    add("avi_path", o.avi_path.str());
    add("dib_path", o.dib_path.str());
    add("kvr_path", o.kvr_path.str());
    // dScroll is a single character, so it is turned into a string of length one; to_string would
    // give its number instead.
    add("dScroll", std::string(1, o.dScroll));
    add("rxngrp", number(o.rxngrpR) + "," + number(o.rxngrpG) + "," + number(o.rxngrpB));
    add("det", number(o.detR) + "," + number(o.detG) + "," + number(o.detB));
    add("detspeed", number(o.detspeed));
    add("interleave", number(o.interleave));
    // The four switches run together as digits: 1010 means that group and name and the mechanism
    // are shown, the reaction and the details not.
    add("show", number(o.showGroupAndName) + number(o.showReaction) + number(o.showMechanism) +
                    number(o.showDetails));
    add("showRxnInColor", number(o.showRxnInColor));
    return text;
}

// In the order of the list entries: index 3 is Green and index 5 is Purple, which
// ChangeEveryControl relies on.
const char* const kPaletteNames[] = {"Red",  "Orange", "Yellow", "Green",
                                     "Blue", "Purple", "Black",  "White"};

class OptDlgTest : public ::testing::Test {
protected:
    OptDlgTest() {
        main.setGeometry(50, 60, 640, 585);
        main.show();
    }

    // Reads the settings again from a kalvenor.ini of the three folders and these lines.
    void ReadSettings(const std::string& lines) {
        // The folders are always written, so a caller names only the settings that matter to it;
        // with an empty string the others keep their defaults.
        const std::string folder = home.folder.path();
        home.folder.write("kalvenor.ini", "avi_path=" + folder + "\r\ndib_path=" + folder +
                                              "\r\nkvr_path=" + folder + "\r\n" + lines);
        // This destroys the previous Options object. A reference obtained from options() earlier
        // is no longer valid, and the dialog has to be opened anew with Open.
        home.options = std::make_unique<Options>(folder);
    }

    Options& options() { return *home.options; }

    void Open() {
        // The new dialog is built before the one from the last round is deleted. The settings must
        // be the wanted ones by now, as they are handed over here.
        dialog = std::make_unique<OptDlg>(&main, options(), flags);
        // Cancelled is the starting state: the tests below expect the flag still true after each
        // way of cancelling, and false only after an accepted OK.
        EXPECT_TRUE(flags.cancelhit) << "set by the constructor";
        dialog->show();
        // Lets the window appear and paint itself before a test takes a picture of it or sends it
        // input.
        QApplication::processEvents();
    }

    // An ASSERT cannot be used in a function that returns a value, so a missing control is
    // reported with its number here, before the caller uses the null pointer.
    template <class T> T* Control(int id) {
        T* control = FindControl<T>(dialog.get(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // What the window shows right now, without letting the event loop paint first.
    QImage OnScreen() { return dialog->screen()->grabWindow(dialog->winId()).toImage(); }

    // The frame's position within its parent serves as the position in the picture of the dialog.
    // Right and bottom are inclusive: a frame of 20 by 10 at (0, 0) gives an inside from (2, 2) to
    // (16, 6), which leaves three columns and three rows free at the far edges.
    QRect SwatchInside(int frameId) {
        return Control<QFrame>(frameId)->geometry().adjusted(2, 2, -3, -3);
    }

    static std::string ColorAt(const QImage& image, QPoint at) {
        const QColor c = image.pixelColor(at);
        return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
               std::to_string(c.blue());
    }

    // The swatch's inside, corner to corner, in one colour.
    std::string SwatchColor(const QImage& image, int frameId) {
        const QRect inside = SwatchInside(frameId);
        // The other three corners and the centre are measured against this one. The word "mixed"
        // equals no expected colour, so a swatch that is only partly painted fails every
        // comparison.
        const std::string color = ColorAt(image, inside.topLeft());
        for (QPoint at :
             {inside.topRight(), inside.bottomLeft(), inside.bottomRight(), inside.center()}) {
            if (ColorAt(image, at) != color)
                return "mixed";
        }
        return color;
    }

    std::string Selected(int listId) {
        return Control<QComboBox>(listId)->currentText().toStdString();
    }

    // Starting from the default settings, changes every control of the dialog; the folders
    // become these.
    void ChangeEveryControl(const std::string& avi, const std::string& dib, const std::string& kvr,
                            bool save) {
        // The values below all differ from the defaults (Black, four ticked boxes, in colour,
        // horizontal, speed 1, interleave 0), so a control that is not stored shows up in the
        // comparison.
        Control<QComboBox>(101)->setCurrentIndex(5); // Purple
        Control<QComboBox>(111)->setCurrentIndex(3); // Green
        // click() toggles, so the four boxes end up cleared only because they are ticked by
        // default.
        for (int id : {102, 103, 104, 105})
            Control<QCheckBox>(id)->click();
        // Set, not toggled, because this box is already ticked when the dialog opens and the
        // caller wants a certain state.
        Control<QCheckBox>(109)->setChecked(save);
        Control<QRadioButton>(114)->click();
        Control<QRadioButton>(117)->click();
        // The numbers do not follow the order of the parameters: 107 is the AVI folder and 106 the
        // DIB folder.
        Control<QLineEdit>(107)->setText(QString::fromStdString(avi));
        Control<QLineEdit>(106)->setText(QString::fromStdString(dib));
        Control<QLineEdit>(108)->setText(QString::fromStdString(kvr));
        // The box takes one character only, so the "0" it opens with has to go before the 4 can be
        // typed.
        Control<QLineEdit>(115)->clear();
        QTest::keyClicks(Control<QLineEdit>(115), QStringLiteral("4"));
        // End moves the slider to its maximum, which is 5.
        QTest::keyClick(Control<QSlider>(110), Qt::Key_End);
    }

    MessageRecorder boxes;
    TestHome home;
    AppFlags flags;
    QWidget main;
    // Declared last and therefore destroyed first, while its parent window, the flags and the
    // settings still exist.
    std::unique_ptr<OptDlg> dialog;
};

TEST_F(OptDlgTest, OpensWithEverySettingInItsControl) {
    struct Case {
        const char* name;
        std::string lines;
        const char *rxnColor, *detColor;
        bool shows[4];
        bool inColor, vertical;
        int speed;
        const char *speedLabel, *interleave;
    };
    // In the second case 255,150,0 has to be found as Orange and 255,255,255 as White. The four
    // switches alternate, so mixing up two neighbouring boxes would show.
    const Case cases[] = {
        {"defaults", "", "Black", "Black", {true, true, true, true}, true, false, 1, "(1X)", "0"},
        {"every value other than the default",
         "rxngrpR=255\r\nrxngrpG=150\r\nrxngrpB=0\r\ndetR=255\r\ndetG=255\r\ndetB=255\r\n"
         "showGroupAndName=1\r\nshowReaction=0\r\nshowMechanism=1\r\nshowDetails=0\r\n"
         "showRxnInColor=0\r\ndScroll=V\r\ndetspeed=3\r\ninterleave=5\r\n",
         "Orange",
         "White",
         {true, false, true, false},
         false,
         true,
         3,
         "(3X)",
         "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadSettings(c.lines);
        Open();
        EXPECT_EQ(dialog->windowTitle().toStdString(), "KVR 32 Options");
        for (int list : {101, 111}) {
            SCOPED_TRACE(list);
            auto* combo = Control<QComboBox>(list);
            ASSERT_EQ(combo->count(), 8);
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(combo->itemText(i).toStdString(), kPaletteNames[i]);
        }
        EXPECT_EQ(Selected(101), c.rxnColor);
        EXPECT_EQ(Selected(111), c.detColor);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Control<QCheckBox>(102 + i)->isChecked(), c.shows[i]) << 102 + i;
        // No setting stands behind the save box: it is ticked at each opening, whatever the file
        // says.
        EXPECT_TRUE(Control<QCheckBox>(109)->isChecked());
        EXPECT_EQ(Control<QRadioButton>(113)->isChecked(), c.inColor);
        EXPECT_EQ(Control<QRadioButton>(114)->isChecked(), !c.inColor);
        EXPECT_EQ(Control<QRadioButton>(117)->isChecked(), c.vertical);
        EXPECT_EQ(Control<QRadioButton>(116)->isChecked(), !c.vertical);
        const std::string folder = home.folder.path();
        // One path serves for all three, because ReadSettings writes the same folder three times.
        for (int edit : {106, 107, 108})
            EXPECT_EQ(Control<QLineEdit>(edit)->text().toStdString(), folder) << edit;
        EXPECT_EQ(Control<QLineEdit>(115)->text().toStdString(), c.interleave);

        auto* slider = Control<QSlider>(110);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->minimum(), 1);
        EXPECT_EQ(slider->maximum(), 5);
        EXPECT_EQ(slider->pageStep(), 1);
        EXPECT_EQ(slider->tickInterval(), 1);
        EXPECT_NE(slider->tickPosition(), QSlider::NoTicks);
        EXPECT_EQ(slider->value(), c.speed);
        EXPECT_EQ(Control<QLabel>(78)->text().toStdString(), c.speedLabel);
        // Ends the round without OK, so nothing is stored before the next case reads its own
        // settings.
        dialog->reject();
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(OptDlgTest, AColorOutsideThePaletteShowsAndStoresBlack) {
    struct Case {
        const char* lines;
        int list, swatch, otherSwatch;
        const char* otherColor;
        // Picks out the one colour the case is about, as "r,g,b", so that both cases share the
        // loop below.
        std::function<std::string(const Options&)> stored;
    };
    const auto rxn = [](const Options& o) {
        return std::to_string(o.rxngrpR) + "," + std::to_string(o.rxngrpG) + "," +
               std::to_string(o.rxngrpB);
    };
    const auto det = [](const Options& o) {
        return std::to_string(o.detR) + "," + std::to_string(o.detG) + "," + std::to_string(o.detB);
    };
    // Each case spoils one colour and gives the other a palette colour. In the first, 10,0,0
    // matches no entry while 255,255,0 does, so the fall back to black must stay with its own list
    // and swatch.
    const Case cases[] = {
        {"rxngrpR=10\r\ndetR=255\r\ndetG=255\r\n", 101, 658, 899, "255,255,0", rxn},
        {"detG=7\r\nrxngrpB=255\r\n", 111, 899, 658, "0,0,255", det},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ReadSettings(c.lines);
        // Taken before the dialog opens: showing Black must not yet replace the odd colour in the
        // settings.
        const std::string read = c.stored(options());
        Open();
        EXPECT_EQ(Selected(c.list), "Black");
        const QImage shot = OnScreen();
        EXPECT_EQ(SwatchColor(shot, c.swatch), "0,0,0");
        EXPECT_EQ(SwatchColor(shot, c.otherSwatch), c.otherColor);
        EXPECT_EQ(c.stored(options()), read) << "nothing is stored before OK";
        // OK without touching the list stores what the list shows, so 10,0,0 becomes 0,0,0.
        Control<QPushButton>(1)->click();
        EXPECT_EQ(c.stored(options()), "0,0,0");
    }
}

TEST_F(OptDlgTest, ChoosingAListEntryRepaintsItsSwatchAtOnce) {
    struct Case {
        int list, swatch, otherSwatch;
        const char* key;
        const char *name, *color;
    };
    const Case cases[] = {
        {101, 658, 899, "G", "Green", "0,255,0"},
        {111, 899, 658, "O", "Orange", "255,150,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadSettings("");
        Open();
        // Both swatches start out black, so a colour seen later can only come from the key press.
        ASSERT_EQ(SwatchColor(OnScreen(), c.swatch), "0,0,0");

        // Typing a letter in a closed list picks the entry that starts with it.
        QTest::keyClicks(Control<QComboBox>(c.list), QString::fromLatin1(c.key));
        ASSERT_EQ(Selected(c.list), c.name);
        // No processEvents() stands between the key and this picture, so a swatch that was only
        // marked for a later repaint would still be black.
        const QImage shot = OnScreen();
        EXPECT_EQ(SwatchColor(shot, c.swatch), c.color);
        EXPECT_EQ(SwatchColor(shot, c.otherSwatch), "0,0,0");
        // The inside ends 2 pixels into the frame at the left and top, 3 at the right
        // and bottom.
        const QRect inside = SwatchInside(c.swatch);
        // One step out over each edge: left and top from the first corner, right and bottom from
        // the opposite one. The colour must not reach any of these pixels.
        for (QPoint outside :
             {inside.topLeft() - QPoint(1, 0), inside.topLeft() - QPoint(0, 1),
              inside.bottomRight() + QPoint(1, 0), inside.bottomRight() + QPoint(0, 1)})
            EXPECT_NE(ColorAt(shot, outside), c.color);
        dialog->reject();
    }
}

TEST_F(OptDlgTest, TheInterleaveBoxHoldsOneDigitFromZeroToFive) {
    ReadSettings("interleave=3\r\n");
    Open();
    // Empties the box first, because a full box takes no further character, and returns what is
    // left after the filter.
    const auto typed = [this](const char* text) {
        auto* edit = Control<QLineEdit>(115);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        return edit->text().toStdString();
    };
    // The 4 is dropped and does not replace the 3, because the box is full.
    EXPECT_EQ(typed("34"), "3");
    // Digits above 5 are refused just like letters, signs and the blank.
    EXPECT_EQ(typed("a6789Z-. "), "");
    // A refused character takes up no room: the 5 still gets in after the x.
    EXPECT_EQ(typed("x5y"), "5");
    // Inserted text passes the same filter and is cut to its first character.
    auto* edit = Control<QLineEdit>(115);
    edit->clear();
    edit->insert(QStringLiteral("21"));
    EXPECT_EQ(edit->text().toStdString(), "2");
    edit->insert(QStringLiteral("7"));
    EXPECT_EQ(edit->text().toStdString(), "2");

    edit->clear();
    // The settings held 3, so the 0 expected next shows that an empty box is stored as zero and
    // does not leave the old value standing.
    Control<QPushButton>(1)->click();
    EXPECT_EQ(options().interleave, 0) << "an empty box";

    // Opened again without ReadSettings, so the box shows what the OK above put into the same
    // Options object.
    Open();
    EXPECT_EQ(Control<QLineEdit>(115)->text().toStdString(), "0");
    EXPECT_EQ(typed("5"), "5");
    Control<QPushButton>(1)->click();
    EXPECT_EQ(options().interleave, 5);
}

TEST_F(OptDlgTest, TheSliderLabelShowsTheSpeedAndOkStoresIt) {
    ReadSettings("detspeed=3\r\n");
    Open();
    auto* slider = Control<QSlider>(110);
    auto* label = Control<QLabel>(78);
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 4);
    EXPECT_EQ(label->text().toStdString(), "(4X)");
    // setValue() involves neither key nor mouse, so the label has to follow the value itself.
    for (int speed = 1; speed <= 5; ++speed) {
        slider->setValue(speed);
        EXPECT_EQ(label->text().toStdString(), "(" + std::to_string(speed) + "X)");
    }
    // The loop left the slider at 5, and Page Down lowers the value.
    QTest::keyClick(slider, Qt::Key_PageDown);
    EXPECT_EQ(slider->value(), 4) << "a page is one step";
    // Moving the slider alone stores nothing; the settings still hold the value from the file.
    EXPECT_EQ(options().detspeed, 3);
    // With saving switched off, OK must still store the speed in the Options object.
    Control<QCheckBox>(109)->setChecked(false);
    Control<QPushButton>(1)->click();
    EXPECT_EQ(options().detspeed, 4);
}

TEST_F(OptDlgTest, TheDialogKeepsOneRadioButtonOfEachPairChecked) {
    struct Case {
        int first, second;
    };
    for (const Case& pair : {Case{113, 114}, Case{116, 117}}) {
        SCOPED_TRACE(pair.first);
        ReadSettings("");
        Open();
        auto* first = Control<QRadioButton>(pair.first);
        auto* second = Control<QRadioButton>(pair.second);
        // Gives the pair as two characters, so that "both" and "neither" are told apart from the
        // two proper states.
        const auto state = [first, second] {
            return std::string(first->isChecked() ? "x" : "-") + (second->isChecked() ? "x" : "-");
        };
        // By default the first of each pair is checked: in colour (113) and horizontal (116).
        ASSERT_EQ(state(), "x-");
        QTest::mouseClick(second, Qt::LeftButton);
        EXPECT_EQ(state(), "-x");
        QTest::mouseClick(second, Qt::LeftButton);
        EXPECT_EQ(state(), "-x") << "a click on the checked button keeps it checked";
        QTest::mouseClick(first, Qt::LeftButton);
        EXPECT_EQ(state(), "x-");
        QTest::keyClick(second, Qt::Key_Space);
        EXPECT_EQ(state(), "-x") << "the keyboard clicks too";
        dialog->reject();
    }
}

TEST_F(OptDlgTest, OkAppliesEveryControlAndSavesWhenAsked) {
    const std::string folder = home.folder.path();
    // The last letter takes two bytes in UTF-8, so the path has to survive the way through QString
    // into the settings and the file.
    const std::string avi = folder + "/clips-\xC3\xA9";
    const std::string dib = folder + "/pictures";
    struct Case {
        const char* name;
        bool save;
        const char* kvr; // the new home, inside the old one
        bool homeExists;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"saved into the new home", true, "home2", true, {}},
        {"not saved", false, "home3", true, {}},
        {"the new home is missing",
         true,
         "missing",
         false,
         {"Error: Could not write to kalvenor.ini!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadSettings("");
        // The recorder lives as long as the whole test, so boxes of an earlier case would be
        // counted again.
        boxes.shown.clear();
        const std::string before = home.folder.read("kalvenor.ini");
        // In the last case only the path is formed and no folder is made, so that saving there
        // fails.
        const std::string kvr =
            c.homeExists ? home.folder.makeFolder(c.kvr) : home.folder.file(c.kvr);
        Open();
        ChangeEveryControl(avi, dib, kvr, c.save);
        // Enter presses OK, the default button.
        QTest::keyClick(Control<QLineEdit>(106), Qt::Key_Return);

        EXPECT_FALSE(flags.cancelhit);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // The same result is expected in all three cases: whether the file is wanted, or can be
        // written, has no influence on what OK puts into the settings.
        EXPECT_EQ(Describe(options()), "avi_path=" + avi + "\ndib_path=" + dib +
                                           "\nkvr_path=" + kvr +
                                           "\ndScroll=V\nrxngrp=255,0,255\ndet=0,255,0\n"
                                           "detspeed=5\ninterleave=4\nshow=0000\n"
                                           "showRxnInColor=0\n");
        // Joined to "caption: text", so that one comparison covers the number, the order and the
        // wording of the boxes.
        std::vector<std::string> shown;
        for (const auto& box : boxes.shown)
            shown.push_back(box.caption + ": " + box.text);
        EXPECT_EQ(shown, c.boxes);

        // The file goes into the home typed into the dialog, never back into the one it was read
        // from.
        EXPECT_EQ(home.folder.read("kalvenor.ini"), before) << "the old home's file";
        // The whole file, compared byte for byte, so a new setting or a changed order has to be
        // entered here too. It is written with blanks around the equals sign, while ReadSettings
        // feeds the reader lines without them.
        const std::vector<std::string> lines = {
            "avi_path = " + avi,
            "dib_path = " + dib,
            "kvr_path = " + kvr,
            "rxngrpR = 255",
            "rxngrpG = 0",
            "rxngrpB = 255",
            "showGroupAndName = 0",
            "showReaction = 0",
            "showMechanism = 0",
            "showDetails = 0",
            "detR = 0",
            "detG = 255",
            "detB = 0",
            "detspeed = 5",
            "showRxnInColor = 0",
            "interleave = 4",
            "dScroll = V",
        };
        std::string expected;
        for (const std::string& line : lines)
            expected += line + "\r\n";
        // "<missing>" is what the folder helper gives for a file that does not exist. It is
        // expected both when saving is off and when the home is missing.
        EXPECT_EQ(home.folder.read(std::string(c.kvr) + "/kalvenor.ini"),
                  c.save && c.homeExists ? expected : "<missing>");
    }
}

TEST_F(OptDlgTest, CancelAfterChangingEveryControlChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(OptDlg&)> cancel;
    };
    // The Escape key goes to an edit box, as it would while the user is typing, and must close the
    // dialog from there.
    const Case cases[] = {
        {"Cancel", [](OptDlg& d) { FindControl<QPushButton>(&d, 2)->click(); }},
        {"Escape",
         [](OptDlg& d) { QTest::keyClick(FindControl<QLineEdit>(&d, 106), Qt::Key_Escape); }},
        {"close box", [](OptDlg& d) { d.close(); }},
    };
    const std::string folder = home.folder.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 10,0,0 is a colour the list can only show as Black. Cancelling must leave even that
        // value as it was.
        ReadSettings("rxngrpR=10\r\n");
        const std::string before = Describe(options());
        const std::string file = home.folder.read("kalvenor.ini");
        Open();
        // Saving is on and the new home exists, so a file would appear there if cancelling ran any
        // part of OK.
        ChangeEveryControl(folder + "/a", folder + "/d", home.folder.makeFolder("other"), true);
        c.cancel(*dialog);

        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(flags.cancelhit);
        EXPECT_EQ(Describe(options()), before);
        EXPECT_EQ(home.folder.read("kalvenor.ini"), file);
        EXPECT_FALSE(home.folder.exists("other/kalvenor.ini"));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(OptDlgTest, AFolderTooLongForTheFileIsRefusedAndNothingIsStored) {
    // A home of exactly the longest folder kalvenor.ini holds, in two names short enough
    // for the file system.
    const std::size_t rest = Options::kMostFolderBytes - home.folder.path().size() - 1;
    // The length "rest" leaves out the existing path and one slash, and two names with a slash
    // between them fill it. With a path of 20 bytes it is 467, made up of 233 + 1 + 233, and the
    // whole comes to 488.
    const std::string longest = home.folder.makeFolder(std::string(rest / 2, 'f') + "/" +
                                                       std::string(rest - rest / 2 - 1, 's'));
    ASSERT_EQ(longest.size(), Options::kMostFolderBytes);
    // One byte more, and one character fewer: the limit is in bytes.
    const std::string tooLong = longest.substr(0, longest.size() - 1) + "\xC3\xA9";
    struct Case {
        int edit;
        const char* label;
        const char* key;
    };
    const Case cases[] = {
        {107, "Location of AVI files", "avi_path"},
        {106, "Location of DIB files", "dib_path"},
        {108, "Location of Kalvenor", "kvr_path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ReadSettings("");
        boxes.shown.clear();
        const std::string before = Describe(options());
        const std::string file = home.folder.read("kalvenor.ini");
        Open();
        // One byte was taken off and a letter of two bytes added: 489 bytes, but as many
        // characters as the longest folder, so a check that counted characters would accept it.
        Control<QLineEdit>(c.edit)->setText(QString::fromStdString(tooLong));
        Control<QPushButton>(1)->click();

        // A refused OK counts as not pressed: the dialog stays open, and the correction below is
        // made in this same dialog.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(flags.cancelhit);
        EXPECT_EQ(Describe(options()), before);
        EXPECT_EQ(home.folder.read("kalvenor.ini"), file);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "KVR 32 Options");
        EXPECT_EQ(boxes.shown[0].text, std::string(c.label) +
                                           " is too long: kalvenor.ini holds a folder of 488 "
                                           "bytes at most.");

        // The longest folder is saved and reads back the same.
        Control<QLineEdit>(c.edit)->setText(QString::fromStdString(longest));
        Control<QPushButton>(1)->click();
        EXPECT_FALSE(dialog->isVisible());
        // Reads from the home now in force: the new long folder in the kvr_path case, the old one
        // in the two others.
        const Options read(options().kvr_path.str());
        // The line break belongs to the search, so a longer path that merely begins the same does
        // not match.
        EXPECT_NE(Describe(read).find(std::string(c.key) + "=" + longest + "\n"),
                  std::string::npos);
        // Still the one box of the refusal; the second OK raised none.
        EXPECT_EQ(boxes.shown.size(), 1u);
    }
}

} // namespace
