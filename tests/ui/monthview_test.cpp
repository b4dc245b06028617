// The month calendar: its geometry, the grid and heading painted offscreen,
// and the real window's clicks on the grid.
#include <algorithm>

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>

#include "UiTestUtil.h"
#include "calendar/DateUtil.h"
#include "calendar/Holiday.h"
#include "model/DayModel.h"
#include "views/Contrast.h"
#include "views/MonthView.h"
#include "views/PaintBox.h"
#include "views/Painting.h"

namespace {

// ---- Geometry ---------------------------------------------------------------

struct GeometryCase {
    int width, height;       // client size of the grid
    int cellWidth, cellHeight, half, quarter;
    int headerLarge, headerSmall, moonSize;
    bool moonFits;
};

// Expected values worked out by hand from the sizing rules: a 35 pixel cell
// gives a heading of 23 / 17, day numbers 17, marks 8 and a 26 pixel moon,
// which needs more than 26 + (17 + 8) * 4 / 3 = 59 pixels of cell height.
// A lower cell sizes number, marks and moon by the largest width U whose
// moon U * 3 / 4 still fits: 35 x 40 by U = 23 (17 < 40 - (11 + 5) * 4 / 3
// = 19; U = 24 gives 18, not below 16), 130 x 150 by U = 86 (64 < 65).
// A cell where not even a 12 pixel moon fits keeps its width's sizes.
const GeometryCase kGeometryCases[] = {
    {245, 240, 35, 40, 11, 5, 23, 17, 17, true},
    {245, 360, 35, 60, 17, 8, 23, 17, 26, true},
    {245, 354, 35, 59, 17, 8, 23, 17, 25, true},
    {910, 900, 130, 150, 43, 21, 86, 65, 64, true},
    {910, 1380, 130, 230, 65, 32, 86, 65, 97, true},
    // Wider than tall: 500 / 7 = 71 by 50 (U = 29: 21 < 50 - (14 + 7) * 4 / 3 = 22).
    {500, 300, 71, 50, 14, 7, 47, 35, 21, true},
    {112, 120, 16, 20, 8, 4, 10, 8, 12, false},
    {6, 5, 0, 0, 0, 0, 0, 0, 0, false},
};

TEST(MonthGridGeometryTest, SizesFromClientSize)
{
    for (const GeometryCase &c : kGeometryCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const MonthGridGeometry g = MonthGridGeometry::FromClient(c.width, c.height);
        EXPECT_EQ(g.CellWidth, c.cellWidth);
        EXPECT_EQ(g.CellHeight, c.cellHeight);
        EXPECT_EQ(g.CellHalf, c.half);
        EXPECT_EQ(g.CellQuarter, c.quarter);
        EXPECT_EQ(g.HeaderLarge(), c.headerLarge);
        EXPECT_EQ(g.HeaderSmall(), c.headerSmall);
        EXPECT_EQ(g.MoonSize(), c.moonSize);
        EXPECT_EQ(g.MoonFits(), c.moonFits);
    }
}

TEST(MonthGridGeometryTest, HitTestingKeepsLeftAndTopEdgesInside)
{
    const MonthGridGeometry g = MonthGridGeometry::FromClient(245, 360); // 35 x 60
    struct {
        int x, y, cell;
    } const cases[] = {
        {0, 0, 0},      {34, 59, 0},   {35, 0, 1},     {0, 60, 7},   {244, 359, 41},
        {245, 0, -1},   {0, 360, -1},  {-1, 0, -1},    {104, 130, 16},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(g.CellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
        if (c.cell >= 0)
            EXPECT_TRUE(g.CellRect(c.cell).contains(c.x, c.y)) << c.x << "," << c.y;
    }
}

TEST(MonthGridGeometryTest, FontHeightCountsTheWholeTextCell)
{
    const QFont base = DefaultUiFont();
    for (int height : {8, 17, 23, 65, 86}) {
        const QFont font = FontWithHeight(base, height);
        EXPECT_LE(QFontMetrics(font).height(), height) << height;
        EXPECT_GE(QFontMetrics(font).height(), height * 3 / 4) << height;
    }
}

// ---- Painting -----------------------------------------------------------------

// Colours that tell every slot apart: the backgrounds light, what is drawn
// on them dark, so that every pair is readable and drawn as chosen.
ColorSlotArray DistinctColors()
{
    using namespace ColorSlot;
    const int backgrounds[] = {BackGr, WeekBg, TodayBtn, SelectBtn, NormalBtn, BlankBtn};
    ColorSlotArray colors = DefaultColors();
    for (int i = 0; i < ColorSlotCount; ++i) {
        const bool light = std::find(std::begin(backgrounds), std::end(backgrounds), i)
                           != std::end(backgrounds);
        const unsigned base = light ? 0xC0u : 0x00u;
        colors[i] = ArgbToTColor(0xFF000000u | ((base + i * 7u % 61u) << 16)
                                 | ((base + i * 5u % 59u) << 8) | (base + i * 3u % 53u));
    }
    return colors;
}

QRgb Rgb(const ColorSlotArray &colors, int slot)
{
    return SlotColor(colors[slot]).rgb();
}

int CountColor(const QImage &image, const QRect &area, QRgb color)
{
    int count = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return count;
}

class MonthPaintTest : public testing::Test {
protected:
    void SetUp() override
    {
        model.DataList = &notes;
        model.Sources.holidays = &holidays;
    }

    // Selects the date with today as given and paints a grid of 7 × 6 cells of
    // the size.
    QImage Paint(const CalDate &selected, const CalDate &today, int cellWidth, int cellHeight)
    {
        model.Init(today);
        model.ForceRebuild = true;
        model.SelectDate(*EncodeDate(selected.year, selected.month, selected.day));
        geometry = MonthGridGeometry::FromClient(7 * cellWidth, 6 * cellHeight);
        input = MonthGridInputOf(model);
        input.colors = colors;
        input.dateFont = DefaultUiFont();
        input.markFont = DefaultUiFont();
        input.marks = {QStringLiteral("●"), QStringLiteral("●"), QStringLiteral("★")};
        return Render();
    }

    QImage Render() const
    {
        QImage image(7 * geometry.CellWidth, 6 * geometry.CellHeight, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        PaintMonthGrid(painter, image.width(), image.height(), geometry, input);
        return image;
    }

    int CellOf(int day) const
    {
        for (int n = 0; n < kMonthCellCount; ++n)
            if (model.MonthCells[n].day == day)
                return n;
        return -1;
    }

    // Inside the cell, clear of the number, the marks, the moon and the edge.
    QPoint BackgroundPoint(int n) const
    {
        const QRect r = geometry.CellRect(n);
        return {r.left() + 3, r.bottom() - 3};
    }

    QRect NumberArea(int n) const
    {
        const QRect r = geometry.CellRect(n);
        return {r.left(), r.top() + 4, r.width(), geometry.CellHalf};
    }

    QRect MarkArea(int n, int k) const
    {
        const QRect r = geometry.CellRect(n);
        const int slot = QFontMetrics(FontWithHeight(input.markFont, geometry.CellQuarter))
                             .horizontalAdvance(QStringLiteral("●"))
                         + 1;
        return {r.left() + k * slot + geometry.CellQuarter / 2, r.top() + geometry.MarkTop(), slot,
                geometry.CellQuarter};
    }

    QRect MoonArea(int n) const
    {
        const QRect r = geometry.CellRect(n);
        return {r.left() + geometry.MoonLeft(false), r.top() + geometry.MoonTop(),
                geometry.MoonSize() + 1, geometry.MoonSize()};
    }

    QStringList notes;
    HolidayTable holidays;
    DayModel model;
    ColorSlotArray colors = DistinctColors();
    MonthGridGeometry geometry;
    MonthGridInput input;
};

TEST_F(MonthPaintTest, CellBackgroundsTodayOverSelection)
{
    // January 2027, today the 22nd.
    struct {
        CalDate selected;
        int day;
        int slot;
    } const cases[] = {
        {{2027, 1, 22}, 22, ColorSlot::TodayBtn},  // today and selected: today's colour wins
        {{2027, 1, 15}, 22, ColorSlot::TodayBtn},  // today, another day selected
        {{2027, 1, 15}, 15, ColorSlot::SelectBtn},
        {{2027, 1, 15}, 16, ColorSlot::NormalBtn},
        {{2027, 2, 15}, 22, ColorSlot::NormalBtn}, // day 22 of another month is not today
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected.month << "/" << c.selected.day << " cell "
                                        << c.day);
        const QImage image = Paint(c.selected, {2027, 1, 22}, 40, 70);
        const int n = CellOf(c.day);
        ASSERT_GE(n, 0);
        EXPECT_EQ(image.pixel(BackgroundPoint(n)), Rgb(colors, c.slot));
    }
}

TEST_F(MonthPaintTest, EveryPixelIsPaintedAtEveryRatio)
{
    // What the grid leaves unpainted would show whatever was there before: a
    // canvas filled with magenta and one filled with the background colour
    // must come out the same, also where the client size leaves a margin and
    // where a ratio puts cell edges between device pixels.
    Paint({2027, 1, 15}, {2027, 1, 22}, 35, 60);
    const QColor background = SlotColor(colors[ColorSlot::BackGr]);
    ASSERT_NE(background.rgb(), QColor(Qt::magenta).rgb());
    for (const QSize client : {QSize(245, 360), QSize(251, 365), QSize(910, 1380)}) {
        geometry = MonthGridGeometry::FromClient(client.width(), client.height());
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << client.width() << " x " << client.height() << " at " << ratio);
            // Whole device pixels inside the client area only.
            QImage onMagenta(qFloor(client.width() * ratio), qFloor(client.height() * ratio), QImage::Format_RGB32);
            onMagenta.setDevicePixelRatio(ratio);
            QImage onBackground = onMagenta.copy();
            onMagenta.fill(Qt::magenta);
            onBackground.fill(background);
            for (QImage *image : {&onMagenta, &onBackground}) {
                QPainter painter(image);
                PaintMonthGrid(painter, client.width(), client.height(), geometry, input);
            }
            int differ = 0;
            QPoint at; // the last pixel that differs
            for (int y = 0; y < onMagenta.height(); ++y)
                for (int x = 0; x < onMagenta.width(); ++x)
                    if (onMagenta.pixel(x, y) != onBackground.pixel(x, y)) {
                        ++differ;
                        at = QPoint(x, y);
                    }
            EXPECT_EQ(differ, 0) << at.x() << "," << at.y() << " of " << onMagenta.width() << "x" << onMagenta.height();
        }
    }
}

