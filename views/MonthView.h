#pragma once
// The month calendar on the left of the main window: the heading with the
// weekday strip and the grid of 6 × 7 day cells. Everything here paints from
// the prepared day model; nothing changes it.
#include <array>
#include <vector>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "model/DayRecord.h"
#include "model/WeekLayout.h"
#include "settings/Appearance.h"

class DayModel;

class QPainter;

// Cell sizes of the grid, from the paint box's client size. Cell n is in row
// n div 7 and column n mod 7.
// The day number, the marks and the moon are sized by the cell's width
// (Unit = CellWidth) as long as the moon fits below them; in a cell too low
// for that (wider than tall, a maximised or 200 % window on a small screen)
// they are sized by the largest Unit that still leaves room for a moon of
// at least kSmallestMoon pixels, so that the smaller side decides.
struct MonthGridGeometry {
    int CellWidth = 0;
    int CellHeight = 0;
    int Unit = 0;        // the width the cell's contents are sized by
    int CellHalf = 0;    // day-number height: Unit div 2
    int CellQuarter = 0; // mark height: Unit div 4

    static MonthGridGeometry FromClient(int width, int height);
    static MonthGridGeometry FromCells(int cellWidth, int cellHeight);

    // The cell's full rectangle; painting shrinks it by a pixel on each side.
    QRect CellRect(int n) const;
    // The first cell whose rectangle holds (x, y), left and top edges inside,
    // right and bottom outside; -1 for none.
    int CellAt(int x, int y) const;

    // Offsets from the cell's top.
    int DayNumberTop() const { return 4; }
    int MarkTop() const { return (CellHalf * 4) / 3; }
    int MoonTop() const { return MarkTop() + (CellQuarter * 4) / 3; }
    int MoonSize() const { return Unit * 3 / 4; }
    // The moon is drawn only below the number and the marks, and not as a dot.
    bool MoonFits() const
    {
        return MoonSize() >= kSmallestMoon
               && MoonSize() < CellHeight - ((CellHalf + CellQuarter) * 4) / 3;
    }
    // Offset from the cell's left (centred); the selected cell's moon sits a
    // pixel to the right.
    int MoonLeft(bool selected) const
    {
        return (Unit == CellWidth ? CellWidth / 8 : (CellWidth - MoonSize()) / 2)
               + (selected ? 1 : 0);
    }

    // Heading font heights: words and numbers of the year and month.
    int HeaderSmall() const { return CellWidth / 2; }
    int HeaderLarge() const { return CellWidth * 2 / 3; }
    // Height of the weekday strip's font.
    int WeekdayHeight() const { return CellWidth / 2; }
};

// HeaderPaintBox is a quarter as high as it is wide.
inline int HeaderHeightFor(int width)
{
    return width / 4;
}

// What the heading shows.
struct MonthHeaderInput {
    int selYear = 0;
    int selMonth = 0;
    int weekStart = 0; // 0 = Sunday
    ColorSlotArray colors{};
    QFont baseFont;
    QFont dateFont;
};
void PaintMonthHeader(QPainter &canvas, int width, int height, const MonthGridGeometry &geometry,
                      const MonthHeaderInput &input);

// What the grid shows.
struct MonthGridInput {
    const std::array<calinf_rec, kMonthCellCount> *monthCells = nullptr;
    // The selected week row takes its note texts from the week cells, which
    // follow the editors at once.
    const std::array<calinf_rec, kWeekCellCount> *weekCells = nullptr;
    int weekRow = -1;
    int selYear = 0, selMonth = 0, selDay = 0;
    int todayYear = 0, todayMonth = 0, todayDay = 0;
    ColorSlotArray colors{};
    QFont dateFont;
    QFont markFont;
    // The mark texts of kinds 0..2 and of the other calendars; at most two
    // characters are drawn.
    std::array<QString, 4> marks;
    // The mark colour of each other calendar (by its index in their list).
    std::vector<QColor> otherColors;
};
// The model's part of the input: cells, week row, selected and today's date.
MonthGridInput MonthGridInputOf(const DayModel &model);
// Background of cell: TodayBtn, SelectBtn, NormalBtn or BlankBtn slot index.
int CellBackgroundSlot(const MonthGridInput &input, const calinf_rec &cell);
void PaintMonthGrid(QPainter &canvas, int width, int height, const MonthGridGeometry &geometry,
                    const MonthGridInput &input);
