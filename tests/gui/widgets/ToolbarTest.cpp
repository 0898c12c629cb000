/*
 * Tests TickTimer, the toolbar KVRGadgetWindow and the KVRButton cover with real widgets and real
 * time. RunLoop and Eventually turn the event loop, without which no timer fires and no delayed
 * hiding of a hint takes place. The toolbar tests share a fixture that puts the toolbar in a main
 * window; they add gadgets first, then call Show, and after that read geometry or send events. The
 * button tests grab the page as an image and count pixels of its background colour to learn
 * whether the cover was painted.
 */
#include "platform/gui/TickTimer.h"
#include "widgets/KVRButton.h"
#include "widgets/KVRGadgetWindow.h"
#include "widgets/KVRStatic.h"

#include "support/TestHome.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Runs a real event loop for `ms` milliseconds.
void RunLoop(int ms) {
    QEventLoop loop;
    // The loop is the receiver of the shot, so the quit goes to this loop even when loops are
    // nested. The precise timer keeps the wait near `ms`, which the tick counts below rely on.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds, for at most a second.
template <typename Condition> bool Eventually(Condition done) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the first wait, so one that already holds costs no time.
    while (!done() && clock.elapsed() < 1000)
        RunLoop(10);
    // Asked once more, so that a condition that came true during the last 10 ms still counts.
    return done();
}

