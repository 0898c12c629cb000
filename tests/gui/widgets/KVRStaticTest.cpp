/*
 * Checks the scrolling text control tick by tick, with no timer involved. A call of PaintText, or
 * a paint request from outside, counts as a tick while the control is on; every detspeed-th tick
 * is a step of interleave + 1 pixels, leftwards for 'H' and upwards for 'V'. A step draws into an
 * off-screen surface and then moves the position. The control keeps using the test's options: a
 * new dScroll applies at the next step, but a new interleave waits for SetSpeed. The first fixture
 * tests positions and wrapping without a parent, the second tests real paint events inside a shown
 * one.
 */
#include "widgets/KVRStatic.h"

#include "support/TestHome.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Matches the fixture's options, where red is set to 0x1C8 and its low byte is 0xC8.
const QColor kTextColour(0xC8, 0x20, 0x30);

// Pixels of `colour` in `area` of `image`.
int CountColour(const QImage& image, const QColor& colour, const QRect& area) {
    // QRect's bottom and right are inclusive, hence <= in both loops. The area should lie inside
    // the image.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// Records the paint events a widget receives.
class PaintLog final : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<QRegion> regions;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        // Returning false passes the event on, so the widget still paints as usual.
        return false;
    }
};

class KVRStaticTest : public ::testing::Test {
protected:
    // The starting point for the tests: sideways, a step on every tick, one pixel per step. Tests
    // change single options from here, mostly before they build the control.
    KVRStaticTest() {
        options.dScroll = 'H';
        options.detspeed = 1;
        options.interleave = 0;
        // Only the low byte of each component counts.
        options.detR = 0x1C8;
        options.detG = 0x20;
        options.detB = 0x30;
    }

    // Replaces an earlier control, so references to that one must not be used afterwards. Width
    // and MsWiderThan read the control's font and need this call first.
    KVRStatic& Build() {
        ticker = std::make_unique<KVRStatic>(nullptr, options, 360, 5, 270, 30);
        return *ticker;
    }

    KVRStatic& Running(const std::string& text) {
        KVRStatic& t = Build();
        t.SetText(text.c_str());
        t.SetViewState(true);
        return t;
    }

    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            ticker->PaintText();
    }

    int Width(const std::string& text) const {
        return QFontMetrics(ticker->font()).horizontalAdvance(QString::fromStdString(text));
    }

    // The least number of 'm' whose width exceeds `pixels`.
    int MsWiderThan(int pixels) const {
        // Rounds down and adds one. If an 'm' is 12 wide, 133 gives 11 + 1 = 12 letters, which
        // take 144 pixels.
        return pixels / QFontMetrics(ticker->font()).horizontalAdvance(QLatin1Char('m')) + 1;
    }

    QColor Background() const { return QApplication::palette("QMenu").color(QPalette::Window); }

    TestHome home;
    Options& options = *home.options;
    std::unique_ptr<KVRStatic> ticker;
};

TEST_F(KVRStaticTest, StartsStoppedAtTheBottomRightOfItsDrawingArea) {
    const KVRStatic& t = Build();
    EXPECT_EQ(t.geometry(), QRect(360, 5, 270, 30));
    // A one-pixel edge on each side leaves 268 x 28 of the 270 x 30 control. The text starts at
    // (268, 28), just outside that area, and comes into view by moving.
    EXPECT_EQ(t.DrawRect().right, 268);
    EXPECT_EQ(t.DrawRect().bottom, 28);
    EXPECT_EQ(t.DrawArea(), QRect(1, 1, 268, 28));
    EXPECT_EQ(t.Surface().size(), QSize(268, 28));
    EXPECT_EQ(t.XPos(), 268);
    EXPECT_EQ(t.YPos(), 28);
    EXPECT_EQ(t.TextWidth(), 0);
    EXPECT_FALSE(t.ViewState());
    for (int entry : t.LineStarts())
        EXPECT_EQ(entry, -1);
    const QFontInfo font(t.font());
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(QFontMetrics(t.font()).height(), 20);
    EXPECT_NEAR(QFontMetrics(t.font()).averageCharWidth(), 8, 1);
}

TEST_F(KVRStaticTest, TicksWhileStoppedChangeNothing) {
    options.detspeed = 3;
    KVRStatic& t = Running("Stopped details");
    // Two ticks are counted towards the delay of three without a step. The ten ticks after the
    // stop must not add to that count.
    Ticks(2);
    t.SetViewState(false);
    const QImage before = t.Surface();
    Ticks(10);
    EXPECT_EQ(t.XPos(), 268);
    EXPECT_EQ(t.YPos(), 28);
    EXPECT_EQ(t.Surface(), before);
    // The two ticks counted before the stop still count: the next one is the third.
    t.SetViewState(true);
    Ticks(1);
    EXPECT_EQ(t.XPos(), 267);
}

