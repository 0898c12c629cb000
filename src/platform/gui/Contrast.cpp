/*
 * Measures the contrast of two colours by their luminance, and moves a colour that does not read
 * towards the text colour until it does.
 */
#include "platform/gui/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel) {
    // Undoes the sRGB encoding of a channel from 0 to 1, since the luminance weights apply to
    // linear light.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double share) {
    const auto channel = [share](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double first = Luminance(a);
    const double second = Luminance(b);
    // The lighter colour goes on top, so the argument order does not matter: black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor ReadableColour(const QColor& wanted, const QColor& background, const QColor& text) {
    constexpr int kSteps = 16;
    for (int step = 0; step <= kSteps; ++step) {
        // Step 0 tries `wanted` unmixed and step 16 `text` itself; the first mix to pass is
        // returned.
        const QColor mixed = Mix(wanted.toRgb(), text.toRgb(), double(step) / kSteps);
        if (ContrastRatio(mixed, background) >= kReadableContrast)
            return mixed;
    }
    // A scheme whose own text does not read: black or white, whichever reads better.
    const QColor black(Qt::black), white(Qt::white);
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}