TEST_F(MonthPaintTest, EmptyCellsBlankAndGapsInScreenColour)
{
    const QImage image = Paint({2027, 1, 22}, {2027, 1, 22}, 40, 70);
    // January 2027 starts on a Friday: cells 0..4 of a Sunday grid are empty.
    ASSERT_EQ(model.MonthCells[0].day, 0);
    const QRect first = geometry.CellRect(0);
    EXPECT_EQ(image.pixel(first.center()), Rgb(colors, ColorSlot::BlankBtn));
    EXPECT_EQ(CountColor(image, first.adjusted(1, 1, -1, -1), Rgb(colors, ColorSlot::BlankBtn)),
              38 * 68);
    EXPECT_EQ(image.pixel(first.topLeft()), Rgb(colors, ColorSlot::BackGr));
    EXPECT_EQ(CountColor(image, image.rect(), qRgb(255, 0, 255)), 0);
}

TEST_F(MonthPaintTest, SelectedDayHasRaisedEdgeAndBoldNumber)
{
    const QImage selected = Paint({2027, 1, 15}, {2027, 1, 22}, 130, 150);
    const int n = CellOf(15);
    const QRect r = geometry.CellRect(n).adjusted(1, 1, -1, -1);
    EXPECT_EQ(selected.pixel(r.topLeft()), qRgb(255, 255, 255));
    EXPECT_EQ(selected.pixel(r.left(), r.bottom() - 2), qRgb(255, 255, 255));
    EXPECT_EQ(selected.pixel(r.bottomRight()), qRgb(160, 160, 160));
    EXPECT_EQ(selected.pixel(r.right(), r.top() + 2), qRgb(160, 160, 160));
    const QRgb numberColour = Rgb(colors, DayNumberColorSlot(false, model.MonthCells[n].wday));
    const int boldPixels = CountColor(selected, NumberArea(n), numberColour);

    const QImage other = Paint({2027, 1, 14}, {2027, 1, 22}, 130, 150);
    const QRect r2 = geometry.CellRect(n).adjusted(1, 1, -1, -1);
    EXPECT_EQ(other.pixel(r2.topLeft()), Rgb(colors, ColorSlot::NormalBtn));
    const int normalPixels = CountColor(other, NumberArea(n), numberColour);
    EXPECT_GT(normalPixels, 50);
    EXPECT_GT(boldPixels, normalPixels * 11 / 10);
}