TEST_F(KVRStaticTest, TickDelayThreeMovesOnEveryThirdTick) {
    options.detspeed = 3;
    KVRStatic& t = Running("Slow");
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        t.PaintText();
        seen.push_back(t.XPos());
    }
    // Steps fall on the third and sixth tick; the ticks between leave the position alone.
    EXPECT_EQ(seen, (std::vector<int>{268, 268, 267, 267, 267, 266, 266}));
}

TEST_F(KVRStaticTest, InterleaveSetsThePixelsPerStep) {
    struct Case {
        int interleave;
        int step;
    };
    for (const Case c : {Case{0, 1}, Case{5, 6}}) {
        SCOPED_TRACE(c.interleave);
        options.interleave = c.interleave;
        options.dScroll = 'H';
        KVRStatic& t = Running("Step");
        EXPECT_EQ(t.PixelStep(), c.step);
        Ticks(2);
        EXPECT_EQ(t.XPos(), 268 - 2 * c.step);
        options.dScroll = 'V';
        Ticks(1);
        // The same pixel step serves both directions: with interleave 5, two sideways steps reach
        // 256 and one upward step goes from 28 to 22.
        EXPECT_EQ(t.YPos(), 28 - c.step);
    }
}

TEST_F(KVRStaticTest, SpeedChangesTakeEffectWithSetSpeed) {
    options.detspeed = 3;
    KVRStatic& t = Running("Speed");
    Ticks(2);
    // Changed on the running control, so the third tick still moves by one pixel, to 267.
    options.interleave = 5;
    Ticks(1);
    EXPECT_EQ(t.XPos(), 267);
    Ticks(2);
    // The count starts again, so the next step is two ticks away.
    t.SetSpeed(2);
    EXPECT_EQ(t.PixelStep(), 6);
    // Two ticks had been counted before SetSpeed. Had they been kept, this tick would already
    // move; instead the second one does, by 6, from 267 to 261.
    Ticks(1);
    EXPECT_EQ(t.XPos(), 267);
    Ticks(1);
    EXPECT_EQ(t.XPos(), 261);
}

TEST_F(KVRStaticTest, EmptyTextEntersAgainOnceAtOrBelowMinusThePixelStep) {
    struct Case {
        int interleave;
        int stepsUntilBack;
        int lowest;
    };
    // The text returns when its next position would be at or below minus the step. By 1: 268 steps
    // reach 0, and the 269th would give -1. By 6: 45 steps reach -2, and the 46th would give -8,
    // past -6.
    for (const Case c : {Case{0, 269, 0}, Case{5, 46, -2}}) {
        SCOPED_TRACE(c.interleave);
        options.interleave = c.interleave;
        KVRStatic& t = Running("");
        int steps = 0;
        int lowest = t.XPos();
        // The limit of 1000 turns a text that never comes back into a failed check instead of an
        // endless loop.
        do {
            lowest = std::min(lowest, t.XPos());
            t.PaintText();
            ++steps;
        } while (t.XPos() != 268 && steps < 1000);
        EXPECT_EQ(steps, c.stepsUntilBack);
        EXPECT_EQ(lowest, c.lowest);
        EXPECT_EQ(CountColour(t.Surface(), kTextColour, t.Surface().rect()), 0);
    }
}

TEST_F(KVRStaticTest, LongLineEntersAgainOneStepAfterItsRightEndLeft) {
    Build();
    const std::string text(MsWiderThan(299), 'm');
    KVRStatic& t = Running(text);
    ASSERT_GE(t.TextWidth(), 300);
    EXPECT_EQ(t.TextWidth(), Width(text));
    // After 268 + width steps the right end is at the left edge.
    Ticks(268 + t.TextWidth());
    EXPECT_EQ(t.XPos(), -t.TextWidth());
    Ticks(1);
    // The next position would be -width - 1, one full step beyond the text's width, so it starts
    // again at the right.
    EXPECT_EQ(t.XPos(), 268);
}

