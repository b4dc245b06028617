// The C interface of libkoyomi.so, as a caller sees it.
#include <gtest/gtest.h>

#include <iconv.h>

#include <map>
#include <string>

#include "koyomi.h"

namespace {

std::string Utf8FromCp932(const char *text)
{
    iconv_t converter = iconv_open("UTF-8", "CP932");
    std::string in(text);
    std::string out(in.size() * 3 + 1, '\0');
    char *inPointer = in.data();
    char *outPointer = out.data();
    size_t inLeft = in.size();
    size_t outLeft = out.size();
    const size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    if (result == size_t(-1))
        return "<not CP932>";
    out.resize(out.size() - outLeft);
    return out;
}

struct Day {
    std::string rokuyo;
    int lunarMonth = 0;
    int lunarDay = 0;
    std::string cycle;
    int stem = 0;
    std::string term;
    int termState = 0;
};

Day Query(int year, int month, int day)
{
    int32_t scratch = 0;
    SetdataDll(35.68, 139.75, 0, 0, year, month, day, &scratch);
    Day result;
    int32_t lunarMonth = 99, lunarDay = 99, stem = 99, other = 0, termState = 99;
    result.rokuyo = Utf8FromCp932(RokuyoDll(&lunarMonth, &lunarDay, &scratch));
    result.cycle = Utf8FromCp932(EtoDll(3, &stem, &other));
    result.term = Utf8FromCp932(SekkiDll(&scratch, &termState, &other));
    result.lunarMonth = lunarMonth;
    result.lunarDay = lunarDay;
    result.stem = stem;
    result.termState = termState;
    return result;
}

struct Date {
    int year, month, day;
};

void CivilFromDayNumber(long n, Date &date)
{
    const long a = n + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
    const long d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
    date.day = int(e - (153 * m + 2) / 5 + 1);
    date.month = int(m + 3 - 12 * (m / 10));
    date.year = int(100 * b + d - 4800 + m / 10);
}

long DayNumber(int year, int month, int day)
{
    const long a = (14 - month) / 12, y = year + 4800L - a, m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

TEST(KoyomiLibrary, OldNewYearsDays)
{
    // 旧暦1月1日. Sources: 2023..2025 as given with the task; 1975, 1985,
    // 2010, 2030 Chinese New Year lists (same day in Japan: the new moon is
    // not between 0h and 1h JST); 1997-02-08 (Japan; China 02-07) from the
    // Hatena keyword 旧正月; 2000..2012 ja.wikipedia 旧正月; 2013..2017
    // こよみのページ 2013-02-10; 2018, 2019 goo blog quoting ja.wikipedia;
    // 2020 Hatena blog; 2022, 2026 miyakyo0001.com.
    const Date rows[] = {
        {1975, 2, 11}, {1985, 2, 20}, {1997, 2, 8}, {2000, 2, 5}, {2001, 1, 24}, {2002, 2, 12},
        {2003, 2, 1}, {2004, 1, 22}, {2005, 2, 9}, {2006, 1, 29}, {2007, 2, 18}, {2008, 2, 7},
        {2009, 1, 26}, {2010, 2, 14}, {2011, 2, 3}, {2012, 1, 23}, {2013, 2, 10}, {2014, 1, 31},
        {2015, 2, 19}, {2016, 2, 8}, {2017, 1, 28}, {2018, 2, 16}, {2019, 2, 5}, {2020, 1, 25},
        {2022, 2, 1}, {2023, 1, 22}, {2024, 2, 10}, {2025, 1, 29}, {2026, 2, 17}, {2030, 2, 3},
    };
    for (const Date &r : rows) {
        const Day day = Query(r.year, r.month, r.day);
        EXPECT_EQ(day.lunarMonth, 1) << r.year;
        EXPECT_EQ(day.lunarDay, 1) << r.year;
        EXPECT_EQ(day.rokuyo, "先勝") << r.year; // (1 + 1) mod 6 = 2
    }
}

TEST(KoyomiLibrary, LeapMonths)
{
    // Leap months as given with the task; 2020 閏4月 began on 2020-05-23
    // (Hatena blog, 2021-02-05), 2014 閏9月 on 2014-10-24 (new moon list
    // of koyominote.com), 2033 閏11月 on 2033-12-22 (the convention the
    // 日本カレンダー暦文化振興協会 recommends).
    struct Row {
        int year, leapMonth;
        Date firstDay; // {0,0,0} where not checked
    };
    const Row rows[] = {
        {2012, 3, {0, 0, 0}}, {2014, 9, {2014, 10, 24}}, {2017, 5, {0, 0, 0}},
        {2020, 4, {2020, 5, 23}}, {2023, 2, {0, 0, 0}}, {2033, 11, {2033, 12, 22}},
    };
    for (const Row &r : rows) {
        std::map<int, long> leapDays; // leap month number -> its days in the year
        for (long n = DayNumber(r.year, 1, 1); n <= DayNumber(r.year, 12, 31); ++n) {
            Date date;
            CivilFromDayNumber(n, date);
            const Day day = Query(date.year, date.month, date.day);
            if (day.lunarMonth < 0)
                ++leapDays[-day.lunarMonth];
        }
        ASSERT_EQ(leapDays.size(), 1u) << r.year;
        EXPECT_EQ(leapDays.begin()->first, r.leapMonth) << r.year;
        if (r.firstDay.year) {
            const Day first = Query(r.firstDay.year, r.firstDay.month, r.firstDay.day);
            EXPECT_EQ(first.lunarMonth, -r.leapMonth) << r.year;
            EXPECT_EQ(first.lunarDay, 1) << r.year;
            const long before = DayNumber(r.firstDay.year, r.firstDay.month, r.firstDay.day) - 1;
            Date date;
            CivilFromDayNumber(before, date);
            EXPECT_EQ(Query(date.year, date.month, date.day).lunarMonth, r.leapMonth) << r.year;
        }
    }
}

TEST(KoyomiLibrary, NewYearsDaysAndLeapMonths1900To2100)
{
    // 旧暦1月1日, the leap month and its first day, from the published lunar
    // table for 1900..2100 (Hong Kong Observatory data as tabulated in
    // jjonline/calendar.js, lunarInfo): every fifth year and further years
    // with a leap month. That table is China's (UTC+8); left out are the
    // years whose new moon or principal term falls in the first hour of the
    // JST day, so that Japan's day is one later: new years 1916, 1944, 1954,
    // 1958, 1966, 1988, 1997 (Japan 02-08, hermetic.ch), 2027, 2028, 2061,
    // 2089, 2092; leap months 1914, 1919, 1925, 2012 (Japan 閏3月), 2017
    // (Japan 閏5月), 2099.
    struct Row {
        int year;
        struct {
            int month, day;
        } newYear;
        int leapMonth; // 0: none
        Date leapFirstDay;
    };
    const Row rows[] = {
        {1900, {1, 31}, 8, {1900, 9, 24}}, {1905, {2, 4}, 0, {0, 0, 0}},
        {1910, {2, 10}, 0, {0, 0, 0}}, {1915, {2, 14}, 0, {0, 0, 0}},
        {1920, {2, 20}, 0, {0, 0, 0}}, {1930, {1, 30}, 6, {1930, 7, 26}},
        {1935, {2, 4}, 0, {0, 0, 0}}, {1940, {2, 8}, 0, {0, 0, 0}},
        {1945, {2, 13}, 0, {0, 0, 0}}, {1950, {2, 17}, 0, {0, 0, 0}},
        {1955, {1, 24}, 3, {1955, 4, 22}}, {1960, {1, 28}, 6, {1960, 7, 24}},
        {1965, {2, 2}, 0, {0, 0, 0}}, {1970, {2, 6}, 0, {0, 0, 0}},
        {1975, {2, 11}, 0, {0, 0, 0}}, {1980, {2, 16}, 0, {0, 0, 0}},
        {1985, {2, 20}, 0, {0, 0, 0}}, {1990, {1, 27}, 5, {1990, 6, 23}},
        {1995, {1, 31}, 8, {1995, 9, 25}}, {2000, {2, 5}, 0, {0, 0, 0}},
        {2005, {2, 9}, 0, {0, 0, 0}}, {2010, {2, 14}, 0, {0, 0, 0}},
        {2015, {2, 19}, 0, {0, 0, 0}}, {2020, {1, 25}, 4, {2020, 5, 23}},
        {2025, {1, 29}, 6, {2025, 7, 25}}, {2030, {2, 3}, 0, {0, 0, 0}},
        {2035, {2, 8}, 0, {0, 0, 0}}, {2040, {2, 12}, 0, {0, 0, 0}},
        {2045, {2, 17}, 0, {0, 0, 0}}, {2050, {1, 23}, 3, {2050, 4, 21}},
        {2055, {1, 28}, 6, {2055, 7, 24}}, {2060, {2, 2}, 0, {0, 0, 0}},
        {2065, {2, 5}, 0, {0, 0, 0}}, {2070, {2, 11}, 0, {0, 0, 0}},
        {2075, {2, 15}, 0, {0, 0, 0}}, {2080, {1, 22}, 3, {2080, 4, 20}},
        {2085, {1, 26}, 5, {2085, 6, 22}}, {2090, {1, 30}, 8, {2090, 9, 24}},
        {2095, {2, 5}, 0, {0, 0, 0}}, {2100, {2, 9}, 0, {0, 0, 0}},
        {1903, {1, 29}, 5, {1903, 6, 25}}, {1906, {1, 25}, 4, {1906, 5, 23}},
        {1911, {1, 30}, 6, {1911, 7, 26}}, {1933, {1, 26}, 5, {1933, 6, 23}},
        {1938, {1, 31}, 7, {1938, 8, 25}}, {1941, {1, 27}, 6, {1941, 7, 24}},
        {1947, {1, 22}, 2, {1947, 3, 23}}, {1963, {1, 25}, 4, {1963, 5, 23}},
        {1971, {1, 27}, 5, {1971, 6, 23}}, {1984, {2, 2}, 10, {1984, 11, 23}},
        {2004, {1, 22}, 2, {2004, 3, 21}}, {2031, {1, 23}, 3, {2031, 4, 22}},
        {2042, {1, 22}, 2, {2042, 3, 22}}, {2063, {1, 29}, 7, {2063, 8, 24}},
        {2066, {1, 26}, 5, {2066, 6, 23}}, {2071, {1, 31}, 8, {2071, 9, 24}},
        {2077, {1, 24}, 4, {2077, 5, 22}}, {2093, {1, 27}, 6, {2093, 7, 23}},
        {2096, {1, 25}, 4, {2096, 5, 22}},
    };
    for (const Row &r : rows) {
        const Day first = Query(r.year, r.newYear.month, r.newYear.day);
        EXPECT_EQ(first.lunarMonth, 1) << r.year;
        EXPECT_EQ(first.lunarDay, 1) << r.year;
        // The new year's eve closes the 12th month (or its leap month).
        Date eve;
        CivilFromDayNumber(DayNumber(r.year, r.newYear.month, r.newYear.day) - 1, eve);
        const Day before = Query(eve.year, eve.month, eve.day);
        EXPECT_EQ(before.lunarMonth < 0 ? -before.lunarMonth : before.lunarMonth, 12) << r.year;

        int leapMonth = 0;
        long leapFirst = 0;
        for (long n = DayNumber(r.year, 1, 1); n <= DayNumber(r.year, 12, 31); ++n) {
            Date date;
            CivilFromDayNumber(n, date);
            const Day day = Query(date.year, date.month, date.day);
            if (day.lunarMonth < 0 && day.lunarDay == 1) {
                leapMonth = -day.lunarMonth;
                leapFirst = n;
            }
        }
        EXPECT_EQ(leapMonth, r.leapMonth) << r.year;
        if (r.leapMonth)
            EXPECT_EQ(leapFirst, DayNumber(r.leapFirstDay.year, r.leapFirstDay.month, r.leapFirstDay.day))
                << r.year;
    }
}

TEST(KoyomiLibrary, DaysAcrossMidnightFollowThePublishedDay)
{
    // Solar terms within minutes of midnight JST in years the national
    // almanac has published: 2021 立春 02-03 23:59 (国立天文台 via jiji.com,
    // "124年ぶり"); 節分 on 1984-02-04 and 2025-02-02 (国立天文台暦計算室 in
    // the same report), so 立春 on 1984-02-05 and 2025-02-03; 2008 立春
    // 02-04 20:00 (暦要項 2008).
    struct Row {
        Date date;
        const char *term;
    };
    const Row rows[] = {
        {{2021, 2, 3}, "立春"}, {{2021, 2, 2}, "土用"}, {{1984, 2, 5}, "立春"},
        {{1984, 2, 4}, "土用"}, {{2025, 2, 3}, "立春"}, {{2008, 2, 4}, "立春"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(Query(r.date.year, r.date.month, r.date.day).term, r.term)
            << r.date.year << "-" << r.date.month << "-" << r.date.day;
}

TEST(KoyomiLibrary, The2033Convention)
{
    // 閏11月案: 7月 7-26, 8月 8-25, 9月 9-23, 10月 10-23, 11月 11-22,
    // 閏11月 12-22, 12月 2034-01-20, 正月 2034-02-19 (suikawiki 閏11月案,
    // ja.wikipedia 旧暦2033年問題: new moons in JST).
    struct Row {
        Date date;
        int lunarMonth, lunarDay;
    };
    const Row rows[] = {
        {{2033, 7, 26}, 7, 1}, {{2033, 8, 25}, 8, 1}, {{2033, 9, 22}, 8, 29},
        {{2033, 9, 23}, 9, 1}, {{2033, 10, 23}, 10, 1}, {{2033, 11, 22}, 11, 1},
        {{2033, 12, 21}, 11, 30}, {{2033, 12, 22}, -11, 1}, {{2034, 1, 19}, -11, 29},
        {{2034, 1, 20}, 12, 1}, {{2034, 2, 19}, 1, 1}, {{2034, 3, 20}, 2, 1},
    };
    for (const Row &r : rows) {
        const Day day = Query(r.date.year, r.date.month, r.date.day);
        EXPECT_EQ(day.lunarMonth, r.lunarMonth) << r.date.year << "-" << r.date.month << "-" << r.date.day;
        EXPECT_EQ(day.lunarDay, r.lunarDay) << r.date.year << "-" << r.date.month << "-" << r.date.day;
    }
    // A leap month counts with its number: 11 + 1 → 大安.
    EXPECT_EQ(Query(2033, 12, 22).rokuyo, "大安");
}

TEST(KoyomiLibrary, DaysOfTheAlmanac)
{
    // 2024-01-01: 旧暦11月20日, 甲子, 赤口 (calendar.starcrawler.net; the
    // 甲子 also koyomishokunin.com); 2023-01-06 甲子 (chaimu-no-yume 2023年1月
    // こよみ). 2008 terms and 土用 from 暦要項 2008; the 土用 of spring runs
    // from 04-17 to the day before 立夏 (05-05).
    struct Row {
        Date date;
        int lunarMonth, lunarDay;
        const char *cycle;
        int stem;
        const char *rokuyo; // nullptr where not checked
        const char *term;
    };
    const Row rows[] = {
        {{2024, 1, 1}, 11, 20, "甲子", 0, "赤口", "－－"},
        {{2023, 1, 6}, 12, 15, "甲子", 0, nullptr, "小寒"},
        {{2024, 1, 2}, 11, 21, "乙丑", 1, "先勝", "－－"},
        {{2024, 3, 20}, 2, 11, "癸未", 9, nullptr, "春分"},
        {{2008, 4, 16}, 3, 11, nullptr, -1, nullptr, "－－"},
        {{2008, 4, 17}, 3, 12, nullptr, -1, nullptr, "土用"},
        {{2008, 4, 20}, 3, 15, nullptr, -1, nullptr, "穀雨"},
        {{2008, 5, 4}, 3, 29, nullptr, -1, nullptr, "土用"},
        {{2008, 5, 5}, 4, 1, nullptr, -1, nullptr, "立夏"},
        {{2008, 9, 23}, 8, 24, nullptr, -1, nullptr, "秋分"},
        {{2008, 12, 21}, 11, 24, nullptr, -1, nullptr, "冬至"},
    };
    for (const Row &r : rows) {
        const Day day = Query(r.date.year, r.date.month, r.date.day);
        const std::string at = std::to_string(r.date.year) + "-" + std::to_string(r.date.month) + "-"
            + std::to_string(r.date.day);
        EXPECT_EQ(day.lunarMonth, r.lunarMonth) << at;
        EXPECT_EQ(day.lunarDay, r.lunarDay) << at;
        if (r.cycle) {
            EXPECT_EQ(day.cycle, r.cycle) << at;
            EXPECT_EQ(day.stem, r.stem) << at;
        }
        if (r.rokuyo)
            EXPECT_EQ(day.rokuyo, r.rokuyo) << at;
        EXPECT_EQ(day.term, r.term) << at;
        EXPECT_EQ(day.termState, r.date.year) << at;
    }
}

TEST(KoyomiLibrary, KisetuDll)
{
    // 暦要項 2008: 立春 02-04, 春分 03-20, 秋分 09-23; 暦要項 2024: 立春
    // 02-04, 春分 03-20, 秋分 09-22; 2021: 立春 02-03 (23:59).
    struct Row {
        int year, risshun, vernal, autumnal;
    };
    const Row rows[] = {{2008, 4, 20, 23}, {2024, 4, 20, 22}, {2021, 3, 20, 23}};
    for (const Row &r : rows) {
        int32_t state = r.year;
        EXPECT_EQ(KisetuDll(1, &state), r.risshun) << r.year;
        EXPECT_EQ(KisetuDll(2, &state), r.vernal) << r.year;
        EXPECT_EQ(KisetuDll(3, &state), r.autumnal) << r.year;
    }
    // 入梅 (the sun at 80 degrees) in June and 半夏生 (100) in July: 暦要項
    // 2008, 2023, 2024, 2025; 1900 and 2100 by PyEphem (06-11 19:12 and
    // 07-02 18:17 JST; 06-11 03:18 and 07-02 02:10 JST).
    const int rainyRows[][3] = {{2008, 10, 1}, {2023, 11, 2}, {2024, 10, 1}, {2025, 11, 1},
                                {1900, 11, 2}, {2100, 11, 2}};
    for (const auto &[year, nyubai, hangesho] : rainyRows) {
        int32_t state = year;
        EXPECT_EQ(KisetuDll(4, &state), nyubai) << year;
        EXPECT_EQ(KisetuDll(5, &state), hangesho) << year;
    }
    // The state SekkiDll hands over names the set year.
    int32_t scratch = 0, state = 0, other = 0;
    SetdataDll(35.68, 139.75, 0, 0, 2021, 7, 1, &scratch);
    SekkiDll(&scratch, &state, &other);
    EXPECT_EQ(KisetuDll(1, &state), 3);
    EXPECT_EQ(KisetuDll(1, nullptr), 3);
    EXPECT_EQ(KisetuDll(0, &state), 0);
    EXPECT_EQ(KisetuDll(6, &state), 0);
    int32_t badYear = 1899;
    EXPECT_EQ(KisetuDll(1, &badYear), 0);
}

TEST(KoyomiLibrary, TheYearsCycleTurnsAtRisshun)
{
    // The year's name is (year - 4) mod 60 from 甲子 (1984 甲子, 2024 甲辰),
    // the almanac's year beginning on 立春: its eve, 節分, still belongs to
    // the year before. 立春 by PyEphem (the sun at 315 degrees): 1900-02-04
    // 14:52, 1984-02-05 00:19, 2100-02-04 03:59 JST; 2021-02-03 (暦要項).
    struct Row {
        int year, month, day;
        const char *name;
        int stem;
    };
    const Row rows[] = {
        {2024, 1, 1, "癸卯", 9},   {2024, 2, 3, "癸卯", 9},   {2024, 2, 4, "甲辰", 0},
        {2024, 12, 31, "甲辰", 0}, {2021, 2, 2, "庚子", 6},   {2021, 2, 3, "辛丑", 7},
        {1984, 2, 4, "癸亥", 9},   {1984, 2, 5, "甲子", 0},   {1900, 2, 3, "己亥", 5},   {1900, 2, 4, "庚子", 6},
        {2100, 2, 4, "庚申", 6},   {2100, 12, 31, "庚申", 6}, {1900, 1, 1, "己亥", 5},
    };
    for (const Row &r : rows) {
        int32_t scratch = 0, stem = -2, other = 0;
        SetdataDll(35.68, 139.75, 0, 0, r.year, r.month, r.day, &scratch);
        EXPECT_EQ(Utf8FromCp932(EtoDll(1, &stem, &other)), r.name) << r.year << "-" << r.month << "-" << r.day;
        EXPECT_EQ(stem, r.stem) << r.year << "-" << r.month << "-" << r.day;
    }
    int32_t scratch = 0, stem = 0;
    SetdataDll(35.68, 139.75, 0, 0, 2101, 1, 1, &scratch);
    EXPECT_STREQ(EtoDll(1, &stem, nullptr), "");
    EXPECT_EQ(stem, -1);
}

TEST(KoyomiLibrary, NoDateSetGivesErrorValues)
{
    const Date invalid[] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 4, 31}, {2024, 1, 0}, {1899, 12, 31}, {2101, 1, 1}};
    for (const Date &d : invalid) {
        const Day day = Query(d.year, d.month, d.day);
        EXPECT_EQ(day.rokuyo, "") << d.year << "-" << d.month << "-" << d.day;
        EXPECT_EQ(day.lunarMonth, 0);
        EXPECT_EQ(day.lunarDay, 0);
        EXPECT_EQ(day.cycle, "");
        EXPECT_EQ(day.stem, -1);
        EXPECT_EQ(day.term, "");
        EXPECT_EQ(day.termState, 0);
    }
    // The month's cycle is not offered; null pointers are fine.
    int32_t scratch = 0, stem = 5;
    SetdataDll(0, 0, 0, 0, 2024, 1, 1, nullptr);
    EXPECT_STREQ(EtoDll(2, &stem, nullptr), "");
    EXPECT_EQ(stem, -1);
    stem = 5;
    EXPECT_STREQ(EtoDll(0, &stem, nullptr), "");
    EXPECT_EQ(stem, -1);
    EXPECT_EQ(Utf8FromCp932(EtoDll(3, nullptr, nullptr)), "甲子");
    EXPECT_EQ(Utf8FromCp932(RokuyoDll(nullptr, nullptr, &scratch)), "赤口");
    EXPECT_EQ(Utf8FromCp932(SekkiDll(nullptr, nullptr, nullptr)), "－－");
}

TEST(KoyomiLibrary, EveryDayFrom1900To2100HoldsTogether)
{
    static const char *const kTerms[] = {
        "小寒", "大寒", "立春", "雨水", "啓蟄", "春分", "清明", "穀雨", "立夏", "小満", "芒種", "夏至",
        "小暑", "大暑", "立秋", "処暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至",
    };
    static const char *const kRokuyo[] = {"大安", "赤口", "先勝", "友引", "先負", "仏滅"};
    static const char *const kStems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
    static const char *const kBranches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
    std::map<std::string, int> termIndex;
    for (int i = 0; i < 24; ++i)
        termIndex[kTerms[i]] = i;

    Day previous = Query(1899, 12, 31);
    std::map<int, std::map<int, int>> termsPerYear; // year -> term index -> count
    int monthLength = 0;
    int monthsInLunarYear = -1;
    int leapMonthsInLunarYear = 0;
    for (long n = DayNumber(1900, 1, 1); n <= DayNumber(2100, 12, 31); ++n) {
        Date date;
        CivilFromDayNumber(n, date);
        const Day day = Query(date.year, date.month, date.day);
        const std::string at = std::to_string(date.year) + "-" + std::to_string(date.month) + "-"
            + std::to_string(date.day);
        const int number = day.lunarMonth < 0 ? -day.lunarMonth : day.lunarMonth;
        ASSERT_GE(number, 1) << at;
        ASSERT_LE(number, 12) << at;
        ASSERT_EQ(day.rokuyo, kRokuyo[(number + day.lunarDay) % 6]) << at;
        if (day.lunarDay == 1) {
            if (monthLength)
                ASSERT_TRUE(monthLength == 29 || monthLength == 30) << at;
            monthLength = 1;
            const int previousNumber = previous.lunarMonth < 0 ? -previous.lunarMonth : previous.lunarMonth;
            if (previous.lunarMonth == 0) // 1899-12-31 is not served
                ASSERT_EQ(n, DayNumber(1900, 1, 1)) << at;
            else if (day.lunarMonth < 0)
                ASSERT_EQ(number, previousNumber) << at; // a leap month repeats the number
            else
                ASSERT_EQ(number, previousNumber % 12 + 1) << at;
            if (day.lunarMonth == 1) {
                if (monthsInLunarYear >= 0) {
                    ASSERT_EQ(monthsInLunarYear, 12 + leapMonthsInLunarYear) << at;
                    ASSERT_LE(leapMonthsInLunarYear, 1) << at;
                }
                monthsInLunarYear = 0;
                leapMonthsInLunarYear = 0;
            }
            if (monthsInLunarYear >= 0) {
                ++monthsInLunarYear;
                if (day.lunarMonth < 0)
                    ++leapMonthsInLunarYear;
            }
        } else {
            ASSERT_EQ(day.lunarDay, previous.lunarDay + 1) << at;
            ASSERT_EQ(day.lunarMonth, previous.lunarMonth) << at;
            if (monthLength)
                ++monthLength;
        }
        // The cycle advances by one a day from 甲子 on 2024-01-01.
        const long cycle = ((n - DayNumber(2024, 1, 1)) % 60 + 60) % 60;
        ASSERT_EQ(day.cycle, std::string(kStems[cycle % 10]) + kBranches[cycle % 12]) << at;
        ASSERT_EQ(day.stem, cycle % 10) << at;
        // Each 土用 lasts up to the day before 立春, 立夏, 立秋 and 立冬.
        if (day.term == "立春" || day.term == "立夏" || day.term == "立秋" || day.term == "立冬")
            ASSERT_EQ(previous.term, "土用") << at;

        if (day.term != "－－" && day.term != "土用") {
            ASSERT_TRUE(termIndex.count(day.term)) << at << " " << day.term;
            ++termsPerYear[date.year][termIndex[day.term]];
        }
        previous = day;
    }
    for (int year = 1900; year <= 2100; ++year) {
        ASSERT_EQ(termsPerYear[year].size(), 24u) << year;
        for (const auto &[term, count] : termsPerYear[year])
            ASSERT_EQ(count, 1) << year << " " << kTerms[term];
    }
}

} // namespace