TEST_F(MonthPaintTest, HolidayOnSundayTakesHolidayColour)
{
    // 3 May 2026, Constitution Memorial Day, is a Sunday.
    const QImage image = Paint({2026, 5, 20}, {2026, 5, 20}, 130, 150);
    const int n = CellOf(3);
    ASSERT_EQ(model.MonthCells[n].wday, 1);
    ASSERT_TRUE(model.MonthCells[n].holiday);
    EXPECT_GT(CountColor(image, NumberArea(n), Rgb(colors, ColorSlot::HoliDay)), 30);
    EXPECT_EQ(CountColor(image, NumberArea(n), Rgb(colors, ColorSlot::Week0)), 0);
    // The Sunday before it is no holiday.
    const int sunday = CellOf(10);
    EXPECT_GT(CountColor(image, NumberArea(sunday), Rgb(colors, ColorSlot::Week0)), 30);
    EXPECT_EQ(CountColor(image, NumberArea(sunday), Rgb(colors, ColorSlot::HoliDay)), 0);
}

// Ratios as the Web Content Accessibility Guidelines work them out.
TEST(ContrastTest, ReadableColoursStayAndFaintOnesGiveWayToBlackOrWhite)
{
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::red, Qt::red), 1.0, 1e-9);
    struct Row {
        const char *what;
        QColor text, background, shown;
    };
    const Row rows[] = {
        {"white weekday on light grey", Qt::white, QColor(0xD4, 0xD0, 0xC8), Qt::black},
        {"red holiday on a light selection", Qt::red, QColor(0xC0, 0xC0, 0xC0), Qt::black},
        {"red holiday on navy stays red", Qt::red, QColor(0, 0, 0x80), Qt::red},
        {"yellow on dark blue stays", Qt::yellow, QColor(0, 0, 0x60), Qt::yellow},
        {"dark blue on black", QColor(0, 0, 0x60), Qt::black, Qt::white},
        {"black on white stays", Qt::black, Qt::white, Qt::black},
        {"grey on the same grey", QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80), Qt::black},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ReadableOn(r.text, r.background).rgb(), r.shown.rgb()) << r.what;
}

