#pragma once

#include <QColor>

// Contrast of two colours as the web's accessibility guidelines measure it: from 1
// (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// Text needs this much contrast with what it is drawn on to be read easily.
inline constexpr double kReadableContrast = 4.5;

// `wanted` when it reads on `background`; otherwise `wanted` mixed towards `text` (the
// scheme's own text colour for that background) just as far as it takes to read, so
// that a chosen colour keeps as much of its hue as the scheme allows.
QColor ReadableColour(const QColor& wanted, const QColor& background, const QColor& text);
