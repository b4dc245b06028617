#include "model/WeekLayout.h"

#include <algorithm>

WeekLayout WeekFontHeights(int panelClientHeight)
{
    WeekLayout layout;
    layout.WeekRowHeight = std::max(panelClientHeight, 0) / 7;
    layout.WeekDateFontHeight = std::min(layout.WeekRowHeight * 2 / 5, 22);
    layout.WeekMarkFontHeight = layout.WeekRowHeight >= 64 ? 16 : layout.WeekRowHeight / 4;
    return layout;
}

WeekLayout ComputeWeekLayout(int panelClientHeight, const TextWidthAtHeight &markWidth,
                             const TextWidthAtHeight &dateWidth)
{
    WeekLayout layout = WeekFontHeights(panelClientHeight);
    layout.WeekMarkWidth = markWidth(QStringLiteral("●"), layout.WeekMarkFontHeight);
    layout.WeekDateWidth = dateWidth(QStringLiteral("30 土"), layout.WeekDateFontHeight)
                           + std::max(layout.WeekDateFontHeight / 2, 4);
    return layout;
}

int WeekRowAt(const WeekLayout &layout, int paintBoxWidth, int x, int y)
{
    for (int row = 0; row < 7; ++row) {
        const PixelRect rect{0, row * layout.WeekRowHeight, paintBoxWidth,
                             (row + 1) * layout.WeekRowHeight};
        if (rect.contains(x, y))
            return row;
    }
    return -1;
}

PixelRect WeekEditorRect(const WeekLayout &layout, int row, int panelWidth)
{
    return {0, row * layout.WeekRowHeight, panelWidth, (row + 1) * layout.WeekRowHeight};
}

WeekButtonGeometry WeekButtonAt(const WeekLayout &layout, int row, bool selected, int paintBoxWidth,
                                int weekdayNameWidth, int holidaySampleWidth)
{
    const int rowHeight = layout.WeekRowHeight;
    const int dateHeight = layout.WeekDateFontHeight;
    const int markHeight = layout.WeekMarkFontHeight;
    const int shift = selected ? 2 : 0;

    WeekButtonGeometry g;
    g.row = {0, row * rowHeight, paintBoxWidth, (row + 1) * rowHeight};
    // Other days sit back from the selected one: inset face, no raised edge.
    g.button = selected ? g.row
                        : PixelRect{g.row.left + 5, g.row.top + 1, g.row.right - 1,
                                    g.row.bottom - 1};

    g.dateRight = g.button.left + layout.WeekDateWidth + shift;
    g.dateTop = g.row.top + 2 + shift;
    g.weekdayFontHeight = dateHeight * 4 / 5;
    g.weekdayTop = g.dateTop + dateHeight / 5;
    g.dayNumberRight = g.dateRight - weekdayNameWidth - dateHeight / 2;

    g.markStep = layout.WeekMarkWidth + 2;
    g.markTop = g.dateTop + dateHeight + markHeight / 2;

    // Four fifths of the row, but no wider than the room beside the date:
    // a tall row in a narrow column still gets a moon, only smaller.
    g.moonSize = std::min(rowHeight * 4 / 5, paintBoxWidth - layout.WeekDateWidth * 5 / 4 - 1);
    g.moonShown = g.moonSize >= kSmallestMoon;
    if (!g.moonShown)
        g.moonSize = 0;
    g.moonLeft = g.button.right - g.moonSize - 4;
    g.moonTop = g.button.top + (rowHeight - g.moonSize) / 2;

    const int room = g.button.right - (g.dateRight - g.button.left)
                     - (g.moonShown ? g.moonSize + 4 : 0);
    const bool besideFits = g.moonShown ? holidaySampleWidth < room + g.moonSize / 2
                                        : holidaySampleWidth < room;
    if (besideFits) {
        g.holidayPlace = WeekButtonGeometry::HolidayPlace::Beside;
        g.holidayLeft = g.dateRight + 4;
        g.holidayTop = g.dateTop + dateHeight - markHeight;
    } else {
        const int margin = selected ? 4 : 2;
        const int below = margin + dateHeight + markHeight / 2 + markHeight + markHeight / 3;
        if (margin + markHeight < rowHeight - below) {
            g.holidayPlace = WeekButtonGeometry::HolidayPlace::Below;
            g.holidayLeft = g.button.left + markHeight;
            g.holidayTop = g.row.top + below;
        }
    }
    return g;
}

PixelRect WeekMarkInvalidRect(const WeekLayout &layout, int row, bool selected, int kind)
{
    const int step = layout.WeekMarkWidth + 2;
    const int left = kind * step + step / 2 + (selected ? 0 : 4);
    const int top = row * layout.WeekRowHeight + (selected ? 4 : 2) + layout.WeekDateFontHeight
                    + layout.WeekMarkFontHeight / 2;
    return {left, top, left + step + 2, top + layout.WeekMarkFontHeight + 2};
}