TEST_F(MonthPaintTest, FaintNumbersMarksAndWeekdaysFallBackToBlackOrWhite)
{
    // A white holiday colour on a light grey selection, marks in the cell's
    // own colour, and white weekday names on a light strip.
    colors[ColorSlot::SelectBtn] = ArgbToTColor(0xFFE0E0E0);
    colors[ColorSlot::NormalBtn] = ArgbToTColor(0xFFFFFFFF);
    colors[ColorSlot::HoliDay] = ArgbToTColor(0xFFFFFFFF);
    colors[ColorSlot::Mark1] = ArgbToTColor(0xFFFEFEFE);
    colors[ColorSlot::WeekBg] = ArgbToTColor(0xFFD4D0C8);
    for (int i = 0; i < 7; ++i)
        colors[ColorSlot::Week0 + i] = ArgbToTColor(0xFFFFFFFF);
    // 1 January 2027, 元日, selected, with a note of kind 0.
    notes = {QStringLiteral("0020270101=年始")};
    const QImage image = Paint({2027, 1, 1}, {2027, 1, 22}, 130, 230);
    const int n = CellOf(1);
    ASSERT_TRUE(model.MonthCells[n].holiday);
    EXPECT_GT(CountColor(image, NumberArea(n), qRgb(0, 0, 0)), 30);
    EXPECT_GT(CountColor(image, MarkArea(n, 0), qRgb(0, 0, 0)), 5);
    // A readable pair keeps its colour: a dark blue Saturday (the 2nd) on
    // its white cell.
    colors[ColorSlot::Week6] = ArgbToTColor(0xFF000080);
    const QImage again = Paint({2027, 1, 1}, {2027, 1, 22}, 130, 230);
    EXPECT_GT(CountColor(again, NumberArea(CellOf(2)), qRgb(0, 0, 0x80)), 30);

    QImage header(7 * 130, 130 * 7 / 4, QImage::Format_RGB32);
    QPainter painter(&header);
    MonthHeaderInput headerInput;
    headerInput.selYear = 2027;
    headerInput.selMonth = 1;
    headerInput.colors = colors;
    headerInput.baseFont = DefaultUiFont();
    headerInput.dateFont = DefaultUiFont();
    PaintMonthHeader(painter, header.width(), header.height(), geometry, headerInput);
    painter.end();
    // Sunday's name in the strip's first cell.
    const int y = header.height() - geometry.WeekdayHeight() - 4;
    const QRect sunday(1, y, 128, geometry.WeekdayHeight());
    EXPECT_GT(CountColor(header, sunday, qRgb(0, 0, 0)), 20);
    EXPECT_EQ(CountColor(header, sunday, qRgb(255, 255, 255)), 0);
}

