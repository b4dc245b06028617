#pragma once
// The old calendar, the solar terms and the sexagenary day of a year, worked
// out once per Gregorian year and kept. Days are day numbers (see
// DayNumberFromCivil), in Japanese standard time.
#include <vector>

namespace koyomi {

inline constexpr int kFirstServedYear = 1900;
inline constexpr int kLastServedYear = 2100;

// Solar terms in the order of a Gregorian year: index i is the sun at
// 285 + 15 i degrees, 0 小寒, 2 立春, 5 春分, 17 秋分, 23 冬至.
inline constexpr int kTermCount = 24;
inline constexpr int kRisshunTerm = 2;
inline constexpr int kVernalEquinoxTerm = 5;
inline constexpr int kAutumnalEquinoxTerm = 17;

struct LunarMonth {
    long firstDay = 0;
    int number = 0; // 1..12
    bool leap = false;
};

struct LunarDate {
    int month = 0; // negative for a leap month
    int day = 0;
};

struct YearTable {
    int year = 0;
    // Months overlapping the year, in order, and the first day after the last.
    std::vector<LunarMonth> months;
    long monthsEnd = 0;
    long termDay[kTermCount] = {};
    // 土用の入り (sun at 297, 27, 117, 207 degrees) and the day each period
    // ends on (the day before 立春, 立夏, 立秋, 立冬).
    long dohyoFirstDay[4] = {};
    long dohyoLastDay[4] = {};
    // 入梅 and 半夏生: the sun at 80 and 100 degrees.
    long nyubaiDay = 0;
    long hangeshoDay = 0;
    // True when the 天保暦 rules fixing months 2, 5, 8 and 11 could not all
    // hold and one fixed month had to give way (see BuildYearTable).
    bool fixedMonthDropped = false;
};

// Works out the table of a year in kFirstServedYear..kLastServedYear (about
// 3 ms each).
YearTable BuildYearTable(int year);
// The table of a served year as the build worked it out with BuildYearTable
// (koyomi/gen/MakeYearTables.cpp writes them), kept for the life of the
// library; nullptr outside the served years.
const YearTable *CachedYearTable(int year);

// Lunar date of a day of the table's year.
LunarDate LunarDateOf(const YearTable &table, long dayNumber);
// Index of the term falling on the day, or -1.
int TermOf(const YearTable &table, long dayNumber);
bool IsDohyo(const YearTable &table, long dayNumber);
// Position in the sexagenary cycle, 0 甲子 .. 59 癸亥.
int SexagenaryIndex(long dayNumber);
// Position of the year that holds the day, the year turning at 立春 as the
// almanac counts it (1984 from its 立春 is 甲子).
int YearSexagenaryIndex(const YearTable &table, long dayNumber);

} // namespace koyomi
