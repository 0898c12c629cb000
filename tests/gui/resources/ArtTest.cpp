/*
 * Checks the pictures and icons that the resource functions hand out by looking at their pixels. A
 * table pairs each loader with the size and the transparency it must give, and one test walks
 * through it. Other tests count the pixels of one colour in a whole bitmap, in single columns or
 * along diagonals, to tell what a motif shows and which way it points. The last test compares
 * icons with the plain bitmaps at device pixel ratios 1 and 2. The tests share only constants and
 * helpers without state, so they can run in any order.
 */
#include "resources/Art.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

namespace {

// The classic 16 colours, the only ones the pictures may use.
constexpr QRgb kPalette[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
// Written without an alpha byte, so they compare equal only to a pixel whose top byte has been
// masked off.
constexpr QRgb kBlue = 0x0000FF, kYellow = 0xFFFF00, kRed = 0xFF0000, kGreen = 0x00FF00,
               kBlack = 0x000000, kWhite = 0xFFFFFF;

// The loader is kept as a function so that the picture is made inside the test, under the trace
// that names it, and not while the table is being set up before main().
struct PictureCase {
    std::string name;
    std::function<QImage()> load;
    QSize size;
    bool transparentAround; // toolbar bitmaps and icons let the surface show through
};

const PictureCase kPictures[] = {
    {"previous", [] { return ToolbarBitmap(301); }, {32, 32}, true},
    {"next", [] { return ToolbarBitmap(300); }, {32, 32}, true},
    {"randomize", [] { return ToolbarBitmap(302); }, {32, 32}, true},
    {"remove", [] { return ToolbarBitmap(306); }, {32, 32}, true},
    {"step backward", [] { return ToolbarBitmap(304); }, {32, 32}, true},
    {"step forward", [] { return ToolbarBitmap(303); }, {32, 32}, true},
    {"hide mechanism", [] { return ToolbarBitmap(501); }, {32, 32}, true},
    {"view mechanism", [] { return ToolbarBitmap(500); }, {32, 32}, true},
    {"details", [] { return ToolbarBitmap(1); }, {32, 32}, true},
    {"numbered jump", [] { return JumpButtonBitmap(2); }, {31, 26}, false},
    {"group jump", [] { return JumpButtonBitmap(3); }, {31, 26}, false},
    {"about", [] { return AboutPicture(); }, {336, 226}, false},
    {"icon", [] { return ProgramIcon(); }, {32, 32}, true},
    {"small icon", [] { return ProgramIcon(16); }, {16, 16}, true},
};

// The alpha is tested first, because a fully transparent pixel whose other bytes are zero would
// otherwise count as black.
bool IsColour(QRgb pixel, QRgb colour) {
    return qAlpha(pixel) == 255 && (pixel & 0xFFFFFF) == colour;
}

// Opaque pixels of the colour in the area (the whole image when none is given).
int CountColour(const QImage& image, QRgb colour, QRect area = {}) {
    // A default QRect is null, with width and height 0, and so stands for "no area given". A
    // column one pixel wide is not null.
    if (area.isNull())
        area = image.rect();
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence the <=: an image
    // of 32 by 32 runs from 0 to 31.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsColour(image.pixel(x, y), colour))
                ++count;
    return count;
}

TEST(ArtTest, EveryPictureLoadsInItsSizeWithTheSixteenColours) {
    for (const PictureCase& picture : kPictures) {
        SCOPED_TRACE(picture.name);
        const QImage image = picture.load();
        // A null image has no corners to read further down, so the test ends here and the pictures
        // after this one are not tried.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), picture.size);
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Transparent pixels are exempt from the palette check, whatever colour bytes they
                // carry.
                if (qAlpha(pixel) == 0) {
                    ++transparent;
                    continue;
                }
                // Alpha is either 0 or 255, so a half transparent edge fails. Both checks stop at
                // the first bad pixel, where the picture of 336 by 226 could otherwise report up
                // to 75936 of them.
                ASSERT_EQ(qAlpha(pixel), 255) << x << ", " << y;
                ASSERT_TRUE(std::ranges::count(kPalette, pixel & 0xFFFFFF) == 1)
                    << QColor(pixel).name().toStdString() << " at " << x << ", " << y;
            }
        if (picture.transparentAround) {
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        } else {
            EXPECT_EQ(transparent, 0);
        }
    }
}

TEST(ArtTest, UnknownNumbersGiveNoPicture) {
    // 2 and 3 are numbers of jump buttons, not of toolbar bitmaps; in the same way 1 and 300 below
    // are toolbar numbers that the jump buttons must refuse.
    for (int number : {0, 2, 3, 22, 305, 502})
        EXPECT_TRUE(ToolbarBitmap(number).isNull()) << number;
    for (int number : {0, 1, 4, 300})
        EXPECT_TRUE(JumpButtonBitmap(number).isNull()) << number;
    // Sizes between and above the existing ones give nothing: no picture is scaled to fit the
    // request.
    for (int size : {0, 24, 48})
        EXPECT_TRUE(ProgramIcon(size).isNull()) << size;
}

TEST(ArtTest, ToolbarMotifsShowTheirColours) {
    struct Case {
        int number;
        QRgb colour;
    };
    // A tenth of the bitmap at least: the colour is what the eye sees first.
    for (const Case& c : {Case{301, kBlue}, Case{300, kBlue}, Case{302, kYellow}, Case{306, kRed},
                          Case{304, kGreen}, Case{303, kGreen}, Case{1, kWhite}, Case{500, kBlack},
                          Case{501, kBlack}})
        EXPECT_GE(CountColour(ToolbarBitmap(c.number), c.colour), 1024 / 10)
            << c.number << " " << QColor(c.colour).name().toStdString();
}

// A single blue pixel in 501 fails the test. That is what tells it from 500, since both pass the
// check for black above.
TEST(ArtTest, TheEyeAndTheOpenGlassesShowAnIrisTheClosedOnesDoNot) {
    EXPECT_GE(CountColour(ToolbarBitmap(1), kBlue), 40);
    EXPECT_GE(CountColour(ToolbarBitmap(500), kBlue), 40);
    EXPECT_EQ(CountColour(ToolbarBitmap(501), kBlue), 0);
}

// Left and right are the same column here, so CountColour looks at one pixel in each row.
QRect Column(const QImage& image, int x) {
    return QRect(x, 0, 1, image.height());
}

// The tip of an arrow is narrower than its tail: compare the colour's outermost columns.
bool PointsRight(const QImage& image, QRgb colour) {
    // If the colour is missing, both stay -1, the two counts are taken from the same column and
    // the answer is false. Equal width at both ends gives false as well.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (CountColour(image, colour, Column(image, x)) > 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    return CountColour(image, colour, Column(image, last)) <
           CountColour(image, colour, Column(image, first));
}

// Where an arrow pointing up and right is widest, across its direction: at its head.
int WidestDiagonal(const QImage& image, QRgb colour) {
    // In a 32 by 32 image x - y runs from -31 to 31, so adding 31 gives the indices 0 to 62. The
    // pixel (20, 5) is counted in entry 46. A larger image would need a larger array.
    int counts[64] = {};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsColour(image.pixel(x, y), colour))
                ++counts[x - y + 31];
    // Taking the 31 off again gives x - y of the fullest diagonal, the lowest one if several are
    // equal. Without any pixel of the colour the result is -31, which fails the test for an arrow
    // to the upper right.
    return static_cast<int>(std::max_element(std::begin(counts), std::end(counts)) - counts) - 31;
}

