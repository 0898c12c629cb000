#include "platform/gui/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

struct Request {
    const char* face;
    int height, width, weight;
};

// Every font the program asks for: the page's labels, the name line's four sizes, the
// check list, the ticker and the dialogs.
constexpr Request kRequests[] = {
    {"kvrfont", 16, 6, 400},    {"kvrfont", 25, 10, 700},      {"kvrfont", 22, 9, 700},
    {"kvrfont", 19, 8, 700},    {"kvrfont", 16, 7, 700},       {"kvrfont", 15, 6, 400},
    {"staticfont", 20, 8, 700}, {"MS Sans Serif", 13, 6, 400},
};

// The fit measured on faces loaded at each size, as the fonts were made before they were
// fitted from one measurement of the family: the reference the fitted fonts must match.
QFont MeasuredFit(const QString& family, const Request& request) {
    QFont font(family);
    font.setWeight(static_cast<QFont::Weight>(request.weight));
    font.setPixelSize(request.height);
    const int cell = QFontMetrics(font).height();
    font.setPixelSize(
        std::max(1, static_cast<int>(std::lround(request.height * request.height / double(cell)))));
    const double average = QFontMetricsF(font).horizontalAdvance(kLetters) / kLetters.size();
    font.setStretch(static_cast<int>(std::lround(100.0 * request.width / average)));
    return font;
}

TEST(FontsTest, FacesThatAreNotInstalledTakeTheDesktopsFamily) {
    const QString desktop = QFontInfo(QGuiApplication::font()).family();
    for (const Request& request : kRequests) {
        ASSERT_FALSE(QFontDatabase::families().contains(QString::fromLatin1(request.face)));
        EXPECT_EQ(MakeFont(request.face, request.height, request.width, request.weight).family(),
                  desktop)
            << request.face;
    }
    // An installed face is taken as it is.
    EXPECT_EQ(MakeFont("DejaVu Serif", 16, 6, 400).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(QFontInfo(MakeFont("DejaVu Serif", 16, 6, 400)).family(),
              QStringLiteral("DejaVu Serif"));
}

TEST(FontsTest, EveryFontIsFittedAsMeasuringItAtItsOwnSizeWouldFitIt) {
    for (const Request& request : kRequests) {
        SCOPED_TRACE(request.face + std::to_string(request.height));
        const QFont font = MakeFont(request.face, request.height, request.width, request.weight);
        const QFont measured = MeasuredFit(font.family(), request);
        EXPECT_EQ(font.pixelSize(), measured.pixelSize());
        EXPECT_NEAR(font.stretch(), measured.stretch(), 1);
        EXPECT_EQ(QFontInfo(font).bold(), request.weight >= 700);
        // The cell and the letters come out as asked, to the pixel.
        EXPECT_NEAR(QFontMetrics(font).height(), request.height, 1);
        EXPECT_NEAR(QFontMetricsF(font).horizontalAdvance(kLetters) / kLetters.size(),
                    request.width, 0.5);
    }
}

} // namespace
