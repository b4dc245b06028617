/*
 * Reduces colours to luminances, whose ratio decides whether a text colour is kept or replaced.
 */
#include "views/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double Luminance(const QColor &color)
{
    // Undoes the sRGB gamma, as the weights below apply to linear light.
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
           + 0.0722 * channel(color.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // Argument order doesn't matter; white and black give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor &text, const QColor &background)
{
    if (ContrastRatio(text, background) >= kLeastTextContrast)
        return text;
    const QColor black(Qt::black), white(Qt::white);
    // The better one reaches at least √21, about 4.58, so it clears kLeastTextContrast.
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}
