/*
 * Drives the program's main window through its commands and checks what the user would see: menus,
 * toolbar, messages, counter, drawing and mechanism clip. A fixture test chooses reactions in ls,
 * loads the first through app, then triggers actions or calls app's methods and reads the result
 * from ls, app, the page's child widgets and the messages in boxes. Clips and drawings have to be
 * written before the load that needs them; without them a load records errors, which is why
 * several tests empty boxes.shown before the step they check.
 */
#include "catalogue/LList.h"
#include "platform/Files.h"
#include "settings/Options.h"
#include "shell/CommandTable.h"
#include "shell/KVRFrameWin.h"
#include "shell/KvrApp.h"
#include "shell/MainDialog.h"
#include "support/AviWriter.h"
#include "support/MessageRecorder.h"
#include "support/PagePart.h"
#include "support/RunningApp.h"
#include "support/TestHome.h"
#include "widgets/KVAnimateCtrl.h"
#include "widgets/KVRGadgetWindow.h"
#include "widgets/KVRStatic.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ah_ashft has 10 frames and ah_alkox 1 in the built-in table.
class ShellTest : public RunningAppTest {
protected:
    void Choose(std::initializer_list<const char*> stems) {
        for (const char* stem : stems)
            ls.ChooseNode(stem);
    }

    void Clip(const char* stem, int frames) {
        ASSERT_TRUE(MakeTestClip(home.folder.file(std::string(stem) + ".avi"), frames, 600, 300,
                                 AviCompression::Rle8));
    }

    // The format is named because the file ends in .dib; Qt would otherwise choose it by the
    // suffix.
    void Drawing(const char* stem, const QImage& image) {
        ASSERT_TRUE(image.save(QString::fromStdString(home.folder.file(std::string(stem) + ".dib")),
                               "BMP"));
    }

    // Loads the first chosen reaction as the program does after the start-up chooser.
    void LoadFirst() {
        // The step forward wraps from the last chosen reaction to the first, so standing on the
        // tail makes OpenNextRxn load the first one.
        ls.bookmark = ls.tail;
        app.OpenNextRxn();
    }

    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const auto& box : boxes.shown)
            captions.push_back(box.caption + ": " + box.text);
        return captions;
    }
};

TEST_F(ShellTest, BuildsTheMenusAndTheToolbarFromTheCommandTable) {
    EXPECT_EQ(app.frame->windowTitle(), QStringLiteral("Kalvenor 32 version 1.0"));
    std::vector<std::string> menus;
    for (QAction* menu : app.frame->menuBar()->actions())
        menus.push_back(menu->text().toStdString());
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Control", "&Data", "&Sort", "&Review",
                                               "&Help"}));
    // The key is the item's shortcut, not part of its text, which a screen reader reads.
    EXPECT_EQ(app.Action(Cmd::HideMechanism)->text(), QStringLiteral("&Hide mechanism"));
    EXPECT_EQ(app.Action(Cmd::HideMechanism)->shortcut(), QKeySequence(Qt::Key_H));
    EXPECT_EQ(app.Action(Cmd::Open)->text(), QStringLiteral("&Open..."));
    EXPECT_EQ(app.Action(Cmd::Open)->shortcut(), QKeySequence(Qt::Key_O));
    EXPECT_EQ(app.Action(Cmd::About)->text(), QStringLiteral("&About Kalvenor 32..."));
    EXPECT_TRUE(app.Action(Cmd::About)->shortcut().isEmpty());

    const QList<QAction*> control = app.frame->menuBar()->actions()[1]->menu()->actions();
    std::vector<std::string> items;
    for (QAction* item : control)
        items.push_back(item->isSeparator() ? "-" : item->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{
                         "&Previous reaction", "&Next reaction", "-", "&Randomize list",
                         "R&emove reaction", "-", "Step &backward", "Step &forward", "-",
                         "&Hide mechanism", "View &mechanism", "-", "View de&tails", "-",
                         "View &group/name", "View rea&ction"}));

    const auto buttons = app.toolbar->findChildren<QToolButton*>();
    int commandButtons = 0;
    for (QToolButton* button : buttons)
        commandButtons +=
            button->defaultAction() != nullptr && !button->defaultAction()->isSeparator();
    EXPECT_EQ(commandButtons, 9);
    EXPECT_EQ(app.frame->frameGeometry().width(), 640);
}

