#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include <QRegularExpression>

#include "calendar/Holiday.h"
#include "calendar/Moonage.h"
#include "data/OtherCalendars.h"
#include "data/ScheduleData.h"
#include "model/DayModel.h"

namespace {

DateSerial Serial(int y, int m, int d)
{
    return *EncodeDate(y, m, d);
}

class DayModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.DataList = &dataList;
        model.Sources.holidays = &holidays;
        model.Sources.showKoyomi = false;
    }

    void Start(int y, int m, int d)
    {
        model.Init(CalDate{uint16_t(y), uint16_t(m), uint16_t(d)});
        model.ForceRebuild = true;
        model.SelectDate(Serial(y, m, d));
    }

    QStringList dataList;
    HolidayTable holidays;
    DayModel model;
};

TEST_F(DayModelTest, FirstOfMonthFollowsWeekStart)
{
    struct Row { int weekStart, year, month, firstCell, lastCell; };
    // 2024-09-01 is a Sunday; 2025-03-01 is a Saturday (31 days).
    const Row rows[] = {
        {0, 2024, 9, 0, 29},
        {1, 2024, 9, 6, 35},
        {0, 2025, 3, 6, 36},
        {6, 2025, 3, 0, 30},
    };
    for (const Row &r : rows) {
        model.WeekStart = r.weekStart;
        Start(r.year, r.month, 1);
        for (int j = 0; j < kMonthCellCount; ++j) {
            const bool inMonth = j >= r.firstCell && j <= r.lastCell;
            EXPECT_EQ(model.MonthCells[j].day, inMonth ? j - r.firstCell + 1 : 0)
                << "W=" << r.weekStart << " " << r.year << "-" << r.month << " cell " << j;
        }
        for (int c = 0; c < 7; ++c) {
            const calinf_rec &cell = model.MonthCells[7 + c];
            EXPECT_EQ(cell.wday, model.WeekdayOfColumn(c));
        }
    }
}

TEST_F(DayModelTest, WeekAcrossTheYearShowsNextMonthNotes)
{
    dataList = {
        QStringLiteral("0020241231=old year"),
        QStringLiteral("0020250102=first work"),
        QStringLiteral("0120250103=second list"),
        QStringLiteral("0200000101=new year card"),
        QStringLiteral("0020250202=too far"),
    };
    Start(2024, 12, 31);
    const calinf_rec &first = model.WeekCells[0];
    EXPECT_EQ((CalDate{first.year, first.month, first.day}), (CalDate{2024, 12, 29}));
    const calinf_rec &last = model.WeekCells[6];
    EXPECT_EQ((CalDate{last.year, last.month, last.day}), (CalDate{2025, 1, 4}));
    EXPECT_EQ(model.WeekCells[2].text[0], QStringLiteral("old year"));
    EXPECT_EQ(model.WeekCells[3].text[2], QStringLiteral("new year card"));
    EXPECT_EQ(model.WeekCells[4].text[0], QStringLiteral("first work"));
    EXPECT_EQ(model.WeekCells[5].text[1], QStringLiteral("second list"));
    EXPECT_EQ(model.SelectedWeekIndex(), 2);
    EXPECT_EQ(model.WeekRow, 4);
}