TEST_F(MonthPaintTest, OneDigitNumbersCentreLikeTwoDigitOnes)
{
    const QImage image = Paint({2027, 1, 22}, {2027, 1, 22}, 130, 150);
    // The number's ink is centred about the cell's middle within a few pixels
    // for 5 (shown as " 5") as for 25: the leading blank makes the widths alike.
    for (int day : {5, 25}) {
        const int n = CellOf(day);
        const QRgb ink = Rgb(colors, DayNumberColorSlot(false, model.MonthCells[n].wday));
        const QRect area = NumberArea(n);
        int left = area.right(), right = area.left();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (ink & 0xFFFFFF)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_LT(left, right) << day;
        const int offset = (left + right) / 2 - geometry.CellRect(n).center().x();
        // " 5": the ink sits right of the middle by half the blank's width.
        if (day == 5)
            EXPECT_GE(offset, 3);
        else
            EXPECT_LE(std::abs(offset), 3);
    }
}

TEST_F(MonthPaintTest, MarksFromWeekCellsInTheSelectedRow)
{
    notes = {QStringLiteral("0020270105=note"), QStringLiteral("0200000120=anniversary"),
             QStringLiteral("0120270122=second")};
    model.NotesChanged();
    QImage image = Paint({2027, 1, 22}, {2027, 1, 22}, 130, 150);
    const int fifth = CellOf(5);
    EXPECT_GT(CountColor(image, MarkArea(fifth, 0), Rgb(colors, ColorSlot::Mark1)), 10);
    EXPECT_EQ(CountColor(image, MarkArea(fifth, 1), Rgb(colors, ColorSlot::Mark2)), 0);
    // Anniversaries are stored with year 0000.
    const int twentieth = CellOf(20);
    EXPECT_GT(CountColor(image, MarkArea(twentieth, 2), Rgb(colors, ColorSlot::Mark3)), 10);
    // The slots are fixed: kind 1 alone sits in the second slot.
    const int selected = CellOf(22);
    EXPECT_EQ(CountColor(image, MarkArea(selected, 0), Rgb(colors, ColorSlot::Mark1)), 0);
    EXPECT_GT(CountColor(image, MarkArea(selected, 1), Rgb(colors, ColorSlot::Mark2)), 10);

    // Typing in the week editor of the 21st shows its mark before the week is
    // left; clearing the 22nd's note hides its mark.
    model.WeekCells[21 - 17].text[0] = QStringLiteral("typed");
    model.WeekCells[22 - 17].text[1].clear();
    image = Render();
    EXPECT_GT(CountColor(image, MarkArea(CellOf(21), 0), Rgb(colors, ColorSlot::Mark1)), 10);
    EXPECT_EQ(CountColor(image, MarkArea(selected, 1), Rgb(colors, ColorSlot::Mark2)), 0);

    // An empty mark text draws nothing.
    input.marks[0].clear();
    image = Render();
    EXPECT_EQ(CountColor(image, MarkArea(fifth, 0), Rgb(colors, ColorSlot::Mark1)), 0);
}

