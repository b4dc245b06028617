#include <gtest/gtest.h>

#include <QString>

#include "model/WeekLayout.h"

using Place = WeekButtonGeometry::HolidayPlace;

namespace {

TEST(WeekLayoutTest, FontHeightsFollowTheRowHeightWithTheirCaps)
{
    // Row = height div 7; date font = row * 2 div 5 capped at 22; mark font =
    // row div 4, or 16 from row 64 up. Row 70 is the worked example (22, 16).
    struct Row { int panelHeight; int row; int dateFont; int markFont; };
    const Row rows[] = {
        {490, 70, 22, 16},
        {496, 70, 22, 16}, // leftover pixels below the seventh row
        {448, 64, 22, 16},
        {441, 63, 22, 15},
        {385, 55, 22, 13},
        {378, 54, 21, 13},
        {133, 19, 7, 4},
        {700, 100, 22, 16},
        {6, 0, 0, 0},
        {0, 0, 0, 0},
        {-5, 0, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.panelHeight);
        const WeekLayout layout = WeekFontHeights(r.panelHeight);
        EXPECT_EQ(layout.WeekRowHeight, r.row);
        EXPECT_EQ(layout.WeekDateFontHeight, r.dateFont);
        EXPECT_EQ(layout.WeekMarkFontHeight, r.markFont);
    }
}

TEST(WeekLayoutTest, WidthsAreMeasuredAtTheHeightsJustComputed)
{
    QString markText, dateText;
    int markHeight = -1, dateHeight = -1;
    const TextWidthAtHeight markWidth = [&](const QString &text, int height) {
        markText = text;
        markHeight = height;
        return height - 2;
    };
    const TextWidthAtHeight dateWidth = [&](const QString &text, int height) {
        dateText = text;
        dateHeight = height;
        return height * 2;
    };

    // Date width = measured + date font div 2, but at least 4.
    struct Row { int panelHeight; int markWidth; int dateWidth; };
    const Row rows[] = {
        {490, 14, 44 + 11}, // fonts 22 / 16
        {98, 1, 10 + 4},    // row 14: fonts 5 / 3; 5 div 2 = 2 is raised to 4
        {140, 3, 16 + 4},   // row 20: fonts 8 / 5; 8 div 2 = 4
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.panelHeight);
        const WeekLayout layout = ComputeWeekLayout(r.panelHeight, markWidth, dateWidth);
        EXPECT_EQ(layout.WeekMarkWidth, r.markWidth);
        EXPECT_EQ(layout.WeekDateWidth, r.dateWidth);
        EXPECT_EQ(markText, QStringLiteral("●"));
        EXPECT_EQ(markHeight, layout.WeekMarkFontHeight);
        EXPECT_EQ(dateText, QStringLiteral("30 土"));
        EXPECT_EQ(dateHeight, layout.WeekDateFontHeight);
    }
}

WeekLayout Layout(int row, int dateFont, int markFont, int markWidth, int dateWidth)
{
    return {row, dateFont, markFont, markWidth, dateWidth};
}