TEST_F(DayModelTest, AWeekInTheBuiltMonthSharesItsDaysWithTheGrid)
{
    // A note of megabytes is held once by the grid and the week, not twice.
    const QString longNote(100'000, QLatin1Char('x'));
    dataList = {
        QStringLiteral("0020240227=before the month"),
        QStringLiteral("0020240301=") + longNote,
        QStringLiteral("0200000302=every year"),
    };
    model.WeekStart = 0;
    Start(2024, 3, 1); // a Friday: the week runs from February 25th
    const int first = model.FirstCellOfMonth(2024, 3);
    const calinf_rec &inGrid = model.MonthCells[first];
    calinf_rec &inWeek = model.WeekCells[5];
    ASSERT_EQ((CalDate{inWeek.year, inWeek.month, inWeek.day}), (CalDate{2024, 3, 1}));
    EXPECT_EQ(inWeek.text[0], longNote);
    EXPECT_EQ(inWeek.text[0].constData(), inGrid.text[0].constData());
    EXPECT_EQ(model.WeekCells[6].text[2], QStringLiteral("every year"));
    EXPECT_EQ(model.WeekCells[2].text[0], QStringLiteral("before the month"));
    EXPECT_EQ(inWeek.moon_age, inGrid.moon_age);
    EXPECT_EQ(inWeek.wday, inGrid.wday);
    EXPECT_EQ(inWeek.text[3], DayModel::MoonLine(inWeek) + inGrid.text[3]);

    // Typing into the week leaves the grid as it was until the write-back.
    inWeek.text[0] = QStringLiteral("typed");
    inWeek.edited = true;
    EXPECT_EQ(inGrid.text[0], longNote);
    model.SelectDate(Serial(2024, 3, 12));
    EXPECT_EQ(model.MonthCells[first].text[0], QStringLiteral("typed"));
}

TEST_F(DayModelTest, RebuildsOnlyWhatChanged)
{
    Start(2024, 3, 4); // a Monday
    DayChanges c = model.SelectDate(Serial(2024, 3, 6));
    EXPECT_FALSE(c.monthRebuilt);
    EXPECT_FALSE(c.monthRowRefreshed);
    EXPECT_FALSE(c.weekRebuilt);

    c = model.SelectDate(Serial(2024, 3, 12));
    EXPECT_FALSE(c.monthRebuilt);
    EXPECT_TRUE(c.monthRowRefreshed);
    EXPECT_TRUE(c.weekRebuilt);

    c = model.SelectDate(Serial(2024, 4, 12));
    EXPECT_TRUE(c.monthRebuilt);
    EXPECT_TRUE(c.weekRebuilt);
    EXPECT_EQ(model.MonthCells[model.FirstCellOfMonth(2024, 4)].month, 4);
}

TEST_F(DayModelTest, TypedNoteReachesTheMonthGridWhenTheWeekChanges)
{
    Start(2024, 3, 5);
    calinf_rec &tuesday = model.WeekCells[2];
    ASSERT_EQ(tuesday.day, 5);
    tuesday.text[0] = QStringLiteral("a\\nb");
    tuesday.edited = true;

    model.SelectDate(Serial(2024, 3, 20));
    EXPECT_EQ(dataList, QStringList{QStringLiteral("0020240305=a\\nb")});
    const int cell = model.FirstCellOfMonth(2024, 3) + 4;
    EXPECT_EQ(model.MonthCells[cell].text[0], QStringLiteral("a\\nb"));

    model.SelectDate(Serial(2024, 3, 5));
    EXPECT_EQ(model.EditorText(2), QStringLiteral("a\nb"));
}

TEST_F(DayModelTest, NotesFollowTheListWhenItIsReorderedOrGrows)
{
    dataList = {
        QStringLiteral("0020240405=april"),
        QStringLiteral("0020240305=first"),
        QStringLiteral("0020240305=duplicate"),
        QStringLiteral("0020240306=march"),
    };
    Start(2024, 3, 5);
    const int march5 = model.FirstCellOfMonth(2024, 3) + 4;
    EXPECT_EQ(model.MonthCells[march5].text[0], QStringLiteral("first"));

    // Reordered in place, same size, without telling the model.
    std::reverse(dataList.begin(), dataList.end());
    model.SelectDate(Serial(2024, 4, 5));
    EXPECT_EQ(model.MonthCells[model.FirstCellOfMonth(2024, 4) + 4].text[0], QStringLiteral("april"));
    model.SelectDate(Serial(2024, 3, 5));
    EXPECT_EQ(model.MonthCells[march5].text[0], QStringLiteral("duplicate"));
    EXPECT_EQ(model.MonthCells[march5 + 1].text[0], QStringLiteral("march"));

    dataList.append(QStringLiteral("0020240320=added"));
    model.SelectDate(Serial(2024, 4, 1));
    model.SelectDate(Serial(2024, 3, 20));
    EXPECT_EQ(model.MonthCells[model.FirstCellOfMonth(2024, 3) + 19].text[0], QStringLiteral("added"));

    dataList = {QStringLiteral("0020240305=reloaded")};
    model.NotesChanged();
    model.ForceRebuild = true;
    model.DayChanged();
    EXPECT_EQ(model.MonthCells[march5].text[0], QStringLiteral("reloaded"));
    EXPECT_EQ(model.MonthCells[march5 + 1].text[0], QString());
}

TEST_F(DayModelTest, ANoteClearedAndAnotherAddedAtTheSameSizeIsShown)
{
    dataList = {
        QStringLiteral("0020240101=jan"),
        QStringLiteral("0020240331=old"),
        QStringLiteral("0020241225=dec"),
    };
    Start(2024, 4, 2); // the week of 31 March .. 6 April
    ASSERT_EQ(model.WeekCells[0].text[0], QStringLiteral("old"));

    // Clear 31 March, then write an anniversary on 1 April under the other
    // kind: one line goes, one comes, the list keeps its size.
    model.WeekCells[0].text[0].clear();
    model.WeekCells[0].edited = true;
    model.StoreWeekEdits();
    model.CurrentKind = 2;
    model.WeekCells[1].text[2] = QStringLiteral("anniversary");
    model.WeekCells[1].edited = true;
    model.StoreWeekEdits();
    ASSERT_EQ(dataList.size(), 3);

    model.SelectDate(Serial(2025, 4, 1));
    EXPECT_EQ(model.MonthCells[model.FirstCellOfMonth(2025, 4)].text[2], QStringLiteral("anniversary"));
    EXPECT_EQ(model.WeekCells[model.SelectedWeekIndex()].text[2], QStringLiteral("anniversary"));
}

TEST_F(DayModelTest, WeeksPastTheCalendarsEndsHoldNoDays)
{
    Start(9999, 12, 31); // a Friday: Saturday would be 10000-01-01
    EXPECT_EQ(model.WeekCells[5].day, 31);
    EXPECT_EQ(model.WeekCells[6].day, 0);
    model.WeekCells[6].text[0] = QStringLiteral("x");
    model.WeekCells[6].edited = true;
    model.SelectDate(Serial(9999, 12, 30));
    EXPECT_TRUE(dataList.isEmpty());

    model.SelectDate(Serial(1, 1, 1)); // a Monday
    EXPECT_EQ(model.WeekCells[0].day, 0);
    EXPECT_EQ(model.WeekCells[1].day, 1);
}

TEST_F(DayModelTest, CellsCarryHolidayAndMoonAtMoonHour)
{
    model.MoonHour = 3;
    Start(2024, 1, 26);
    const calinf_rec &newYear = model.MonthCells[model.FirstCellOfMonth(2024, 1)];
    EXPECT_TRUE(newYear.holiday);
    EXPECT_EQ(QString::fromUtf16(newYear.holiday_name), QStringLiteral("元日"));
    EXPECT_EQ(newYear.text[3], QStringLiteral("元日"));

    MoonInfo moon;
    moon.time = Serial(2024, 1, 26) + EncodeTime(3, 0, 0, 0);
    ComputeMoonInfo(moon);
    const calinf_rec &fullMoonDay = model.MonthCells[model.FirstCellOfMonth(2024, 1) + 25];
    EXPECT_EQ(fullMoonDay.moon_age, moon.age);
    EXPECT_EQ(fullMoonDay.moon_phase, moon.phase);
    EXPECT_EQ(fullMoonDay.moon_lit, moon.illumination);

    // Changing the hour is applied by a forced rebuild.
    model.MoonHour = 21;
    model.ForceRebuild = true;
    model.DayChanged();
    EXPECT_NE(fullMoonDay.moon_age, moon.age);
}

TEST_F(DayModelTest, WeekKind3StartsWithTheMoonLine)
{
    Start(2024, 3, 15);
    const QRegularExpression moonLine(
        QStringLiteral("^月齢 [ \\d]\\d\\.\\d\\d \\([ \\d]{2}\\d\\.\\d\\d%[↑↓]\\)\r\n"));
    for (const calinf_rec &cell : model.WeekCells)
        EXPECT_TRUE(moonLine.match(cell.text[3]).hasMatch()) << cell.text[3].toStdString();
    const calinf_rec &friday = model.WeekCells[5];
    EXPECT_EQ(friday.day, 15);
    EXPECT_EQ(friday.text[3], DayModel::MoonLine(friday));
    EXPECT_TRUE(friday.text[3].contains(QStringLiteral("↑")));
}

TEST_F(DayModelTest, OtherCalendarsJoinTheCalendarInformationAndMarkTheirDays)
{
    OtherCalendars others;
    OtherCalendar work;
    work.id = QStringLiteral("work");
    work.name = QStringLiteral("仕事");
    work.source = CalendarSource::FromICalendar(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:a\r\n"
        "DTSTAMP:20240101T000000Z\r\nDTSTART:20240301T090000\r\nRRULE:FREQ=WEEKLY\r\n"
        "SUMMARY:Standup\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_NE(work.source, nullptr);
    others.Put(work);
    model.Sources.others = &others;
    // Friday 2024-03-15, a day of the weekly event; the 16th is none.
    Start(2024, 3, 15);
    const calinf_rec &friday = model.WeekCells[5];
    EXPECT_TRUE(friday.text[3].endsWith(QStringLiteral("\r\n【仕事】09:00 Standup"))) << friday.text[3].toStdString();
    EXPECT_EQ(friday.other_calendar, 0);
    EXPECT_EQ(model.WeekCells[6].other_calendar, -1);
    const int first = model.FirstCellOfMonth(2024, 3);
    EXPECT_EQ(model.MonthCells[first + 7].other_calendar, 0);   // the 8th, a Friday
    EXPECT_EQ(model.MonthCells[first + 8].other_calendar, -1);
    // Hidden, it is neither in the text nor marked (after a rebuild).
    others.list[0].visible = false;
    model.ForceRebuild = true;
    model.DayChanged();
    EXPECT_FALSE(model.WeekCells[5].text[3].contains(QStringLiteral("Standup")));
    EXPECT_EQ(model.WeekCells[5].other_calendar, -1);
}

} // namespace

namespace {

// The notes of kinds 0..2 in the 42 month cells, as a model built afresh
// over the list shows them.
QStringList FreshMonthNotes(const QStringList &list, int y, int m, int d)
{
    QStringList copy = list;
    HolidayTable holidays;
    DayModel fresh;
    fresh.DataList = &copy;
    fresh.Sources.holidays = &holidays;
    fresh.Sources.showKoyomi = false;
    fresh.Init(CalDate{uint16_t(y), uint16_t(m), uint16_t(d)});
    fresh.ForceRebuild = true;
    fresh.SelectDate(*EncodeDate(y, m, d));
    QStringList notes;
    for (const calinf_rec &cell : fresh.MonthCells)
        for (int kind = 0; kind < 3; ++kind)
            notes.append(cell.text[kind]);
    return notes;
}

QStringList MonthNotes(const DayModel &model)
{
    QStringList notes;
    for (const calinf_rec &cell : model.MonthCells)
        for (int kind = 0; kind < 3; ++kind)
            notes.append(cell.text[kind]);
    return notes;
}

} // namespace

TEST_F(DayModelTest, TypingKeepsListAndIndexAsAWholeRebuildWould)
{
    // Typing in the week of 3..9 March 2024 (Sunday start), then a date
    // change to another week of the month and back into other months; the
    // list must be what the data layer's write-back gives, and every month
    // shown as a model built afresh over that list shows it.
    struct Edit {
        int kind, weekCell;
        const char *text;
    };
    const struct {
        const char *name;
        std::vector<Edit> edits;
    } rows[] = {
        {"replace", {{0, 2, "changed"}}},
        {"append", {{0, 4, "new note"}}},
        {"clear the first of two lines of a key", {{0, 2, ""}}},
        {"clear, then a line in a later place", {{1, 1, ""}, {0, 6, "added"}}},
        {"anniversary", {{2, 3, "記念"}, {2, 1, ""}}},
        {"clear a day without a note", {{0, 5, ""}}},
        {"line break", {{1, 0, "a\nb"}}},
    };
    const QStringList initial = {
        QStringLiteral("0020240101=jan"),       QStringLiteral("0020240305=first"),
        QStringLiteral("0020240305=duplicate"), QStringLiteral("0120240304=kind one"),
        QStringLiteral("0200000304=anniv"),     QStringLiteral("0020240320=later"),
        QStringLiteral("0020240405=april"),     QStringLiteral("0120240229=leap"),
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        dataList = initial;
        QStringList expectedList = initial;
        model.CurrentKind = 0;
        Start(2024, 3, 5);
        for (const Edit &edit : row.edits) {
            if (model.CurrentKind != edit.kind) {
                model.StoreWeekEdits();
                model.CurrentKind = edit.kind;
            }
            calinf_rec &cell = model.WeekCells[edit.weekCell];
            cell.text[edit.kind] = QString::fromUtf8(edit.text);
            cell.edited = true;
            std::array<calinf_rec, kWeekCellCount> reference{};
            reference[edit.weekCell] = cell;
            ::StoreWeekEdits(expectedList, reference, edit.kind);
        }
        model.SelectDate(Serial(2024, 3, 20));
        EXPECT_EQ(dataList, expectedList);
        EXPECT_EQ(MonthNotes(model), FreshMonthNotes(expectedList, 2024, 3, 20));
        for (const auto &[y, m, d] : {std::tuple{2024, 2, 10}, std::tuple{2025, 3, 4},
                                      std::tuple{2024, 4, 5}, std::tuple{2024, 1, 1}}) {
            model.SelectDate(Serial(y, m, d));
            EXPECT_EQ(MonthNotes(model), FreshMonthNotes(expectedList, y, m, d)) << y << "-" << m;
        }
    }
}
