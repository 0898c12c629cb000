#include "platform/gui/Fonts.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

QFont MakeFont(const char* face, int height, int width, int weight) {
    QFont font(QString::fromLatin1(face));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setPixelSize(height);
    // The height asked for is the whole cell, ascent and descent together.
    const int cell = QFontMetrics(font).height();
    if (cell > 0)
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(height * height / double(cell)))));
    // A face's average width is that of its letters, as dialog units count it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double average = QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
    if (width > 0 && average > 0)
        font.setStretch(
            std::clamp(static_cast<int>(std::lround(100.0 * width / average)), 1, 4000));
    return font;
}