// A menu's items as text and shortcut, a submenu's items indented under it, "-" for a
// separator.
void Outline(const QMenu* menu, const std::string& indent, std::vector<std::string>& lines) {
    for (QAction* item : menu->actions()) {
        const QString key = item->shortcut().toString();
        // The tab and key are added just for items with a shortcut: "&Open..." with O gives
        // "&Open...\tO", while "E&xit" stays bare.
        lines.push_back(indent + (item->isSeparator() ? "-"
                                  : key.isEmpty()     ? item->text().toStdString()
                                                  : (item->text() + u'\t' + key).toStdString()));
        if (item->menu())
            Outline(item->menu(), indent + "  ", lines);
    }
}

TEST_F(ShellTest, SubmenusAndSeparatorsStandWhereTheTableSays) {
    const QList<QAction*> bar = app.frame->menuBar()->actions();
    struct Case {
        int menu;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, {"&Open...\tO", "&Save...\tS", "&Delete...\tD", "Export to &Anki...", "-", "E&xit"}},
        {2, {"&Modify...", "Select...", "&Options..."}},
        {3, {"By &reaction", "  A --> Z", "  Z --> A", "By &group", "  A --> Z", "  Z --> A"}},
        {4,
         {"&Again\t1", "&Hard\t2", "&Good\t3", "&Easy\t4", "-", "&Undo grade\tCtrl+Z", "-",
          "Study &due reactions", "&Progress...", "-", "P&redict the product"}},
        {5, {"&Topics...", "-", "&About Kalvenor 32..."}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        Outline(bar[c.menu]->menu(), "", lines);
        EXPECT_EQ(lines, c.lines) << bar[c.menu]->text().toStdString();
    }
}

TEST_F(ShellTest, CommandsArriveFromMenuKeyAndToolbar) {
    Choose({"ah_acbas", "ah_alkox", "ah_cthyd"});
    LoadFirst();
    ASSERT_STREQ(ls.GimmeRxnFileName(), "ah_acbas");
    app.UpdateCommandStates();

    app.Action(Cmd::NextRxn)->trigger();
    EXPECT_STREQ(ls.GimmeRxnFileName(), "ah_alkox");

    // Qt matches a window's shortcuts while that window is active, so the frame is made active
    // before the key is sent.
    app.frame->activateWindow();
    QApplication::setActiveWindow(app.frame);
    QTest::keyClick(app.frame, Qt::Key_N);
    EXPECT_STREQ(ls.GimmeRxnFileName(), "ah_cthyd");

    // Every button tied to the action is clicked, so a duplicate would step back twice, to
    // ah_acbas, and fail the check.
    for (QToolButton* button : app.toolbar->findChildren<QToolButton*>())
        if (button->defaultAction() == app.Action(Cmd::PreviousRxn))
            button->click();
    EXPECT_STREQ(ls.GimmeRxnFileName(), "ah_alkox");
}

// Qt doesn't trigger a disabled action by its shortcut, so the key E must reach the handler by
// another way, and the handler itself has to refuse to remove the last reaction.
TEST_F(ShellTest, KeysReachDisabledCommandsWhoseHandlersCheckThemselves) {
    Choose({"ah_acbas"});
    LoadFirst();
    app.UpdateCommandStates();
    ASSERT_FALSE(app.Action(Cmd::RemoveRxn)->isEnabled());
    QApplication::setActiveWindow(app.frame);
    // ah_acbas has no clip or drawing here, so loading it has already recorded errors; they are
    // dropped to leave the handler's notice alone in the list.
    boxes.shown.clear();
    QTest::keyClick(app.frame, Qt::Key_E);
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{
                  "Notice: You can't remove any more reactions.  This is the last one."}));
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Error);
    EXPECT_TRUE(ls.IsBookmarkValid());
}

