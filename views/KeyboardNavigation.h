#pragma once
// What the keyboard's focus looks like on the painted views.
#include <QColor>
#include <QRect>

class QPainter;

// The frame of the focused item of a painted box: two pixels of the
// platform's selection colour just inside rect, a pixel of its text colour
// inside that, so that it shows on any background.
void DrawFocusFrame(QPainter &canvas, const QRect &rect);
QColor FocusFrameColor();
