/*
 * Checks HolidayTable from two sides: the rows BuildYear leaves in entries and count, and the
 * answers IsHoliday gives for single dates, where the table is expected to move to the asked year
 * by itself. Some tests compare with fixed lists of dates and names, others walk long ranges of
 * years and check properties that must hold whatever the dates are. Several keep one table through
 * many years, so rows left over from an earlier year would show up as wrong answers. Order and
 * duplicates are visible just to the tests that read rows or counts; the full-year comparison
 * works on sets of dates.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QStringList>

#include "calendar/DateUtil.h"
#include "calendar/Holiday.h"

namespace {

QString RowName(const HolidayEntry &entry)
{
    // No length is passed, so fromUtf16 reads up to the terminating zero. Every stored name must
    // therefore be terminated, even one that fills its row.
    return QString::fromUtf16(entry.name);
}

// One expected row. Its place in the list is part of the expectation, because ExpectRows compares
// index by index.
struct Row {
    int month, day;
    const char *name;
};

// Reads the stored rows directly instead of asking IsHoliday, so the right days in the wrong order
// fail as well.
void ExpectRows(uint16_t year, const std::vector<Row> &expected)
{
    HolidayTable table;
    table.BuildYear(year);
    // The assertion leaves this helper when the sizes differ, which keeps expected[i] below from
    // running past the end of the vector. It returns from the helper alone; the calling test goes
    // on.
    ASSERT_EQ(table.count, static_cast<int>(expected.size())) << year;
    for (int i = 0; i < table.count; ++i) {
        EXPECT_EQ(table.entries[i].month, expected[i].month) << year << " row " << i;
        EXPECT_EQ(table.entries[i].day, expected[i].day) << year << " row " << i;
        // With a std::string on one side the texts are compared, not the pointers.
        EXPECT_EQ(RowName(table.entries[i]).toStdString(), expected[i].name)
            << year << " row " << i;
    }
}

// Rule rows in their fixed order, then the substitute walk, then the days between.
TEST(HolidayTable, Year2019RowsInOrder)
{
    // 17 rule rows, 3 substitute days and 2 days between make 22. The 5/1 row creates both days
    // between: 4/30 lies between 4/29 and 5/1, and 5/2 between 5/1 and 5/3. They can be found only
    // after the rule rows are in place, and they go to the end without sorting.
    ExpectRows(2019, {
        {1, 1, "元日"}, {1, 14, "成人の日"}, {2, 11, "建国記念の日"}, {3, 21, "春分の日"},
        {4, 29, "昭和の日"}, {5, 1, "即位の日"}, {5, 3, "憲法記念日"}, {5, 4, "みどりの日"},
        {5, 5, "こどもの日"}, {7, 15, "海の日"}, {8, 11, "山の日"}, {9, 16, "敬老の日"},
        {9, 23, "秋分の日"}, {10, 14, "体育の日"}, {10, 22, "即位礼正殿の儀"}, {11, 3, "文化の日"},
        {11, 23, "勤労感謝の日"},
        {5, 6, "振替え休日"}, {8, 12, "振替え休日"}, {11, 4, "振替え休日"},
        {4, 30, "国民の休日"}, {5, 2, "国民の休日"},
    });
}

// The one-off days sit among the rule rows in date order.
TEST(HolidayTable, OneOffRowsInOrder)
{
    // 14 rule rows, then 1/2 and 1/16 for the Sundays 1/1 and 1/15, then 5/4 between 5/3 and 5/5.
    // The funeral day 2/24 has to stand between 2/11 and 3/21; appending it after the yearly rows
    // would fail here.
    ExpectRows(1989, {
        {1, 1, "元日"}, {1, 15, "成人の日"}, {2, 11, "建国記念の日"}, {2, 24, "昭和天皇の大喪の礼"},
        {3, 21, "春分の日"}, {4, 29, "みどりの日"}, {5, 3, "憲法記念日"}, {5, 5, "こどもの日"},
        {9, 15, "敬老の日"}, {9, 23, "秋分の日"}, {10, 10, "体育の日"}, {11, 3, "文化の日"},
        {11, 23, "勤労感謝の日"}, {12, 23, "天皇誕生日"},
        {1, 2, "振替え休日"}, {1, 16, "振替え休日"},
        {5, 4, "国民の休日"},
    });
}

// The cases run through one table in the order listed, and the years jump back and forth, for
// example 1993, 2019, 1990. An answer is right only if the table was rebuilt for the year in
// question.
TEST(HolidayTable, Lookups)
{
    struct Case {
        int year, month, day;
        bool holiday;
        const char *name; // "" when not a holiday
    };
    // Expected values: the rules of the holiday law and its amendments, checked
    // against the Cabinet Office list (see ReferenceYears below).
    const Case cases[] = {
        // 2020: no October holiday; Sunday 2/23 moves to 2/24; Sunday 5/3 past 5/4, 5/5 to 5/6.
        {2020, 2, 23, true, "天皇誕生日"}, {2020, 2, 24, true, "振替え休日"},
        {2020, 5, 6, true, "振替え休日"}, {2020, 10, 12, false, ""},
        {2020, 7, 23, true, "海の日"}, {2020, 7, 24, true, "スポーツの日"},
        {2020, 8, 10, true, "山の日"},
        // 2021: the Olympic moves; Sunday 8/8 gives 8/9.
        {2021, 7, 22, true, "海の日"}, {2021, 7, 23, true, "スポーツの日"},
        {2021, 8, 8, true, "山の日"}, {2021, 8, 9, true, "振替え休日"},
        {2021, 10, 11, false, ""},
        {2022, 10, 10, true, "スポーツの日"},
        // 9/22 between 敬老の日 and 秋分の日.
        {2009, 9, 22, true, "国民の休日"}, {2015, 9, 22, true, "国民の休日"},
        // 2006: Sunday 1/1 gives 1/2; 5/4 lies between two holidays.
        {2006, 1, 2, true, "振替え休日"}, {2006, 5, 4, true, "国民の休日"},
        // 1998: Sunday 5/3 makes 5/4 a substitute day, found before anything else.
        {1998, 5, 4, true, "振替え休日"},
        // 2024: Sunday 9/22 gives 9/23.
        {2024, 9, 22, true, "秋分の日"}, {2024, 9, 23, true, "振替え休日"},
        {2024, 3, 20, true, "春分の日"}, {2023, 3, 21, true, "春分の日"},
        {2023, 9, 23, true, "秋分の日"},
        // The Showa emperor's birthday until 1988, the new names after.
        {1988, 4, 29, true, "天皇誕生日"}, {1988, 12, 23, false, ""},
        {1989, 4, 29, true, "みどりの日"}, {1989, 12, 23, true, "天皇誕生日"},
        {2007, 4, 29, true, "昭和の日"}, {2019, 12, 23, false, ""},
        // One-off days.
        {1989, 2, 24, true, "昭和天皇の大喪の礼"}, {1990, 11, 12, true, "即位礼正殿の儀"},
        {1993, 6, 9, true, "皇太子徳仁親王の結婚の儀"}, {2019, 5, 1, true, "即位の日"},
        {2019, 10, 22, true, "即位礼正殿の儀"}, {1990, 2, 24, false, ""},
        // Substitute days from 1973-04-12: Sunday 1973-02-11 had none, 4/29 did.
        {1973, 2, 12, false, ""}, {1973, 4, 30, true, "振替え休日"},
        {1973, 9, 24, true, "振替え休日"}, {1972, 10, 10, true, "体育の日"},
        // Days between holidays from 1986: not yet in 1985 (5/4 a Saturday),
        // not on a Sunday (1986), first in 1988.
        {1985, 5, 4, false, ""}, {1986, 5, 4, false, ""},
        {1987, 5, 4, true, "振替え休日"}, {1988, 5, 4, true, "国民の休日"},
        // 1970s equinoxes (the 1900-1979 constants).
        {1971, 9, 24, true, "秋分の日"}, {1972, 3, 20, true, "春分の日"},
        {1975, 9, 24, true, "秋分の日"}, {1979, 9, 24, true, "秋分の日"},
        // Plain days, and dates that do not exist.
        {2024, 6, 3, false, ""}, {2024, 2, 30, false, ""}, {2024, 13, 1, false, ""},
    };
    HolidayTable table;
    for (const Case &c : cases) {
        // The text is set before each call so that a miss must clear it. If IsHoliday left the
        // name alone for 2020-10-12, "stale" would differ from the expected empty string.
        QString name = QStringLiteral("stale");
        // The last cases must be refused, not carried over into the next month or year: 2024-13-1
        // read as 2025-1-1 would hit New Year's Day and return true.
        EXPECT_EQ(table.IsHoliday(c.year, int16_t(c.month), int16_t(c.day), &name), c.holiday)
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(name.toStdString(), c.name) << c.year << "-" << c.month << "-" << c.day;
    }
}

// Counting rows finds a day entered twice, which the sets in ReferenceYears would hide. 2024 has
// 16 rule rows and five substitute days (2/12, 5/6, 8/12, 9/23, 11/4), so 21; 2021 has 16 and the
// substitute day 8/9, so 17.
TEST(HolidayTable, RowCounts)
{
    // 2019 is the fullest year; 2021 and 2024 as worked out by hand from the rules.
    const std::pair<int, int> counts[] = {{2019, 22}, {2021, 17}, {2024, 21}, {2020, 18}};
    HolidayTable table;
    for (const auto &[year, rows] : counts) {
        table.BuildYear(uint16_t(year));
        EXPECT_EQ(table.count, rows) << year;
    }
}

// Year 0 is the state of a table that was never built, so a question about it must find no rows,
// and the first real year must still trigger a build.
TEST(HolidayTable, NewTableHoldsYearZeroWithoutRows)
{
    HolidayTable table;
    QString name = QStringLiteral("stale");
    EXPECT_FALSE(table.IsHoliday(0, 1, 1, &name));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(table.year, 0u);
    EXPECT_EQ(table.count, 0);

    // The name argument can be left out when just the yes or no matters.
    EXPECT_TRUE(table.IsHoliday(2024, 1, 1));
    EXPECT_EQ(table.year, 2024u);
}

// A rebuild can't be seen from outside, so a row the rules would never produce serves as the sign.
// 6/3 is no holiday in 2023 or 2024, and a hit on it can come only from the added row.
TEST(HolidayTable, RebuildsOnlyForAnotherYear)
{
    HolidayTable table;
    ASSERT_TRUE(table.IsHoliday(2024, 1, 1));
    // A marker row survives questions about the same year...
    ASSERT_TRUE(table.AddEntry(6, 3, QStringLiteral("marker")));
    QString name;
    EXPECT_TRUE(table.IsHoliday(2024, 6, 3, &name));
    EXPECT_EQ(name, QStringLiteral("marker"));
    // ...and is gone once another year was asked about.
    EXPECT_FALSE(table.IsHoliday(2023, 6, 3));
    EXPECT_EQ(table.year, 2023u);
    // Going back to 2024 has to work the year out again from the rules. The count of 21 below, the
    // same as in RowCounts, shows that the marker was not kept anywhere.
    EXPECT_FALSE(table.IsHoliday(2024, 6, 3));
    EXPECT_EQ(table.year, 2024u);
    EXPECT_EQ(table.count, 21);
}

// Starts from the 21 rows of 2024, so the numbers below depend on that year's rules: 30 places
// less 21 leave room for 9 more.
TEST(HolidayTable, AddEntryRefusesBeyondCapacityAndBadDates)
{
    HolidayTable table;
    table.BuildYear(2024);
    // 2024 is a leap year, but February still ends at 29. Months 13 and 0 try both ends of the
    // range, and the count afterwards shows that a refused date takes up no row.
    EXPECT_FALSE(table.AddEntry(2, 30, QStringLiteral("x")));
    EXPECT_FALSE(table.AddEntry(13, 1, QStringLiteral("x")));
    EXPECT_FALSE(table.AddEntry(0, 1, QStringLiteral("x")));
    EXPECT_EQ(table.count, 21);
    int added = 0;
    // The loop ends only when AddEntry returns false, so the refusal at a full table is what stops
    // it. The same date goes in each time, which means AddEntry must accept duplicates.
    while (table.AddEntry(12, 1, QStringLiteral("filler")))
        ++added;
    EXPECT_EQ(added, 9);
    EXPECT_EQ(table.count, 30);

    // A name longer than 30 units is cut, still terminated.
    HolidayTable other;
    // A second table is needed because the first one is full and would refuse the long name.
    other.BuildYear(2024);
    // 40 units go in and 30 must come out. RowName stops at the first zero, so equality with
    // exactly 30 letters also shows that the terminator follows directly after the last kept unit.
    ASSERT_TRUE(other.AddEntry(12, 1, QString(40, QLatin1Char('a'))));
    // New rows go to the end, so the one just added is at count - 1.
    EXPECT_EQ(RowName(other.entries[other.count - 1]), QString(30, QLatin1Char('a')));
}

TEST(HolidayTable, YearsOutsideTheFormulasStaySound)
{
    HolidayTable table;
    // Every year the table can hold: only existing dates, never past capacity;
    // holidays from the first solar year on.
    for (int year = 0; year <= UINT16_MAX; ++year) {
        // The loop counter is an int because a uint16_t would wrap from 65535 to 0 and never pass
        // the limit. The cast loses nothing in this range.
        table.BuildYear(uint16_t(year));
        ASSERT_GE(table.count, year >= 1873 ? 1 : 0) << year;
        // This has to come before the row loop: with a larger count the loop would read past the
        // 30 places. ASSERT also stops at the first bad year instead of reporting thousands.
        ASSERT_LE(table.count, 30) << year;
        for (int i = 0; i < table.count; ++i) {
            const HolidayEntry &e = table.entries[i];
            // The limit depends on the year as well as the month, so a 2/29 in a common year would
            // fail.
            ASSERT_TRUE(e.month >= 1 && e.month <= 12 && e.day >= 1
                        && e.day <= MonthDays(year, e.month))
                << year << " row " << i;
        }
    }
    // Neither far years nor years beyond 16 bits leave another year's answer wrong.
    EXPECT_TRUE(table.IsHoliday(2024, 9, 23));
    // Cut to 16 bits, 70000 would become 4464 and -1 would become 65535, both years the table can
    // hold. The answer must be false instead.
    EXPECT_FALSE(table.IsHoliday(70000, 1, 1));
    EXPECT_FALSE(table.IsHoliday(-1, 1, 1));
    // Still 2024: years out of range are turned down without touching the rows already built.
    EXPECT_EQ(table.year, 2024u);
    // 9000 is a year the table can hold, but day 0 doesn't exist. Whatever this question does to
    // the table, the next one about 2024 must be right again.
    EXPECT_FALSE(table.IsHoliday(9000, 3, 0));
    EXPECT_TRUE(table.IsHoliday(2024, 9, 23));
    EXPECT_EQ(table.count, 21);
}

// Checks the two derived rules as properties, without listing dates. 1974 is the first whole year
// with substitute days, since that rule began during 1973.
TEST(HolidayTable, SubstituteAndBetweenDaysHoldEveryYear)
{
    HolidayTable table;
    for (int year = 1974; year <= 2050; ++year) {
        table.BuildYear(uint16_t(year));
        // FindEntry gives a row index, or a negative value when no row matches. The lambda holds
        // the table by reference and so sees the rows of the year built last.
        const auto isHoliday = [&](int m, int d) { return table.FindEntry(m, d) >= 0; };
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= MonthDays(year, m); ++d) {
                // Works out the following date: 4/29 gives 4/30, and 4/30 gives 5/1. That day may
                // be a holiday in its own right, as after Sunday 2020-5-3, where 5/4 is one and
                // the substitute day falls on 5/6.
                const int m1 = d < MonthDays(year, m) ? m : m + 1;
                const int d1 = d < MonthDays(year, m) ? d + 1 : 1;
                // 12/31 would lead to month 13, which this year's rows can't answer. The check for
                // days between leaves out the first and last day of each month, so 2019-4-30 is
                // covered by the row list and not here.
                if (m1 > 12)
                    continue;
                // A Sunday holiday is always followed by a holiday.
                if (isHoliday(m, d) && WeekdayOf(year, m, d) == 1)
                    EXPECT_TRUE(isHoliday(m1, d1)) << year << "-" << m << "-" << d;
                // No weekday is left between two holidays (from 1986).
                if (year >= 1986 && d > 1 && d < MonthDays(year, m) && !isHoliday(m, d)
                    && WeekdayOf(year, m, d) != 1)
                    EXPECT_FALSE(isHoliday(m, d - 1) && isHoliday(m, d + 1))
                        << year << "-" << m << "-" << d;
            }
    }
}

// Equinox days 1955-2027 from the Cabinet Office list of holidays
// (内閣府「国民の祝日」について, syukujitsu.csv); 1955-1979 exercise the older constants.
TEST(HolidayTable, EquinoxDaysAgreeWithTheCabinetOfficeList)
{
    // The index is the year less 1955, so the sixth value, 20, belongs to 1960. A value added or
    // dropped shifts all later years.
    const int vernal[] = {
        21, 21, 21, 21, 21, 20, 21, 21, 21, 20, 21, 21, 21, 20, 21, // 1955-1969
        21, 21, 20, 21, 21, 21, 20, 21, 21, 21,                     // 1970s
        20, 21, 21, 21, 20, 21, 21, 21, 20, 21,                     // 1980s
        21, 21, 20, 20, 21, 21, 20, 20, 21, 21,                     // 1990s
        20, 20, 21, 21, 20, 20, 21, 21, 20, 20,                     // 2000s
        21, 21, 20, 20, 21, 21, 20, 20, 21, 21,                     // 2010s
        20, 20, 21, 21, 20, 20, 20, 21,                             // 2020-2027
    };
    const int autumnal[] = {
        24, 23, 23, 23, 24, 23, 23, 23, 24, 23, 23, 23, 24, 23, 23, // 1955-1969
        23, 24, 23, 23, 23, 24, 23, 23, 23, 24,                     // 1970s
        23, 23, 23, 23, 23, 23, 23, 23, 23, 23,                     // 1980s
        23, 23, 23, 23, 23, 23, 23, 23, 23, 23,                     // 1990s
        23, 23, 23, 23, 23, 23, 23, 23, 23, 23,                     // 2000s
        23, 23, 22, 23, 23, 23, 22, 23, 23, 23,                     // 2010s
        22, 23, 23, 23, 22, 23, 23, 23,                             // 2020-2027
    };
    // Both lists must hold 73 values, 1955 to 2027 inclusive. A miscount stops the build instead
    // of pairing days with the wrong years.
    static_assert(std::size(vernal) == 2027 - 1955 + 1 && std::size(autumnal) == std::size(vernal));
    HolidayTable table;
    for (int i = 0; i < int(std::size(vernal)); ++i) {
        const int year = 1955 + i;
        QString name;
        EXPECT_TRUE(table.IsHoliday(year, 3, int16_t(vernal[i]), &name)) << year;
        EXPECT_EQ(name.toStdString(), "春分の日") << year;
        // The date alone would prove too little, hence the name check that follows: in 2024 both
        // 9/22 and 9/23 are holidays, but 9/23 is the substitute day and not the equinox.
        EXPECT_TRUE(table.IsHoliday(year, 9, int16_t(autumnal[i]), &name)) << year;
        EXPECT_EQ(name.toStdString(), "秋分の日") << year;
    }
}

// Equinox days 2099-2150 by the formulas of 新こよみ便利帳 (恒星社厚生閣) for
// 1980-2099 (20.8431 / 23.2488) and 2100-2150 (21.8510 / 24.2488 + 0.242194
// (Y - 1980) - INT((Y - 1980) / 4)), as quoted in oshiete.goo.ne.jp/qa/62411
// and used by koyomi8.com/syunbun.htm, except 2107: the formula gives 9/24,
// but the sun reaches 180 degrees at 23:36 JST on 9/23 by PyEphem, 23:39 by
// the program's own sky. Every day agrees with PyEphem. 2100 is no leap
// year: 3/20 and 9/23.
TEST(HolidayTable, EquinoxDaysPast2099)
{
    const int vernal[] = {
        20,                                                         // 2099
        20, 21, 21, 21, 20, 21, 21, 21, 20, 21,                     // 2100s
        21, 21, 20, 21, 21, 21, 20, 21, 21, 21,                     // 2110s
        20, 21, 21, 21, 20, 20, 21, 21, 20, 20,                     // 2120s
        21, 21, 20, 20, 21, 21, 20, 20, 21, 21,                     // 2130s
        20, 20, 21, 21, 20, 20, 21, 21, 20, 20,                     // 2140s
        21,                                                         // 2150
    };
    // The formula's result is cut, not rounded, and some years are very close: for 2140 it gives
    // 24.2488 + 38.7510 - 40 = 22.9998, hence 22. For 2103 it gives 24.2488 + 29.7899 - 30 =
    // 24.0387, the one 24 in this list.
    const int autumnal[] = {
        23,                                                         // 2099
        23, 23, 23, 24, 23, 23, 23, 23, 23, 23,                     // 2100s
        23, 23, 23, 23, 23, 23, 23, 23, 23, 23,                     // 2110s
        23, 23, 23, 23, 23, 23, 23, 23, 23, 23,                     // 2120s
        23, 23, 23, 23, 23, 23, 23, 23, 23, 23,                     // 2130s
        22, 23, 23, 23, 22, 23, 23, 23, 22, 23,                     // 2140s
        23,                                                         // 2150
    };
    // 52 values, one for each year from 2099 to 2150, both ends included.
    static_assert(std::size(vernal) == 2150 - 2099 + 1 && std::size(autumnal) == std::size(vernal));
    HolidayTable table;
    for (int i = 0; i < int(std::size(vernal)); ++i) {
        const int year = 2099 + i;
        QString name;
        EXPECT_TRUE(table.IsHoliday(year, 3, int16_t(vernal[i]), &name)) << year;
        EXPECT_EQ(name.toStdString(), "春分の日") << year;
        EXPECT_TRUE(table.IsHoliday(year, 9, int16_t(autumnal[i]), &name)) << year;
        EXPECT_EQ(name.toStdString(), "秋分の日") << year;
    }
}

// Every holiday and substitute / in-between day of the year, from the Cabinet
// Office list (内閣府「国民の祝日」について, syukujitsu.csv, 1955-2027).
TEST(HolidayTable, ReferenceYears)
{
    // Dates only; the names are checked in Lookups and the row lists. A list split over two
    // literals needs the space at the end of the first part, or two dates would run together.
    const std::pair<int, const char *> years[] = {
        {1970, "1/1 1/15 2/11 3/21 4/29 5/3 5/5 9/15 9/23 10/10 11/3 11/23"},
        {1971, "1/1 1/15 2/11 3/21 4/29 5/3 5/5 9/15 9/24 10/10 11/3 11/23"},
        {1973, "1/1 1/15 2/11 3/21 4/29 4/30 5/3 5/5 9/15 9/23 9/24 10/10 11/3 11/23"},
        {1974, "1/1 1/15 2/11 3/21 4/29 5/3 5/5 5/6 9/15 9/16 9/23 10/10 11/3 11/4 11/23"},
        {1975, "1/1 1/15 2/11 3/21 4/29 5/3 5/5 9/15 9/24 10/10 11/3 11/23 11/24"},
        {1976, "1/1 1/15 2/11 3/20 4/29 5/3 5/5 9/15 9/23 10/10 10/11 11/3 11/23"},
        {1978, "1/1 1/2 1/15 1/16 2/11 3/21 4/29 5/3 5/5 9/15 9/23 10/10 11/3 11/23"},
        {1979, "1/1 1/15 2/11 2/12 3/21 4/29 4/30 5/3 5/5 9/15 9/24 10/10 11/3 11/23"},
        {1980, "1/1 1/15 2/11 3/20 4/29 5/3 5/5 9/15 9/23 10/10 11/3 11/23 11/24"},
        {1981, "1/1 1/15 2/11 3/21 4/29 5/3 5/4 5/5 9/15 9/23 10/10 11/3 11/23"},
        {1982, "1/1 1/15 2/11 3/21 3/22 4/29 5/3 5/5 9/15 9/23 10/10 10/11 11/3 11/23"},
        {1984, "1/1 1/2 1/15 1/16 2/11 3/20 4/29 4/30 5/3 5/5 9/15 9/23 9/24 10/10 11/3 11/23"},
        {1985, "1/1 1/15 2/11 3/21 4/29 5/3 5/5 5/6 9/15 9/16 9/23 10/10 11/3 11/4 11/23"},
        {1986, "1/1 1/15 2/11 3/21 4/29 5/3 5/5 9/15 9/23 10/10 11/3 11/23 11/24"},
        {1987, "1/1 1/15 2/11 3/21 4/29 5/3 5/4 5/5 9/15 9/23 10/10 11/3 11/23"},
        {1988, "1/1 1/15 2/11 3/20 3/21 4/29 5/3 5/4 5/5 9/15 9/23 10/10 11/3 11/23"},
        {1989, "1/1 1/2 1/15 1/16 2/11 2/24 3/21 4/29 5/3 5/4 5/5 9/15 9/23 10/10 11/3 11/23 "
               "12/23"},
        {1990, "1/1 1/15 2/11 2/12 3/21 4/29 4/30 5/3 5/4 5/5 9/15 9/23 9/24 10/10 11/3 11/12 "
               "11/23 12/23 12/24"},
        {1991, "1/1 1/15 2/11 3/21 4/29 5/3 5/4 5/5 5/6 9/15 9/16 9/23 10/10 11/3 11/4 11/23 "
               "12/23"},
        {1993, "1/1 1/15 2/11 3/20 4/29 5/3 5/4 5/5 6/9 9/15 9/23 10/10 10/11 11/3 11/23 12/23"},
        {1996, "1/1 1/15 2/11 2/12 3/20 4/29 5/3 5/4 5/5 5/6 7/20 9/15 9/16 9/23 10/10 11/3 11/4 "
               "11/23 12/23"},
        {1997, "1/1 1/15 2/11 3/20 4/29 5/3 5/5 7/20 7/21 9/15 9/23 10/10 11/3 11/23 11/24 12/23"},
        {1998, "1/1 1/15 2/11 3/21 4/29 5/3 5/4 5/5 7/20 9/15 9/23 10/10 11/3 11/23 12/23"},
        {1999, "1/1 1/15 2/11 3/21 3/22 4/29 5/3 5/4 5/5 7/20 9/15 9/23 10/10 10/11 11/3 11/23 "
               "12/23"},
        {2000, "1/1 1/10 2/11 3/20 4/29 5/3 5/4 5/5 7/20 9/15 9/23 10/9 11/3 11/23 12/23"},
        {2001, "1/1 1/8 2/11 2/12 3/20 4/29 4/30 5/3 5/4 5/5 7/20 9/15 9/23 9/24 10/8 11/3 11/23 "
               "12/23 12/24"},
        {2003, "1/1 1/13 2/11 3/21 4/29 5/3 5/5 7/21 9/15 9/23 10/13 11/3 11/23 11/24 12/23"},
        {2005, "1/1 1/10 2/11 3/20 3/21 4/29 5/3 5/4 5/5 7/18 9/19 9/23 10/10 11/3 11/23 12/23"},
        {2006, "1/1 1/2 1/9 2/11 3/21 4/29 5/3 5/4 5/5 7/17 9/18 9/23 10/9 11/3 11/23 12/23"},
        {2007, "1/1 1/8 2/11 2/12 3/21 4/29 4/30 5/3 5/4 5/5 7/16 9/17 9/23 9/24 10/8 11/3 11/23 "
               "12/23 12/24"},
        {2008, "1/1 1/14 2/11 3/20 4/29 5/3 5/4 5/5 5/6 7/21 9/15 9/23 10/13 11/3 11/23 11/24 "
               "12/23"},
        {2009, "1/1 1/12 2/11 3/20 4/29 5/3 5/4 5/5 5/6 7/20 9/21 9/22 9/23 10/12 11/3 11/23 "
               "12/23"},
        {2012, "1/1 1/2 1/9 2/11 3/20 4/29 4/30 5/3 5/4 5/5 7/16 9/17 9/22 10/8 11/3 11/23 12/23 "
               "12/24"},
        {2015, "1/1 1/12 2/11 3/21 4/29 5/3 5/4 5/5 5/6 7/20 9/21 9/22 9/23 10/12 11/3 11/23 "
               "12/23"},
        {2016, "1/1 1/11 2/11 3/20 3/21 4/29 5/3 5/4 5/5 7/18 8/11 9/19 9/22 10/10 11/3 11/23 "
               "12/23"},
        {2018, "1/1 1/8 2/11 2/12 3/21 4/29 4/30 5/3 5/4 5/5 7/16 8/11 9/17 9/23 9/24 10/8 11/3 "
               "11/23 12/23 12/24"},
        {2019, "1/1 1/14 2/11 3/21 4/29 4/30 5/1 5/2 5/3 5/4 5/5 5/6 7/15 8/11 8/12 9/16 9/23 "
               "10/14 10/22 11/3 11/4 11/23"},
        {2020, "1/1 1/13 2/11 2/23 2/24 3/20 4/29 5/3 5/4 5/5 5/6 7/23 7/24 8/10 9/21 9/22 11/3 "
               "11/23"},
        {2021, "1/1 1/11 2/11 2/23 3/20 4/29 5/3 5/4 5/5 7/22 7/23 8/8 8/9 9/20 9/23 11/3 11/23"},
        {2023, "1/1 1/2 1/9 2/11 2/23 3/21 4/29 5/3 5/4 5/5 7/17 8/11 9/18 9/23 10/9 11/3 11/23"},
        {2024, "1/1 1/8 2/11 2/12 2/23 3/20 4/29 5/3 5/4 5/5 5/6 7/15 8/11 8/12 9/16 9/22 9/23 "
               "10/14 11/3 11/4 11/23"},
        {2025, "1/1 1/13 2/11 2/23 2/24 3/20 4/29 5/3 5/4 5/5 5/6 7/21 8/11 9/15 9/23 10/13 11/3 "
               "11/23 11/24"},
        {2026, "1/1 1/12 2/11 2/23 3/20 4/29 5/3 5/4 5/5 5/6 7/20 8/11 9/21 9/22 9/23 10/12 11/3 "
               "11/23"},
        {2027, "1/1 1/11 2/11 2/23 3/21 3/22 4/29 5/3 5/4 5/5 7/19 8/11 9/20 9/23 10/11 11/3 "
               "11/23"},
    };
    HolidayTable table;
    for (const auto &[year, list] : years) {
        std::set<std::pair<int, int>> expected;
        // Latin-1 is enough for digits, slashes and spaces. Items must be separated by exactly one
        // space: a double one would give an empty item with no second part for parts.at(1) to
        // read.
        for (const QString &item : QString::fromLatin1(list).split(QLatin1Char(' '))) {
            const QStringList parts = item.split(QLatin1Char('/'));
            expected.insert({parts.at(0).toInt(), parts.at(1).toInt()});
        }
        std::set<std::pair<int, int>> marked;
        // Asks about each existing date of the year and not just the listed ones, so a holiday too
        // many fails as surely as a missing one.
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= MonthDays(year, m); ++d)
                if (table.IsHoliday(year, int16_t(m), int16_t(d)))
                    marked.insert({m, d});
        EXPECT_EQ(marked, expected) << year;
    }
}

} // namespace
