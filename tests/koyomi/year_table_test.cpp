#include <gtest/gtest.h>

#include "Astronomy.h"
#include "Calendar.h"

namespace {

using namespace koyomi;

TEST(YearTable, OnlyThe2033WindowNeedsTheConvention)
{
    // Each year's months are numbered from 冬至 of the year before to 春分
    // of the year after; only 2033 (秋分 and 冬至 one month apart) breaks the rules.
    for (int year = 1900; year <= 2100; ++year)
        EXPECT_EQ(BuildYearTable(year).fixedMonthDropped, year == 2033) << year;
}

TEST(YearTable, MonthsCoverTheYear)
{
    for (int year : {1900, 1975, 2033, 2050, 2100}) {
        const YearTable table = BuildYearTable(year);
        ASSERT_FALSE(table.months.empty());
        EXPECT_LE(table.months.front().firstDay, DayNumberFromCivil(year, 1, 1));
        EXPECT_GT(table.monthsEnd, DayNumberFromCivil(year, 12, 31));
        EXPECT_EQ(CachedYearTable(year)->monthsEnd, table.monthsEnd);
    }
    EXPECT_EQ(CachedYearTable(kFirstServedYear - 1), nullptr);
    EXPECT_EQ(CachedYearTable(kLastServedYear + 1), nullptr);
}

TEST(YearTable, TablesOfTheBuildAreTheComputedOnes)
{
    // The library answers from tables written at build time; they must be
    // what BuildYearTable works out now, for every served year.
    for (int year = kFirstServedYear; year <= kLastServedYear; ++year) {
        const YearTable computed = BuildYearTable(year);
        const YearTable *stored = CachedYearTable(year);
        ASSERT_NE(stored, nullptr) << year;
        EXPECT_EQ(stored->year, year);
        ASSERT_EQ(stored->months.size(), computed.months.size()) << year;
        for (size_t i = 0; i < computed.months.size(); ++i) {
            EXPECT_EQ(stored->months[i].firstDay, computed.months[i].firstDay) << year;
            EXPECT_EQ(stored->months[i].number, computed.months[i].number) << year;
            EXPECT_EQ(stored->months[i].leap, computed.months[i].leap) << year;
        }
        EXPECT_EQ(stored->monthsEnd, computed.monthsEnd) << year;
        for (int i = 0; i < kTermCount; ++i)
            EXPECT_EQ(stored->termDay[i], computed.termDay[i]) << year << " term " << i;
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(stored->dohyoFirstDay[s], computed.dohyoFirstDay[s]) << year;
            EXPECT_EQ(stored->dohyoLastDay[s], computed.dohyoLastDay[s]) << year;
        }
        EXPECT_EQ(stored->nyubaiDay, computed.nyubaiDay) << year;
        EXPECT_EQ(stored->hangeshoDay, computed.hangeshoDay) << year;
        EXPECT_EQ(stored->fixedMonthDropped, computed.fixedMonthDropped) << year;
    }
}

TEST(YearTable, RainySeasonDaysFallInJuneAndJuly)
{
    // KisetuDll answers them as days of June and July: 入梅 (80 degrees)
    // comes after 芒種 (75) and 半夏生 (100) after 夏至 (90), every year.
    constexpr int kBoshu = 10, kGeshi = 11;
    for (int year = kFirstServedYear; year <= kLastServedYear; ++year) {
        const YearTable *table = CachedYearTable(year);
        int y, m, d;
        CivilFromDayNumber(table->nyubaiDay, y, m, d);
        EXPECT_TRUE(y == year && m == 6) << year;
        EXPECT_GT(table->nyubaiDay, table->termDay[kBoshu]) << year;
        CivilFromDayNumber(table->hangeshoDay, y, m, d);
        EXPECT_TRUE(y == year && m == 7) << year;
        EXPECT_GT(table->hangeshoDay, table->termDay[kGeshi]) << year;
    }
}

} // namespace