TEST_F(MonthPaintTest, MoonOnlyWhereItFits)
{
    // 22 January 2027 is a full moon: its disc is all lit; the new moon of
    // 7 February shows all shadow.
    QImage image = Paint({2027, 1, 10}, {2027, 1, 10}, 130, 230);
    ASSERT_TRUE(geometry.MoonFits());
    const int full = CellOf(22);
    const QRect moon = MoonArea(full);
    const QRgb lit = Rgb(colors, ColorSlot::Moon);
    const QRgb dark = Rgb(colors, ColorSlot::Shadow);
    EXPECT_EQ(image.pixel(moon.center()), lit);
    EXPECT_GT(CountColor(image, moon, lit), geometry.MoonSize() * geometry.MoonSize() / 2);
    EXPECT_LT(CountColor(image, moon, dark), geometry.MoonSize());
    // The corners of the picture are the cell's background.
    EXPECT_EQ(image.pixel(moon.topLeft()), Rgb(colors, ColorSlot::NormalBtn));

    image = Paint({2027, 2, 10}, {2027, 1, 10}, 130, 230);
    const QRect newMoon = MoonArea(CellOf(7));
    EXPECT_EQ(image.pixel(newMoon.center()), dark);
    EXPECT_LT(CountColor(image, newMoon, lit), geometry.MoonSize());

    // 130 × 150 is lower than the width's layout needs: number, marks and
    // moon are sized by the room, and the moon is drawn centred.
    image = Paint({2027, 1, 10}, {2027, 1, 10}, 130, 150);
    ASSERT_TRUE(geometry.MoonFits());
    const QRect smaller = MoonArea(full);
    EXPECT_LE(std::abs(smaller.center().x() - geometry.CellRect(full).center().x()), 1);
    EXPECT_EQ(image.pixel(smaller.center()), lit);
    EXPECT_GT(CountColor(image, smaller, lit), geometry.MoonSize() * geometry.MoonSize() / 2);
    EXPECT_LE(smaller.bottom(), geometry.CellRect(full).bottom());

    // 130 × 25 leaves no room for even a 12 pixel moon.
    image = Paint({2027, 1, 10}, {2027, 1, 10}, 130, 25);
    ASSERT_FALSE(geometry.MoonFits());
    EXPECT_EQ(CountColor(image, image.rect(), lit), 0);
    EXPECT_EQ(CountColor(image, image.rect(), dark), 0);
}