TEST_F(ShellTest, EnableRules) {
    Clip("ah_ashft", 10);
    home.options->showMechanism = false;
    Choose({"ah_ashft"});
    LoadFirst();
    // An action keeps the state last given to it, so each query first has the states worked out
    // again from the current reaction, frame and flags.
    const auto enabled = [this](int id) {
        app.UpdateCommandStates();
        return app.Action(id)->isEnabled();
    };

    // One chosen reaction, on its first frame.
    EXPECT_FALSE(enabled(Cmd::NextRxn));
    EXPECT_FALSE(enabled(Cmd::PreviousRxn));
    EXPECT_FALSE(enabled(Cmd::RemoveRxn));
    EXPECT_FALSE(enabled(Cmd::Randomize));
    EXPECT_FALSE(enabled(Cmd::HideMechanism));
    EXPECT_FALSE(enabled(Cmd::StepBackward));
    EXPECT_TRUE(enabled(Cmd::StepForward));
    EXPECT_TRUE(enabled(Cmd::ViewMechanism));
    EXPECT_TRUE(enabled(Cmd::Select));
    EXPECT_EQ(ls.NumRxnsSelected(), 1); // rule 7 leaves the catalogue as it was
    EXPECT_TRUE(ls.IsBookmarkValid());

    // The last frame.
    app.ViewAll();
    EXPECT_EQ(app.currentFrame, 9);
    EXPECT_FALSE(enabled(Cmd::StepForward));
    EXPECT_FALSE(enabled(Cmd::ViewMechanism));
    EXPECT_TRUE(enabled(Cmd::HideMechanism));

    // The details ticker runs: View details is greyed.
    app.toolbar->ViewDetails(true);
    EXPECT_FALSE(enabled(Cmd::ViewDetails));

    // While starting, only the first-frame rule applies.
    app.HideAll();
    // The flag lifts the rules about the number of reactions: with one chosen, next and randomize
    // are now enabled, though the checks above found them disabled. HideAll went back to frame 0
    // first, so hiding stays disabled.
    app.flags.startup = true;
    EXPECT_FALSE(enabled(Cmd::HideMechanism));
    EXPECT_TRUE(enabled(Cmd::NextRxn));
    EXPECT_TRUE(enabled(Cmd::Randomize));

    // Every command of the table reaches a handler.
    for (const CommandRow& command : Commands())
        EXPECT_NE(command.handler, nullptr) << command.id;
}

TEST_F(ShellTest, RandomizeNeedsThreeChosenReactions) {
    Choose({"ah_acbas", "ah_alkox"});
    LoadFirst();
    boxes.shown.clear();
    app.Randomize();
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{
                  "Logic Error: It is impossible to randomize less than three reactions."}));

    Choose({"ah_cthyd"});
    boxes.shown.clear();
    app.Randomize();
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, "List has been shuffled.");
    EXPECT_TRUE(ls.IsBookmarkValid());
}

TEST_F(ShellTest, RemoveShowsTheNextReaction) {
    Choose({"ah_acbas", "ah_alkox"});
    LoadFirst();
    boxes.shown.clear();
    app.RemoveRxn();
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown[0].text,
              "Reaction:  Acid-base properties has been removed from the current list.");
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Information);
    EXPECT_STREQ(ls.GimmeRxnFileName(), "ah_alkox");
    EXPECT_EQ(PagePart<QLabel>(app.mainDialog, "counter")->text(), QStringLiteral("1 of 1"));
}

TEST_F(ShellTest, SortKeepsTheReactionAndMovesOnlyTheCounter) {
    // The list doesn't keep the order of choosing: ha_e2 is chosen before et_willm, yet one step
    // from the first reaction lands on et_willm.
    Choose({"ah_acbas", "ha_e2", "et_willm"});
    LoadFirst();
    app.OpenNextRxn(); // Bimolecular elimination (E2), second in table order
    ASSERT_STREQ(ls.GimmeRxnFileName(), "et_willm");
    EXPECT_EQ(PagePart<QLabel>(app.mainDialog, "counter")->text(), QStringLiteral("2 of 3"));
    boxes.shown.clear();
    // Sorting changes the order but not the current reaction: et_willm stays loaded, and its place
    // goes from 2 of 3 to 1 of 3.
    app.RxnSortZA();
    EXPECT_STREQ(ls.GimmeRxnFileName(), "et_willm");
    EXPECT_EQ(PagePart<QLabel>(app.mainDialog, "counter")->text(), QStringLiteral("1 of 3"));
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text,
              "List of reactions has been sorted, descending by reaction name.");
}

