#pragma once
// Geometry of the week view: the layout values recomputed when WekMemPanel
// changes size, and where a day button's parts go, so that painting, hit
// testing and the invalidated mark rectangles share one set of numbers.
// All values are pixels; font heights are cell heights.
#include <functional>
#include <QString>

// Width in pixels of a text in one font slot at the given pixel height.
using TextWidthAtHeight = std::function<int(const QString &text, int fontHeight)>;

// The smallest moon picture drawn, in pixels; a smaller one would be a dot.
inline constexpr int kSmallestMoon = 12;

struct WeekLayout {
    int WeekRowHeight = 0;      // client height of WekPanel div 7
    int WeekDateFontHeight = 0; // WeekRowHeight * 2 div 5, but 22 from 22 up
    int WeekMarkFontHeight = 0; // WeekRowHeight div 4, but 16 when WeekRowHeight >= 64
    int WeekMarkWidth = 0;      // width of "●" in MarkFont at WeekMarkFontHeight
    // Width of "30 土" in DateFont at WeekDateFontHeight, plus
    // WeekDateFontHeight div 2 but at least 4.
    int WeekDateWidth = 0;
    friend bool operator==(const WeekLayout &, const WeekLayout &) = default;
};

// The three heights alone; the widths are left 0. Heights are 0 for a
// panel lower than 7 pixels, where nothing can be drawn.
WeekLayout WeekFontHeights(int panelClientHeight);
// WekMemPanelResize: the heights, then the widths measured with markWidth
// (MarkFont) and dateWidth (DateFont) at the heights just found.
WeekLayout ComputeWeekLayout(int panelClientHeight, const TextWidthAtHeight &markWidth,
                             const TextWidthAtHeight &dateWidth);

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    int bottom = 0; // exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};

// Row 0..6 of the day buttons that holds the point, or -1 (below the seven
// rows, outside the width, or a zero row height).
int WeekRowAt(const WeekLayout &layout, int paintBoxWidth, int x, int y);
// The rectangle of editor i while not zoomed: top i * WeekRowHeight, one row high.
PixelRect WeekEditorRect(const WeekLayout &layout, int row, int panelWidth);

// Where the parts of one day button go.
struct WeekButtonGeometry {
    PixelRect row;     // the full row, filled with BackGr (or the button colour when selected)
    PixelRect button;  // the button face; the rest of the drawing is relative to it
    int dateRight = 0; // X: right edge of the weekday name
    int dateTop = 0;   // Y: top of the day number
    int weekdayFontHeight = 0; // four fifths of WeekDateFontHeight
    int weekdayTop = 0;        // Y + WeekDateFontHeight div 5
    int dayNumberRight = 0;    // X - weekday name width - WeekDateFontHeight div 2
    int markStep = 0;          // S = WeekMarkWidth + 2
    int markTop = 0;           // Y + WeekDateFontHeight + WeekMarkFontHeight div 2
    // T = WeekRowHeight * 4 div 5, or less where the room beside the date
    // (paint box width - WeekDateWidth * 5 div 4) is narrower; 0 when not shown.
    int moonSize = 0;
    bool moonShown = false;    // T >= kSmallestMoon
    int moonLeft = 0;          // button right - T - 4
    int moonTop = 0;           // button top + (WeekRowHeight - T) div 2
    enum class HolidayPlace { Beside, Below, None } holidayPlace = HolidayPlace::None;
    int holidayLeft = 0;
    int holidayTop = 0;
    // Left edge of mark k (0..2): button left + k * S + S div 2.
    int markLeft(int kind) const { return button.left + kind * markStep + markStep / 2; }
};

// selected: the row is the selected day's (raised, shifted 2 pixels right and
// down). weekdayNameWidth: width of the row's weekday name in DateFont at
// weekdayFontHeight. holidaySampleWidth: H, the width of "勤労感謝の日" in
// DateFont at WeekMarkFontHeight; the holiday place is computed whether or
// not the day is a holiday.
WeekButtonGeometry WeekButtonAt(const WeekLayout &layout, int row, bool selected, int paintBoxWidth,
                                int weekdayNameWidth, int holidaySampleWidth);

// The rectangle WekMemoChange invalidates so that mark kind (0..2) of row
// appears or goes while the user types.
PixelRect WeekMarkInvalidRect(const WeekLayout &layout, int row, bool selected, int kind);