TEST(ArtTest, ArrowsPointTheirWay) {
    EXPECT_TRUE(PointsRight(ToolbarBitmap(300), kBlue));
    // Flipped left to right, an arrow that points left has to pass the same test as one that
    // points right.
    EXPECT_TRUE(PointsRight(ToolbarBitmap(301).mirrored(true, false), kBlue));
    EXPECT_TRUE(PointsRight(ToolbarBitmap(303), kGreen));
    EXPECT_TRUE(PointsRight(ToolbarBitmap(304).mirrored(true, false), kGreen));
    // Right of the diagonal from the top left corner lies the upper right half.
    EXPECT_GT(WidestDiagonal(ToolbarBitmap(306), kRed), 0);
}

TEST(ArtTest, IconsHoldEachBitmapDrawnAgainForTwiceThePixels) {
    struct Case {
        std::string name;
        QIcon icon;
        QImage plain;
    };
    const Case cases[] = {
        {"next", ToolbarIcon(300), ToolbarBitmap(300)},
        {"previous", ToolbarIcon(301), ToolbarBitmap(301)},
        {"randomize", ToolbarIcon(302), ToolbarBitmap(302)},
        {"step forward", ToolbarIcon(303), ToolbarBitmap(303)},
        {"step backward", ToolbarIcon(304), ToolbarBitmap(304)},
        {"remove", ToolbarIcon(306), ToolbarBitmap(306)},
        {"view mechanism", ToolbarIcon(500), ToolbarBitmap(500)},
        {"hide mechanism", ToolbarIcon(501), ToolbarBitmap(501)},
        {"details", ToolbarIcon(1), ToolbarBitmap(1)},
        {"numbered jump", JumpButtonIcon(2), JumpButtonBitmap(2)},
        {"group jump", JumpButtonIcon(3), JumpButtonBitmap(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size = c.plain.size();
        // Both sides are brought to one format, because QImage treats images of different formats
        // as unequal even when they look the same.
        const QImage plain =
            c.icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(plain, c.plain.convertToFormat(QImage::Format_ARGB32));

        // The size is given in logical pixels: at ratio 2, 32 by 32 must come out as 64 by 64 and
        // a jump button of 31 by 26 as 62 by 52.
        const QPixmap fine = c.icon.pixmap(size, 2.0);
        EXPECT_EQ(fine.size(), size * 2);
        EXPECT_EQ(fine.devicePixelRatio(), 2.0);
        // Drawn again, not the plain one's pixels doubled: that is the blocky look.
        const QImage doubled = c.plain.scaled(size * 2).convertToFormat(QImage::Format_ARGB32);
        // scaled() uses the fast transformation by default, which repeats source pixels without
        // blending, so an icon that merely enlarged its bitmap would be equal here.
        EXPECT_NE(fine.toImage().convertToFormat(QImage::Format_ARGB32), doubled);
    }
    EXPECT_TRUE(ToolbarIcon(299).isNull());
    EXPECT_TRUE(JumpButtonIcon(4).isNull());
}

} // namespace