TEST_F(ShellTest, MissingMediaGiveOneMessageEachPerLoad) {
    Choose({"ah_acbas", "ah_alkox"});
    LoadFirst();
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"Error: Could not open AVI file",
                                        "class:  MainDialog: Error loading bitmap file."}));
    boxes.shown.clear();
    app.OpenNextRxn();
    EXPECT_EQ(boxes.shown.size(), 2u);
    // Runs the pending repaints: a page that tried the missing files again while painting would
    // push the count past 2.
    QApplication::processEvents();
    EXPECT_EQ(boxes.shown.size(), 2u); // repainting reports nothing more
}

TEST_F(ShellTest, StepsThroughTheMechanismWithinItsBounds) {
    // A clip of one frame is at its first and last frame at once: stepping and viewing all must
    // leave it at 0, and all four mechanism commands are disabled.
    Clip("ah_alkox", 1);
    Clip("ah_ashft", 10);
    home.options->showMechanism = false;
    Choose({"ah_alkox", "ah_ashft"});
    LoadFirst();
    ASSERT_STREQ(ls.GimmeRxnFileName(), "ah_alkox");
    app.NextStep();
    app.ViewAll();
    EXPECT_EQ(app.currentFrame, 0);
    app.UpdateCommandStates();
    for (int id : {Cmd::StepForward, Cmd::StepBackward, Cmd::ViewMechanism, Cmd::HideMechanism})
        EXPECT_FALSE(app.Action(id)->isEnabled()) << id;

    app.OpenNextRxn();
    ASSERT_EQ(PagePart<KVAnimateCtrl>(app.mainDialog, "animation")->FrameCount(), 10);
    EXPECT_EQ(app.currentFrame, 0);
    // Nine steps lead from frame 0 to frame 9, the last of ten; the tenth step below must stay
    // there instead of running past the end.
    for (int i = 0; i < 9; ++i)
        app.NextStep();
    EXPECT_EQ(app.currentFrame, 9);
    app.NextStep();
    EXPECT_EQ(app.currentFrame, 9);
    // Keeping the picture as well as the number shows that the control really draws another frame
    // after the step back, not just that currentFrame was lowered.
    const QImage last = PagePart<KVAnimateCtrl>(app.mainDialog, "animation")->ShownFrame();
    app.PreviousStep();
    EXPECT_EQ(app.currentFrame, 8);
    EXPECT_NE(PagePart<KVAnimateCtrl>(app.mainDialog, "animation")->ShownFrame(), last);
    app.HideAll();
    app.PreviousStep();
    EXPECT_EQ(app.currentFrame, 0);

    home.options->showMechanism = true;
    app.RefreshCurrentRxn();
    EXPECT_EQ(app.currentFrame, 9);
}

