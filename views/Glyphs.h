#pragma once
// The text glyphs of the navigation buttons. They are pictures rather than
// button texts so that they take the window's colours; they are made again
// whenever the background, the text colour or the base font changes.
#include <array>
#include <QColor>
#include <QImage>
#include <QString>

class QAbstractButton;
class QFont;
class QWidget;

// (text width + 4) × (text height + 4) pixels of the font (scaled by
// devicePixelRatio, which the image carries): filled with background, the
// text drawn at (2, 2) in textColor, then every pixel still of the background
// colour made transparent.
QImage MakeTextGlyphImage(const QFont &font, const QString &text, const QColor &background,
                          const QColor &textColor, qreal devicePixelRatio = 1.0);

// Gives the button the glyph of text, in the button's own font, as its icon;
// the icon makes its picture at the pixel ratio it is painted at.
void MakeTextGlyph(QAbstractButton *button, const QString &text, const QColor &background,
                   const QColor &textColor);

struct NavGlyph {
    const char *button; // object name
    const char16_t *text;
};
// HelpButton, the five buttons under the calendar and the three under the
// week view, in the order they are made.
extern const std::array<NavGlyph, 9> NavGlyphs;

// MakeTextGlyph for each of NavGlyphs found by object name among window's
// children; returns how many were found.
int MakeNavGlyphs(QWidget *window, const QColor &background, const QColor &textColor);