TEST(WeekLayoutTest, ClickFindsTheRowUnderThePoint)
{
    // Row rectangles (0, i*R, width, (i+1)*R), right and bottom excluded.
    const WeekLayout layout = Layout(70, 22, 16, 14, 60);
    struct Row { int x; int y; int row; };
    const Row rows[] = {
        {0, 0, 0}, {119, 69, 0}, {0, 70, 1}, {60, 489, 6},
        {60, 490, -1}, // leftover strip below the seven rows
        {120, 10, -1}, {-1, 10, -1}, {10, -1, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        EXPECT_EQ(WeekRowAt(layout, 120, r.x, r.y), r.row);
    }
    EXPECT_EQ(WeekRowAt(Layout(0, 0, 0, 0, 0), 120, 0, 0), -1);
}

TEST(WeekLayoutTest, EditorsStackOneRowEach)
{
    const WeekLayout layout = Layout(70, 22, 16, 14, 60);
    EXPECT_EQ(WeekEditorRect(layout, 0, 300), (PixelRect{0, 0, 300, 70}));
    EXPECT_EQ(WeekEditorRect(layout, 3, 300), (PixelRect{0, 210, 300, 280}));
}

TEST(WeekLayoutTest, OnlyTheSelectedRowIsShifted)
{
    const WeekLayout layout = Layout(70, 22, 16, 14, 60);
    const WeekButtonGeometry above = WeekButtonAt(layout, 1, false, 200, 18, 50);
    const WeekButtonGeometry below = WeekButtonAt(layout, 3, false, 200, 18, 50);
    const WeekButtonGeometry selected = WeekButtonAt(layout, 2, true, 200, 18, 50);

    // Unselected: inset face (left + 5, top + 1, right - 1, bottom - 1).
    EXPECT_EQ(above.button, (PixelRect{5, 71, 199, 139}));
    EXPECT_EQ(selected.button, (PixelRect{0, 140, 200, 210}));
    // X = face left + WeekDateWidth (+ 2 selected), Y = row top + 2 (+ 2 selected).
    EXPECT_EQ(above.dateRight, 65);
    EXPECT_EQ(below.dateRight, above.dateRight);
    EXPECT_EQ(below.dateTop - above.dateTop, 2 * 70);
    EXPECT_EQ(above.dateTop, 72);
    EXPECT_EQ(selected.dateRight, 62);
    EXPECT_EQ(selected.dateTop, 144);
    // Weekday name at 4/5 height, its top lowered by a fifth; the number
    // left of it by half a font height.
    EXPECT_EQ(above.weekdayFontHeight, 17);
    EXPECT_EQ(above.weekdayTop, 72 + 4);
    EXPECT_EQ(above.dayNumberRight, 65 - 18 - 11);
    // Marks: step 16, k * 16 + 8 from the face's left; below the date.
    EXPECT_EQ(above.markLeft(0), 13);
    EXPECT_EQ(above.markLeft(2), 5 + 32 + 8);
    EXPECT_EQ(selected.markLeft(1), 24);
    EXPECT_EQ(above.markTop, 72 + 22 + 8);
}

TEST(WeekLayoutTest, MoonIsSizedByTheSmallerOfRowAndRoomBesideTheDate)
{
    // T = 70 * 4 div 5 = 56, but below width - 60 * 5 div 4 (= width - 75);
    // drawn from 12 pixels up.
    const WeekLayout layout = Layout(70, 22, 16, 14, 60);
    struct Row {
        int width;
        int moonSize; // 0: not drawn
    };
    const Row rows[] = {
        {200, 56}, {132, 56}, {131, 55}, {100, 24}, {88, 12}, {87, 0}, {60, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.width);
        const WeekButtonGeometry g = WeekButtonAt(layout, 0, false, r.width, 18, 50);
        EXPECT_EQ(g.moonShown, r.moonSize > 0);
        EXPECT_EQ(g.moonSize, r.moonSize);
        if (g.moonShown) {
            EXPECT_EQ(g.moonLeft, r.width - 1 - r.moonSize - 4);
            EXPECT_EQ(g.moonTop, 1 + (70 - r.moonSize) / 2);
            // Clear of the date.
            EXPECT_GT(g.moonLeft, g.dateRight);
        }
    }
    // A tall row in the narrow column of a maximised window still has its
    // moon, as high as the column allows.
    const WeekLayout tall = Layout(150, 22, 16, 14, 60);
    const WeekButtonGeometry narrow = WeekButtonAt(tall, 0, true, 120, 18, 50);
    EXPECT_TRUE(narrow.moonShown);
    EXPECT_EQ(narrow.moonSize, 120 - 75 - 1);
}

TEST(WeekLayoutTest, HolidayNameGoesBesideBelowOrNowhere)
{
    // Worked by hand from the placement rule; H is the sample width.
    // R = 100: T = 80, date width 60, fonts 22 / 16.
    //  width 200, unselected: room = 199 - 60 - 84 = 55; beside when H < 55 + 40.
    //  width 200, selected:   room = 200 - 62 - 84 = 54; beside when H < 54 + 40.
    //  width 130: a moon of 130 - 75 - 1 = 54; room = 129 - 60 - 58 = 11; beside when H < 11 + 27.
    //  Below at V = margin + 22 + 8 + 16 + 5 when margin + 16 < R - V.
    // R = 70 leaves no room below (2 + 16 < 70 - 53 fails).
    struct Row {
        int rowHeight; bool selected; int width; int sample;
        Place place; int left; int top; // top relative to the row
    };
    const Row rows[] = {
        {100, false, 200, 94, Place::Beside, 69, 2 + 22 - 16},
        {100, false, 200, 95, Place::Below, 5 + 16, 53},
        {100, true, 200, 93, Place::Beside, 66, 4 + 22 - 16},
        {100, true, 200, 94, Place::Below, 16, 55},
        {100, false, 130, 37, Place::Beside, 69, 8},
        {100, false, 130, 38, Place::Below, 21, 53},
        {70, false, 200, 200, Place::None, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.rowHeight << (r.selected ? " selected " : " ")
                                        << r.width << " H=" << r.sample);
        const WeekLayout layout = Layout(r.rowHeight, 22, 16, 14, 60);
        const WeekButtonGeometry g = WeekButtonAt(layout, 1, r.selected, r.width, 18, r.sample);
        EXPECT_EQ(g.holidayPlace, r.place);
        if (r.place != Place::None) {
            EXPECT_EQ(g.holidayLeft, r.left);
            EXPECT_EQ(g.holidayTop - g.row.top, r.top);
        }
    }
}

TEST(WeekLayoutTest, TypingInvalidatesWhereTheMarkIsPainted)
{
    // Row 2, kind 1, unselected, worked by hand: x = 16 + 8 + 4, width 18;
    // y = 140 + 2 + 22 + 8, height 18.
    const WeekLayout layout = Layout(70, 22, 16, 14, 60);
    EXPECT_EQ(WeekMarkInvalidRect(layout, 2, false, 1), (PixelRect{28, 172, 46, 190}));

    // Every mark, in every row state, lies inside the rectangle repainted for it.
    for (int row = 0; row < 7; ++row)
        for (bool selected : {false, true})
            for (int kind = 0; kind < 3; ++kind) {
                SCOPED_TRACE(testing::Message() << row << selected << kind);
                const WeekButtonGeometry g = WeekButtonAt(layout, row, selected, 200, 18, 50);
                const PixelRect dirty = WeekMarkInvalidRect(layout, row, selected, kind);
                EXPECT_LE(dirty.left, g.markLeft(kind));
                EXPECT_GE(dirty.right, g.markLeft(kind) + layout.WeekMarkWidth);
                EXPECT_LE(dirty.top, g.markTop);
                EXPECT_GE(dirty.bottom, g.markTop + layout.WeekMarkFontHeight);
            }
}

} // namespace