TEST_F(ShellTest, RefreshAfterDialogsKeepsWhatWasRevealed) {
    Clip("ah_ashft", 10);
    home.options->showGroupAndName = false;
    home.options->showReaction = false;
    home.options->showMechanism = false;
    home.options->showDetails = false;
    Choose({"ah_ashft"});
    LoadFirst();
    ASSERT_TRUE(app.mainDialog->IsNameCovered());
    ASSERT_TRUE(app.mainDialog->IsReactionCovered());
    app.ViewName();
    app.NextStep();
    app.NextStep();

    // Back from the modify dialog: texts reload, the rest stays.
    ls.bookmark->rxnName = "Renamed";
    // The flag is up for this one refresh. The new name, set directly in the list's node, must
    // appear behind its group, while the covers and the frame reached by two steps stay as they
    // were.
    app.modifyRefresh = true;
    app.RefreshCurrentRxn();
    app.modifyRefresh = false;
    EXPECT_EQ(app.mainDialog->GroupNameText(), "Alcohols: Renamed");
    EXPECT_FALSE(app.mainDialog->IsNameCovered());
    EXPECT_TRUE(app.mainDialog->IsReactionCovered());
    EXPECT_EQ(app.currentFrame, 2);

    // Back from the options dialog with the mechanism not shown by itself: it stays on
    // its frame; a revealed drawing stays revealed.
    app.ViewRxn();
    // The drawing was uncovered just before, while the showReaction option is still off, so a
    // refresh that went by the option alone would cover it again.
    app.optionsRefresh = true;
    app.RefreshCurrentRxn();
    app.optionsRefresh = false;
    EXPECT_EQ(app.currentFrame, 2);
    EXPECT_FALSE(app.mainDialog->IsReactionCovered());
    EXPECT_EQ(app.mainDialog->PaintMode(), home.options->showRxnInColor);

    // With the mechanism shown by itself it is reopened at its last frame.
    home.options->showMechanism = true;
    app.optionsRefresh = true;
    app.RefreshCurrentRxn();
    app.optionsRefresh = false;
    EXPECT_EQ(app.currentFrame, 9);
}

TEST_F(ShellTest, MechanismAreaFollowsTheWindowHeight) {
    // Both rows follow one sum: the mechanism frame is 279 lower than the window, the bar 6 lower
    // than the frame, and the range is 300 less the bar. For 480 that gives 201, 195 and 105; for
    // 585 it gives 306, 300 and 0, and with nothing to scroll the bar is disabled.
    struct Case {
        int height, frameHeight, barHeight, range;
        bool barEnabled;
    };
    for (const Case& c : {Case{585, 306, 300, 0, false}, Case{480, 201, 195, 105, true}}) {
        SCOPED_TRACE(c.height);
        // resize takes the size without the window's decoration, while the cases give the height
        // with it, so the difference between the two is taken off first.
        app.frame->resize(640,
                          c.height - (app.frame->frameGeometry().height() - app.frame->height()));
        QApplication::processEvents();
        EXPECT_EQ(app.frame->frameGeometry().height(), c.height);
        EXPECT_EQ(PagePart<QFrame>(app.mainDialog, "mechanismFrame")->height(), c.frameHeight);
        EXPECT_EQ(PagePart<QScrollBar>(app.mainDialog, "scrollBar")->height(), c.barHeight);
        EXPECT_EQ(PagePart<QScrollBar>(app.mainDialog, "scrollBar")->maximum(), c.range);
        EXPECT_EQ(PagePart<QScrollBar>(app.mainDialog, "scrollBar")->isEnabled(), c.barEnabled);
    }
    // The last case left a range of 105, so 50 is accepted and the clip control moves up by as
    // much. At a height of 585 the range is 0 and the value would be clamped to 0.
    PagePart<QScrollBar>(app.mainDialog, "scrollBar")->setValue(50);
    EXPECT_EQ(PagePart<KVAnimateCtrl>(app.mainDialog, "animation")->y(), -50);
    app.AviResize();
    EXPECT_EQ(PagePart<KVAnimateCtrl>(app.mainDialog, "animation")->y(), 0);
    EXPECT_EQ(PagePart<QScrollBar>(app.mainDialog, "scrollBar")->value(), 0);
}