TEST_F(KVRStaticTest, WrapsGreedilyAtSpacesAndHyphens) {
    Build();
    const int half = MsWiderThan(133); // two of these do not fit on one line
    const int wide = MsWiderThan(266); // one of these alone is too wide
    const std::string a(half, 'm');
    const std::string w(wide, 'm');
    struct Case {
        const char* name;
        std::string text;
        // An entry is the index just after a line's last character, and the break character
        // belongs to the line it ends. For "ab ", the wide word and " cd" that gives 3, then 3 +
        // nw + 1, then two more.
        std::vector<int> ends; // lineStart from entry 1 up to the first -1
    };
    const int n = static_cast<int>(a.size());
    const int nw = static_cast<int>(w.size());
    const std::vector<Case> cases = {
        {"empty", "", {0}},
        {"one line", "a b-c", {5}},
        {"two words", a + " " + a, {n + 1, 2 * n + 1}},
        {"hyphen", a + "-" + a, {n + 1, 2 * n + 1}},
        {"a wide word alone", w, {nw}},
        {"a wide word first", w + " ab", {nw + 1, nw + 3}},
        {"ends in a wide word", "ab " + w, {3, 3 + nw}},
        {"a wide word between", "ab " + w + " cd", {3, 4 + nw, 6 + nw}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ticker->SetText(c.text.c_str());
        const auto& starts = ticker->LineStarts();
        std::vector<int> ends;
        for (int k = 1; starts[k] != -1; ++k)
            ends.push_back(starts[k]);
        // The first line starts at 0 even for an empty text, which counts as one line ending at 0.
        EXPECT_EQ(starts[0], 0);
        EXPECT_EQ(ends, c.ends);
        // Every line but the last ends with its break character.
        for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
            const char last = c.text[ends[k] - 1];
            EXPECT_TRUE(last == ' ' || last == '-');
        }
        if (!ends.empty()) {
            EXPECT_EQ(ends.back(), static_cast<int>(c.text.size()));
        }
    }
}

TEST_F(KVRStaticTest, VerticalBlockEntersAgainFromTheBottom) {
    options.dScroll = 'V';
    options.interleave = 5;
    Build();
    const std::string a(MsWiderThan(133), 'm');
    KVRStatic& t = Running(a + " " + a);
    // Two lines of 21 make 42. In steps of 6 the block rises from 28 to -44; the next position,
    // -50, is past -42 - 6 = -48, so it returns to 28.
    const int total = 2 * t.LineHeight();
    EXPECT_EQ(t.LineHeight(), 21);
    int lowest = t.YPos();
    // Stops one tick before the return, so that the single tick after the loop must cause it.
    while (t.YPos() - 6 > -total - 6) {
        t.PaintText();
        lowest = std::min(lowest, t.YPos());
    }
    t.PaintText();
    EXPECT_EQ(t.YPos(), 28);
    EXPECT_GT(lowest, -total - 6);
    EXPECT_EQ(t.XPos(), 268);
}

TEST_F(KVRStaticTest, ChangedDirectionScrollsFromTheCurrentPosition) {
    options.dScroll = 'V';
    KVRStatic& t = Running("Up and along");
    Ticks(3);
    options.dScroll = 'H';
    // The directions keep separate positions: three steps up give y = 25, two sideways give x =
    // 266, and y stays where it was.
    Ticks(2);
    EXPECT_EQ(t.YPos(), 25);
    EXPECT_EQ(t.XPos(), 266);
    options.dScroll = 'V';
    Ticks(1);
    EXPECT_EQ(t.YPos(), 24);
    EXPECT_EQ(t.XPos(), 266);
}

TEST_F(KVRStaticTest, WipeLeavesOnlyTheTextAtItsCurrentPlace) {
    options.interleave = 2;
    KVRStatic& t = Running("Hi there");
    Ticks(40);
    const QImage& surface = t.Surface();
    // A step draws first and moves afterwards, so the visible text is one step behind XPos. After
    // 40 steps of 3 the position is 148 and the text stands at 151.
    const int drawnAt = t.XPos() + t.PixelStep();
    const QRect textBand(drawnAt, 0, t.TextWidth(), 28);
    const int inBand = CountColour(surface, kTextColour, textBand);
    EXPECT_GT(inBand, 50);
    EXPECT_EQ(CountColour(surface, kTextColour, surface.rect()), inBand);
    // Once the text has left, nothing remains.
    while (t.XPos() != 268)
        t.PaintText();
    // The whole surface, 268 x 28 pixels, is background again once the text has started over.
    EXPECT_EQ(CountColour(surface, Background(), surface.rect()), 268 * 28);
}