TEST(TickTimerTest, TicksAboutEveryFiveMilliseconds) {
    TickTimer timer(5);
    int ticks = 0;
    timer.SetHandler([&ticks] { ++ticks; });
    EXPECT_FALSE(timer.IsRunning());
    timer.Start();
    EXPECT_TRUE(timer.IsRunning());
    RunLoop(200);
    // Never faster than the period; far more than a coarse timer would give.
    EXPECT_GT(ticks, 10);
    // 200 ms divided by a period of 5 ms gives 40 ticks; one more is allowed for a tick at the
    // edge of the wait.
    EXPECT_LE(ticks, 41);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    const int stoppedAt = ticks;
    // Six periods pass here, so a timer that was still running would show up in the count.
    RunLoop(30);
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(TickTimerTest, DropsTicksWhileAModalDialogRuns) {
    TickTimer timer(5);
    int ticks = 0;
    timer.SetHandler([&ticks] { ++ticks; });
    timer.Start();
    QDialog dialog;
    // Starts at -1 so that a shot that never ran cannot pass for the expected 0.
    int insideDialog = -1;
    // The shot fires inside the dialog's own event loop. By then 20 periods of 5 ms have gone by
    // with the timer started, and none may have reached the handler. Accepting the dialog makes
    // exec return.
    QTimer::singleShot(100, Qt::PreciseTimer, &dialog, [&] {
        insideDialog = ticks;
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(insideDialog, 0);
    // No second Start is made: the timer must take up ticking by itself once the dialog has
    // closed.
    RunLoop(50);
    EXPECT_GT(ticks, 0);
}

class ToolbarTest : public ::testing::Test {
protected:
    ToolbarTest() {
        window.setCentralWidget(new QWidget);
        // The window becomes the toolbar's parent here and deletes it, so the fixture has no
        // delete of its own.
        window.addToolBar(Qt::TopToolBarArea, toolbar);
        window.resize(640, 585);
    }

    // The application's twelve gadgets: buttons, with a separator where the id is 0.
    void AddGadgets(const std::vector<int>& gadgets) {
        QPixmap bitmap(32, 32);
        bitmap.fill(Qt::blue);
        for (int id : gadgets) {
            if (id == 0) {
                toolbar->AddSeparator();
                continue;
            }
            // The toolbar is the action's parent and frees it. Separators add nothing to `actions`
            // or `buttons`, so the same index in both lists means the same command.
            auto* action = new QAction(QIcon(bitmap), QStringLiteral("Command"), toolbar);
            action->setToolTip(QStringLiteral("Hint %1").arg(id));
            // Actions start disabled; the tests that need a working button enable its action
            // themselves.
            action->setEnabled(false);
            actions.push_back(action);
            buttons.push_back(toolbar->AddCommandButton(action));
        }
    }

    void Show() {
        window.show();
        // Handles the pending show and layout events, so that the geometry read afterwards is the
        // final one.
        QApplication::processEvents();
    }

    // Declared before the window, so it is destroyed after it: the options given to the toolbar
    // outlive the toolbar.
    TestHome home;
    QMainWindow window;
    KVRGadgetWindow* toolbar = new KVRGadgetWindow(*home.options);
    std::vector<QAction*> actions;
    std::vector<QToolButton*> buttons;
};

// Twelve entries, three of them 0, which leaves nine buttons.
const std::vector<int> kTwelveGadgets = {1, 2, 3, 4, 0, 5, 6, 0, 7, 8, 0, 9};

TEST_F(ToolbarTest, TickerSitsRightOfTheTwelveGadgets) {
    AddGadgets(kTwelveGadgets);
    Show();
    EXPECT_EQ(toolbar->ticker()->geometry(), QRect(360, 5, 270, 30));
    EXPECT_GE(toolbar->height(), 35);
    // QRect::bottom() is the last row inside, here 5 + 30 - 1 = 34, so one is added to get the
    // height needed: 35.
    EXPECT_GE(toolbar->height(), toolbar->ticker()->geometry().bottom() + 1);
    ASSERT_EQ(buttons.size(), 9u);
    for (const QToolButton* button : buttons) {
        EXPECT_TRUE(button->isVisible());
        // right() is the last column inside the button, so a value below 360 means that it does
        // not overlap the ticker.
        EXPECT_LT(button->geometry().right(), 360);
    }
    EXPECT_EQ(toolbar->font().pointSize(), 10);
    EXPECT_FALSE(toolbar->isMovable());
    EXPECT_FALSE(toolbar->isFloatable());
}

TEST_F(ToolbarTest, TickerKeepsItsPlaceWhateverTheButtons) {
    // The gadgets add up, as each round uses the same toolbar: it holds 0, then 3, then 23
    // buttons.
    for (int more : {0, 3, 20}) {
        AddGadgets(std::vector<int>(more, 1));
        SCOPED_TRACE(buttons.size());
        Show();
        EXPECT_EQ(toolbar->ticker()->geometry(), QRect(360, 5, 270, 30));
        EXPECT_GE(toolbar->height(), 35);
    }
}

TEST_F(ToolbarTest, ButtonsAreRaisedCommandButtonsThatFollowTheirActions) {
    AddGadgets(kTwelveGadgets);
    Show();
    int triggered = 0;
    QObject::connect(actions[0], &QAction::triggered, [&triggered] { ++triggered; });
    for (const QToolButton* button : buttons) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(button->autoRaise());
        EXPECT_FALSE(button->autoRepeat());
        EXPECT_FALSE(button->isCheckable());
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
    }
    // click() does nothing on a disabled button, so the action must not be triggered yet.
    buttons[0]->click();
    EXPECT_EQ(triggered, 0);
    actions[0]->setEnabled(true);
    EXPECT_TRUE(buttons[0]->isEnabled());
    buttons[0]->click();
    EXPECT_EQ(triggered, 1);
}

TEST_F(ToolbarTest, HintShowsAsSoonAsThePointerEnters) {
    // The pointer stays away, so that only the events sent here move it over a button.
    QCursor::setPos(1000, 1000);
    AddGadgets({1, 2});
    Show();
    QToolTip::hideText();
    ASSERT_TRUE(Eventually([] { return !QToolTip::isVisible(); }));
    QToolButton* button = buttons[1];
    const QPointF inside(10, 10);
    // The event is sent straight to the button and handled before sendEvent returns. The hint must
    // therefore be visible at once, with no run of the event loop and no usual tooltip delay.
    QEnterEvent enter(inside, inside, button->mapToGlobal(inside));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Hint 2"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    // Qt may hide a tooltip a little later than asked, so this check waits where the one for
    // showing does not.
    EXPECT_TRUE(Eventually([] { return !QToolTip::isVisible(); }));
}

TEST_F(ToolbarTest, TimerRunsOnlyWhileTheTickerRuns) {
    int ticks = 0;
    // The handler refers to the local `ticks`, so the timer has to be stopped before the test body
    // ends; ViewDetails(false) below does that.
    toolbar->SetTickHandler([this, &ticks] {
        ++ticks;
        toolbar->ticker()->PaintText();
    });
    toolbar->ticker()->SetText("Details");
    EXPECT_FALSE(toolbar->GetViewState());
    EXPECT_FALSE(toolbar->TimerRunning());
    toolbar->ViewDetails(true);
    EXPECT_TRUE(toolbar->GetViewState());
    EXPECT_TRUE(toolbar->TimerRunning());
    RunLoop(50);
    EXPECT_GT(ticks, 0);
    EXPECT_LT(toolbar->ticker()->XPos(), 268);
    toolbar->ViewDetails(false);
    EXPECT_FALSE(toolbar->GetViewState());
    EXPECT_FALSE(toolbar->TimerRunning());
    const int stoppedAt = ticks;
    RunLoop(30);
    EXPECT_EQ(ticks, stoppedAt);
}

class KVRButtonTest : public ::testing::Test {
protected:
    KVRButtonTest() {
        page.resize(200, 100);
        // Makes the page fill itself with the palette's window colour, which is what the pixel
        // count looks for.
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, kPageColour);
        page.setPalette(palette);
        // The page is the parent and deletes the cover.
        cover = new KVRButton(&page, 1787, QStringLiteral("<<Click To See Reaction>>"));
        cover->setGeometry(20, 20, 160, 60);
        page.show();
        QApplication::processEvents();
    }

    // Pixels of the page's colour under the cover.
    int PageColourUnderCover() {
        // grab() renders the page together with its children, so whatever the cover paints hides
        // page pixels in the image.
        const QImage shown = page.grab().toImage();
        int count = 0;
        const QRect area = cover->geometry();
        // bottom() and right() are inclusive: rows 20 to 79 and columns 20 to 179 give 60 * 160 =
        // 9600 pixels.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += shown.pixelColor(x, y) == kPageColour;
        return count;
    }

    const QColor kPageColour{0x20, 0xA0, 0x40};
    QWidget page;
    KVRButton* cover;
};

TEST_F(KVRButtonTest, EnabledIsAPlainPushButtonOverWhatLiesBeneath) {
    EXPECT_EQ(cover->Id(), 1787);
    EXPECT_EQ(cover->geometry(), QRect(20, 20, 160, 60));
    EXPECT_FALSE(cover->isDefault());
    EXPECT_FALSE(cover->autoDefault());
    // Fewer than 960 of the 9600 pixels may show the page, which leaves some room for edges that
    // the style does not paint.
    EXPECT_LT(PageColourUnderCover(), 160 * 60 / 10);
    int clicks = 0;
    QObject::connect(cover, &QPushButton::clicked, [&clicks] { ++clicks; });
    cover->click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(KVRButtonTest, DisabledPaintsNothingAndTakesNoClicks) {
    cover->setEnabled(false);
    // An exact count: a single pixel painted by the disabled cover would fail this.
    EXPECT_EQ(PageColourUnderCover(), 160 * 60);
    int clicks = 0;
    QObject::connect(cover, &QPushButton::clicked, [&clicks] { ++clicks; });
    cover->click();
    EXPECT_EQ(clicks, 0);
    // Enabled again, it covers the page at its next paint.
    cover->setEnabled(true);
    EXPECT_LT(PageColourUnderCover(), 160 * 60 / 10);
}

} // namespace