TEST_F(ShellTest, DrawingInColourAndInBlackAndWhite) {
    // The red bar covers x 10 to 59 and y 10 to 14, the blue one x 100 to 149 and y 50 to 54. The
    // point 20, 12 lies in the red, 110, 52 in the blue and 300, 100 in neither; both colours must
    // turn black in the mono image.
    QImage drawing(500, 150, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    QPainter painter(&drawing);
    painter.fillRect(10, 10, 50, 5, Qt::red);
    painter.fillRect(100, 50, 50, 5, QColor(0, 0, 200));
    painter.end();
    Drawing("ah_acbas", drawing);
    Choose({"ah_acbas"});
    LoadFirst();
    ASSERT_TRUE(app.mainDialog->HasPicture());
    EXPECT_EQ(app.mainDialog->ColourImage().pixel(20, 12), qRgb(255, 0, 0));
    EXPECT_EQ(app.mainDialog->MonoImage().pixel(20, 12), qRgb(0, 0, 0));
    EXPECT_EQ(app.mainDialog->MonoImage().pixel(110, 52), qRgb(0, 0, 0));
    EXPECT_EQ(app.mainDialog->MonoImage().pixel(300, 100), qRgb(255, 255, 255));

    // On the page: the drawing area at 123, 30 shows the chosen image.
    app.mainDialog->SetPaintMode(MainDialog::kBlackAndWhite);
    // grab renders the page as it would be painted, so this tests the painting and not the stored
    // images. A point of the drawing is found by adding the area's corner: 20, 12 becomes 143, 42.
    QImage page = app.mainDialog->grab().toImage();
    EXPECT_EQ(page.pixel(123 + 20, 30 + 12), qRgb(0, 0, 0));
    app.mainDialog->SetPaintMode(MainDialog::kColour);
    page = app.mainDialog->grab().toImage();
    EXPECT_EQ(page.pixel(123 + 20, 30 + 12), qRgb(255, 0, 0));

    // A failed load releases the old picture.
    RemoveFile(home.folder.file("ah_acbas.dib"));
    app.RefreshCurrentRxn();
    EXPECT_FALSE(app.mainDialog->HasPicture());
}

TEST_F(ShellTest, NameLineTakesTheLargestFontThatFits) {
    struct Case {
        std::string text;
        int level;
        bool overflow;
    };
    const Case cases[] = {
        {"Alcohols: Acid-base properties", 0, false},
        {std::string(70, 'm'), 3, true},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        app.mainDialog->SetGroupNameText(c.text);
        app.mainDialog->ShowName(true);
        // grab forces the page to paint, and the pending events are run so that even a message
        // posted during painting is recorded before the count is read. The second round paints the
        // same text again, and the count must not grow.
        app.mainDialog->grab();
        QApplication::processEvents();
        EXPECT_EQ(app.mainDialog->FontLevel(), c.overflow ? 0 : c.level) << c.text;
        EXPECT_EQ(boxes.shown.size(), c.overflow ? 1u : 0u) << c.text;
        app.mainDialog->grab();
        QApplication::processEvents();
        EXPECT_EQ(boxes.shown.size(), c.overflow ? 1u : 0u) << "once per text";
    }
}

// The chooser is what the student waits for at the start: it opens over the shown window
// before the empty page paints, and the page paints once, while the chooser is up.
TEST(StartUpTest, TheChooserOpensBeforeTheEmptyPageWhichPaintsOnce) {
    // Built by hand because the filter and the start-up request have to be in place before the
    // window is first shown. home is declared first, as its options go to ls and app, and so is
    // destroyed last.
    TestHome home;
    MessageRecorder boxes;
    LList ls{*home.options};
    KvrApp app{*home.options, ls};
    app.InitMainWindow();
    struct PaintCount final : QObject {
        int paints = 0;
        // Returning false lets the paint event go on to the page, so counting doesn't change what
        // is counted.
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } page;
    app.mainDialog->installEventFilter(&page);
    // -1 stands for not called yet; a paint count can't be negative, so the wait below can tell
    // the two apart.
    int beforeChooser = -1;
    int whileUp = -1;
    // The count on entry must be 0, and once the request has run the events itself the page must
    // have painted once. whileUp is set last, so a value of 0 or more means that the request got
    // through its events.
    app.frame->SetStartupRequest([&] {
        beforeChooser = page.paints;
        // The chooser's own loop, as it runs while it is up.
        QApplication::processEvents();
        whileUp = page.paints;
    });
    app.frame->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return whileUp >= 0; }));
    EXPECT_EQ(beforeChooser, 0);
    EXPECT_EQ(whileUp, 1);
    QApplication::processEvents();
    EXPECT_EQ(page.paints, 1) << "painted once";
}

} // namespace