TEST(MonthHeaderPaintTest, WeekStartMondayPutsMondayFirst)
{
    const ColorSlotArray colors = DistinctColors();
    const MonthGridGeometry geometry = MonthGridGeometry::FromClient(910, 900);
    MonthHeaderInput input;
    input.selYear = 2027;
    input.selMonth = 1;
    input.weekStart = 1;
    input.colors = colors;
    input.baseFont = DefaultUiFont();
    input.dateFont = DefaultUiFont();
    const int height = HeaderHeightFor(910);
    QImage image(910, height, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintMonthHeader(painter, image.width(), image.height(), geometry, input);
    painter.end();

    const int stripTop = height - geometry.WeekdayHeight() - 4;
    const auto strip = [&](int column) {
        return QRect(column * 130 + 1, stripTop, 128, height - 1 - stripTop);
    };
    EXPECT_GT(CountColor(image, strip(0), Rgb(colors, ColorSlot::Week1)), 20);
    EXPECT_EQ(CountColor(image, strip(0), Rgb(colors, ColorSlot::Week0)), 0);
    EXPECT_GT(CountColor(image, strip(6), Rgb(colors, ColorSlot::Week0)), 20);
    EXPECT_EQ(image.pixel(strip(3).topLeft()), Rgb(colors, ColorSlot::WeekBg));
    // The heading text in ForeGr above the strip, on BackGr.
    EXPECT_GT(CountColor(image, QRect(0, 0, 910, stripTop), Rgb(colors, ColorSlot::ForeGr)), 100);
    EXPECT_EQ(image.pixel(2, 2), Rgb(colors, ColorSlot::BackGr));
}

TEST(DateHeaderTest, WeekdayInItsDayColourAndHolidayColour)
{
    const ColorSlotArray colors = DistinctColors();
    HolidayTable holidays;
    const auto render = [&](int year, int month, int day, int weekday) {
        QImage image(400, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(DefaultUiFont());
        painter.setPen(Qt::black);
        painter.setBackground(QColor(Qt::white));
        DrawDateHeader(painter, 400, 5, year, month, day, weekday, 17, 23, colors, &holidays);
        return image;
    };
    // 1 January 2027, a Friday and New Year's Day.
    QImage image = render(2027, 1, 1, 6);
    EXPECT_GT(CountColor(image, image.rect(), Rgb(colors, ColorSlot::HoliDay)), 10);
    EXPECT_EQ(CountColor(image, image.rect(), Rgb(colors, ColorSlot::Week5)), 0);
    image = render(2027, 1, 8, 6);
    EXPECT_GT(CountColor(image, image.rect(), Rgb(colors, ColorSlot::Week5)), 10);
    EXPECT_EQ(CountColor(image, image.rect(), Rgb(colors, ColorSlot::HoliDay)), 0);
    // Centred: as much white on the left of the ink as on its right.
    int left = 400, right = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_LE(std::abs(left - (399 - right)), 8);
}

// ---- The window ----------------------------------------------------------------

class MonthWindowTest : public WindowTest {
protected:
    std::unique_ptr<TKalvoranForm> StartAt(const QString &debugTime)
    {
        WriteIni(QStringLiteral("[Test]\nDebugTime=%1\n").arg(debugTime));
        auto form = Start();
        form->resize(900, 700);
        WaitFor([&form] { return form->CellWidth > 0; });
        QCoreApplication::processEvents();
        return form;
    }

    static CalDate Selected(const TKalvoranForm &form)
    {
        return {form.Model.SelYear, form.Model.SelMonth, form.Model.SelDay};
    }

    static QPoint CellCentre(const TKalvoranForm &form, int n)
    {
        return form.CalGeometry().CellRect(n).center();
    }

    static int CellOf(const TKalvoranForm &form, int day)
    {
        for (int n = 0; n < kMonthCellCount; ++n)
            if (form.Model.MonthCells[n].day == day)
                return n;
        return -1;
    }
};

TEST_F(MonthWindowTest, GeometryFollowsThePanel)
{
    auto form = StartAt(QStringLiteral("2027/01/22 21:05"));
    EXPECT_EQ(form->CellWidth, form->CalPaintBox->width() / 7);
    EXPECT_EQ(form->CellHeight, form->CalPaintBox->height() / 6);
    EXPECT_EQ(form->CellHalf, form->CellWidth / 2);
    EXPECT_EQ(form->CellQuarter, form->CellWidth / 4);
    EXPECT_EQ(form->HeaderPaintBox->height(), form->HeaderPaintBox->width() / 4);

    form->MainSplitter->setSizes({420, 480});
    ASSERT_TRUE(WaitFor([&form] { return form->CalPaintBox->width() / 7 == form->CellWidth
                                         && form->CalPanel->width() > 300; }));
    EXPECT_EQ(form->HeaderPaintBox->height(), form->HeaderPaintBox->width() / 4);
    EXPECT_EQ(form->CellHeight, form->CalPaintBox->height() / 6);
}

TEST_F(MonthWindowTest, HelpButtonHiddenOnANarrowCalendar)
{
    auto form = StartAt(QStringLiteral("2027/01/22 21:05"));
    form->MainSplitter->setSizes({300, 600});
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->HelpButton->isVisible());
    // As narrow as the splitter lets it be: the help button would touch "<<".
    form->MainSplitter->setSizes({10, 890});
    ASSERT_TRUE(WaitFor([&form] { return !form->HelpButton->isVisible(); }));
    EXPECT_LE(form->CalPanel->width(), 2 + 28 + 5 * 28 + 2);
    form->MainSplitter->setSizes({300, 600});
    EXPECT_TRUE(WaitFor([&form] { return form->HelpButton->isVisible(); }));
}

TEST_F(MonthWindowTest, ClickSelectsADay)
{
    auto form = StartAt(QStringLiteral("2027/01/22 21:05"));
    ASSERT_EQ(Selected(*form), (CalDate{2027, 1, 22}));
    QTest::mouseClick(form->CalPaintBox, Qt::LeftButton, {}, CellCentre(*form, CellOf(*form, 5)));
    EXPECT_EQ(Selected(*form), (CalDate{2027, 1, 5}));
    // Any button selects, so the context menu sees the day it was opened on.
    QTest::mousePress(form->CalPaintBox, Qt::RightButton, {}, CellCentre(*form, CellOf(*form, 9)));
    QTest::mouseRelease(form->CalPaintBox, Qt::RightButton, {}, CellCentre(*form, CellOf(*form, 9)));
    form->CalPopupMenu->hide();
    EXPECT_EQ(Selected(*form), (CalDate{2027, 1, 9}));
}

TEST_F(MonthWindowTest, SecondPressOfADoubleClickChangesNothing)
{
    auto form = StartAt(QStringLiteral("2027/01/22 21:05"));
    const QPoint p = CellCentre(*form, CellOf(*form, 12));
    emit form->CalPaintBox->MouseDown(Qt::LeftButton, {}, p.x(), p.y(), true);
    EXPECT_EQ(Selected(*form), (CalDate{2027, 1, 22}));
    QTest::mouseClick(form->CalPaintBox, Qt::LeftButton, {}, p);
    EXPECT_EQ(Selected(*form), (CalDate{2027, 1, 12}));
}

TEST_F(MonthWindowTest, EmptyCellsTurnTheMonth)
{
    auto form = StartAt(QStringLiteral("2027/01/22 21:05"));
    // January 2027 in a Sunday grid: cells 0..4 and 36..41 are empty.
    ASSERT_EQ(form->Model.MonthCells[0].day, 0);
    QTest::mouseClick(form->CalPaintBox, Qt::RightButton, {}, CellCentre(*form, 0));
    form->CalPopupMenu->hide();
    EXPECT_EQ(Selected(*form), (CalDate{2027, 1, 22}));
    QTest::mouseClick(form->CalPaintBox, Qt::LeftButton, {}, CellCentre(*form, 0));
    EXPECT_EQ(Selected(*form), (CalDate{2026, 12, 31}));

    form->SelectDate(*EncodeDate(2027, 1, 22));
    ASSERT_EQ(form->Model.MonthCells[40].day, 0);
    QTest::mouseClick(form->CalPaintBox, Qt::LeftButton, {}, CellCentre(*form, 40));
    EXPECT_EQ(Selected(*form), (CalDate{2027, 2, 1}));
}

TEST_F(MonthWindowTest, WindowGridShowsTodayAndMarks)
{
    WriteBytes(Path(QStringLiteral("KV_DATA.TXT")), Utf8Bom() + "0020270105=note\r\n");
    auto form = StartAt(QStringLiteral("2027/01/22 21:05"));
    form->SelectDate(*EncodeDate(2027, 1, 12));
    const QImage image = form->CalPaintBox->grab().toImage();
    const MonthGridGeometry g = form->CalGeometry();
    const auto at = [&](int day) {
        const QRect r = g.CellRect(CellOf(*form, day));
        return image.pixel(r.left() + 3, r.bottom() - 3);
    };
    EXPECT_EQ(at(22), SlotColor(form->ColorSlots[ColorSlot::TodayBtn]).rgb());
    EXPECT_EQ(at(12), SlotColor(form->ColorSlots[ColorSlot::SelectBtn]).rgb());
    EXPECT_EQ(at(13), SlotColor(form->ColorSlots[ColorSlot::NormalBtn]).rgb());
    const QRect five = g.CellRect(CellOf(*form, 5));
    const QRgb mark = SlotColor(form->ColorSlots[ColorSlot::Mark1]).rgb();
    int markPixels = 0;
    for (int y = five.top(); y <= five.bottom(); ++y)
        for (int x = five.left(); x <= five.right(); ++x)
            markPixels += image.pixel(x, y) == mark;
    EXPECT_GT(markPixels, 3);
}

} // namespace
