#pragma once
// Painting helpers shared by every painted view: slot colours and fonts as Qt
// sees them, fonts of a given pixel height, text placed by its top, and the
// date heading of the month calendar and today's notice.
#include <array>
#include <QColor>
#include <QFont>
#include <QString>

#include "settings/Appearance.h"

class QPainter;
class HolidayTable;

// Index 0 = Sunday.
extern const std::array<QString, 7> WeekdayNames;

// A colour slot as a colour; system colours come from the application's palette.
QColor SlotColor(TColor color);

// The font of a slot record, on top of base: an empty name or a size below
// one point keeps base's.
QFont SlotFont(const FontRecord &record, const QFont &base);

// font with a line height (ascent + descent) of height pixels: a positive
// font height counts the whole text cell. Text of such a font drawn with its
// top at y stays within y .. y + height.
QFont FontWithHeight(QFont font, int height);

// Draws text with the top of its text cell at (x, y).
void DrawTextTop(QPainter &canvas, int x, int y, const QString &text);

// Year and month ("2027年 1月"), with day > 0 also the day, with weekday
// 1..7 also " (日)", centred in a box of boxWidth pixels. Numbers are large
// pixels high, words small, their bottoms on one line; the canvas's font
// (family, weight), pen and background are used; the weekday is coloured as
// its day is (HoliDay on a holiday, when holidays is given).
void DrawDateHeader(QPainter &canvas, int boxWidth, int top, int year, int month, int day,
                    int weekday, int small, int large, const ColorSlotArray &colors,
                    HolidayTable *holidays);
