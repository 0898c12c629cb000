#include "platform/gui/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace {

// A family's measures for each pixel of its size.
struct Proportions {
    double ascent = 0;
    double descent = 0;
    // A face's average width is that of its letters, as dialog units count it.
    double letterWidth = 0;
};

// The faces asked for are the program's own names, installed nowhere. Asking Qt for one of
// them walks fontconfig's substitution rules and measures a fallback face, every time; so
// the family that stands in is found once a face: the one the desktop's text is set in.
QString StandIn(const char* face) {
    static std::map<std::string, QString, std::less<>> families;
    if (const auto found = families.find(face); found != families.end())
        return found->second;
    const QString name = QString::fromLatin1(face);
    const QString family = QFontDatabase::families().contains(name, Qt::CaseInsensitive)
                               ? name
                               : QFontInfo(QGuiApplication::font()).family();
    families.emplace(face, family);
    return family;
}

// Measured once a family and weight, at the size of the desktop's text: a face's measures
// grow with its size, so every font of the family is fitted from these without loading a
// face of each size to measure it.
const Proportions& ProportionsOf(const QString& family, int weight) {
    static std::map<std::pair<QString, int>, Proportions> measured;
    const auto key = std::pair(family, weight);
    if (const auto found = measured.find(key); found != measured.end())
        return found->second;
    QFont reference = QGuiApplication::font();
    reference.setFamilies({family});
    reference.setWeight(static_cast<QFont::Weight>(weight));
    const QFontMetricsF metrics(reference);
    const double size = QFontInfo(reference).pixelSize();
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    Proportions proportions;
    if (size > 0)
        proportions = {metrics.ascent() / size, metrics.descent() / size,
                       metrics.horizontalAdvance(letters) / letters.size() / size};
    return measured.emplace(key, proportions).first->second;
}

} // namespace

QFont MakeFont(const char* face, int height, int width, int weight) {
    QFont font(StandIn(face));
    font.setWeight(static_cast<QFont::Weight>(weight));
    const Proportions& proportions = ProportionsOf(font.family(), weight);
    // The height asked for is the whole cell, ascent and descent together, each in whole
    // pixels as the metrics round them.
    const int cell = static_cast<int>(std::lround(height * proportions.ascent)) +
                     static_cast<int>(std::lround(height * proportions.descent));
    font.setPixelSize(
        cell > 0 ? std::max(1, static_cast<int>(std::lround(height * height / double(cell))))
                 : height);
    const double average = font.pixelSize() * proportions.letterWidth;
    if (width > 0 && average > 0)
        font.setStretch(
            std::clamp(static_cast<int>(std::lround(100.0 * width / average)), 1, 4000));
    return font;
}