TEST_F(KVRStaticTest, SwitchingOffAndOnClearsAtTheNextStep) {
    KVRStatic& t = Running("Old details");
    Ticks(30);
    ASSERT_GT(CountColour(t.Surface(), kTextColour, t.Surface().rect()), 0);
    // A new text alone does not clear what the old one left.
    t.SetText("");
    // A step with the empty text does not remove the old pixels. It takes the switch off and on to
    // make the following step clear the surface.
    Ticks(1);
    EXPECT_GT(CountColour(t.Surface(), kTextColour, t.Surface().rect()), 0);
    t.SetViewState(false);
    t.SetViewState(true);
    Ticks(1);
    EXPECT_EQ(CountColour(t.Surface(), kTextColour, t.Surface().rect()), 0);
}

class KVRStaticPaintTest : public KVRStaticTest {
protected:
    KVRStaticPaintTest() {
        parent.resize(640, 40);
        ticker = std::make_unique<KVRStatic>(&parent, options, 360, 5, 270, 30);
        ticker->SetText("Painted details");
        parent.show();
        // Lets the first paints of the new window pass before a test starts logging. The control
        // is still off, so they do not move the text.
        Flush();
    }
    // The parent is a member of this class and dies before the base class's pointer. It would
    // delete the control as its child, and the pointer would then delete it again, so the control
    // is released first.
    ~KVRStaticPaintTest() override { ticker.reset(); }

    static void Flush() {
        // Handling one event can post another, such as a paint after an update, so several rounds
        // are run.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    QWidget parent;
};

TEST_F(KVRStaticPaintTest, AStepRepaintsOnlyItsDrawingAreaAndIsNoTick) {
    ticker->SetViewState(true);
    PaintLog tickerPaints(ticker.get());
    PaintLog parentPaints(&parent);
    ticker->PaintText();
    Flush();
    ASSERT_EQ(tickerPaints.regions.size(), 1u);
    // The step asks for a repaint of the drawing area alone, without the edge. That paint must not
    // count as another tick, or the position would be 266.
    EXPECT_EQ(tickerPaints.regions[0], QRegion(ticker->DrawArea()));
    EXPECT_TRUE(parentPaints.regions.empty());
    EXPECT_EQ(ticker->XPos(), 267);
}

TEST_F(KVRStaticPaintTest, AnyOtherPaintRequestCountsAsATick) {
    ticker->SetViewState(true);
    PaintLog tickerPaints(ticker.get());
    ticker->update();
    Flush();
    EXPECT_EQ(ticker->XPos(), 267);
    // repaint() paints at once, so the position can be checked without running events. update()
    // above merely queues its paint.
    ticker->repaint();
    EXPECT_EQ(ticker->XPos(), 266);
    // The step made while painting asks for no further paint.
    Flush();
    EXPECT_EQ(tickerPaints.regions.size(), 2u);
    EXPECT_EQ(ticker->XPos(), 266);
}

TEST_F(KVRStaticPaintTest, TheWindowShowsTheTextInItsColourInsideTheDrawingArea) {
    ticker->SetViewState(true);
    for (int i = 0; i < 60; ++i)
        ticker->PaintText();
    Flush();
    const QImage shown = ticker->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(270, 30));
    EXPECT_GT(CountColour(shown, kTextColour, ticker->DrawArea()), 50);
    // Equal counts for the whole control and its drawing area mean that no text pixel lies on the
    // edge.
    EXPECT_EQ(CountColour(shown, kTextColour, shown.rect()),
              CountColour(shown, kTextColour, ticker->DrawArea()));
    // The sunken edge: dark at the top left, light at the bottom right.
    EXPECT_LT(shown.pixelColor(0, 0).lightness(), Background().lightness());
    EXPECT_GT(shown.pixelColor(269, 29).lightness(), shown.pixelColor(0, 0).lightness());
}

TEST_F(KVRStaticPaintTest, AStoppedTickerKeepsItsPictureUntilItIsRepainted) {
    ticker->SetViewState(true);
    for (int i = 0; i < 60; ++i)
        ticker->PaintText();
    Flush();
    ticker->SetViewState(false);
    // Painting a stopped ticker makes no step, so it shows its empty face.
    const QImage shown = ticker->grab().toImage();
    EXPECT_EQ(CountColour(shown, kTextColour, shown.rect()), 0);
    EXPECT_EQ(CountColour(shown, Background(), ticker->DrawArea()), 268 * 28);
    // Sixty steps were made before the stop, and grabbing the stopped control has added none.
    EXPECT_EQ(ticker->XPos(), 268 - 60);
}

} // namespace
