#pragma once
// Text in a colour the user chose, on a background the user chose, stays
// readable: where the pair is too close the text falls back to black or
// white, whichever stands out more.
#include <QColor>

// The contrast ratio of two colours as the Web Content Accessibility
// Guidelines define it, from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// Below this ratio a text colour gives way.
inline constexpr double kLeastTextContrast = 3.0;

// text itself when its contrast with background is at least
// kLeastTextContrast; otherwise black or white, the one of higher contrast.
QColor ReadableOn(const QColor &text, const QColor &background);
