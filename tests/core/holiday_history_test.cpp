// The holidays of the law in force on each date, from the first solar year.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QStringList>

#include "calendar/DateUtil.h"
#include "calendar/Holiday.h"

namespace {

struct Day {
    int year, month, day;
    const char *name; // "" when the day is no holiday
};

void ExpectDays(const std::vector<Day> &days)
{
    HolidayTable table;
    for (const Day &d : days) {
        QString name = QStringLiteral("stale");
        const bool holiday = table.IsHoliday(d.year, int16_t(d.month), int16_t(d.day), &name);
        EXPECT_EQ(holiday, *d.name != '\0') << d.year << "-" << d.month << "-" << d.day;
        EXPECT_EQ(name.toStdString(), d.name) << d.year << "-" << d.month << "-" << d.day;
    }
}

// One group per law or order: the day before a rule holds and the first day
// it does, the last day of a rule and the first day without it. Sources:
// 太政官布告 第1号 (1873-01-04; 神武天皇即位日 on the old new year's day,
// 1873-01-29, named 紀元節 on 03-07), 第344号 年中祭日祝日ノ休暇日ヲ定ム
// (1873-10-14), its changes of 1878-06-05 (第23号) and 1879-07-05; 勅令
// 第19号 休日ニ関スル件 (1912-09-04), 第259号 (1913-07-16), 第25号
// (1927-03-04, text in Wikisource); 国民の祝日に関する法律 (1948-07-20) and
// the days its amendments came into force (e-Gov 法令検索, 内閣府「国民の祝日」
// について). Equinox days: see equinox_test.cpp.
TEST(HolidayHistory, EachRuleChangeAndItsBoundaryDays)
{
    ExpectDays({
        // 1873-01-04: the first holidays of the solar calendar.
        {1873, 1, 1, ""}, {1873, 1, 3, ""}, {1873, 1, 29, "神武天皇即位日"}, {1874, 1, 29, ""},
        // 1873-10-14: the festival days; 天長節 on the solar 11/3, not on
        // 11/11 (旧9月22日) as the January decree had it.
        {1873, 9, 17, ""}, {1873, 10, 17, ""}, {1873, 11, 3, "天長節"}, {1873, 11, 11, ""},
        {1873, 11, 23, "新嘗祭"}, {1874, 1, 3, "元始祭"}, {1874, 1, 5, "新年宴会"},
        {1874, 1, 30, "孝明天皇祭"}, {1874, 2, 11, "紀元節"}, {1874, 4, 3, "神武天皇祭"},
        {1874, 9, 17, "神嘗祭"},
        // 1878-06-05: the imperial ancestors' days at the equinoxes, from the autumn.
        {1877, 9, 23, ""}, {1878, 3, 21, ""}, {1878, 9, 23, "秋季皇霊祭"}, {1879, 3, 21, "春季皇霊祭"},
        // 1879-07-05: 神嘗祭 a month later.
        {1878, 9, 17, "神嘗祭"}, {1878, 10, 17, ""}, {1879, 9, 17, ""}, {1879, 10, 17, "神嘗祭"},
        // 1912-09-04: a new reign; no 天長節 at all in 1912.
        {1912, 1, 30, "孝明天皇祭"}, {1912, 7, 30, ""}, {1912, 8, 31, ""}, {1912, 9, 23, "秋季皇霊祭"},
        {1912, 11, 3, ""}, {1913, 1, 30, ""}, {1913, 7, 30, "明治天皇祭"}, {1913, 8, 31, "天長節"},
        // 1913-07-16: the celebration moved out of the summer heat, 8/31 kept.
        {1912, 10, 31, ""}, {1913, 10, 31, "天長節祝日"},
        // 1927-03-04: the next reign.
        {1926, 4, 29, ""}, {1926, 7, 30, "明治天皇祭"}, {1926, 8, 31, "天長節"}, {1926, 10, 31, "天長節祝日"},
        {1926, 11, 3, ""}, {1926, 12, 25, ""}, {1927, 4, 29, "天長節"}, {1927, 7, 30, ""},
        {1927, 8, 31, ""}, {1927, 10, 31, ""}, {1927, 11, 3, "明治節"}, {1927, 12, 25, "大正天皇祭"},
        // 1948-07-20: the old days up to 7/19, the new ones from 7/20.
        {1948, 1, 1, ""}, {1948, 1, 3, "元始祭"}, {1948, 3, 21, "春季皇霊祭"}, {1948, 4, 29, "天長節"},
        {1948, 5, 3, ""}, {1948, 5, 5, ""}, {1948, 9, 23, "秋分の日"}, {1948, 10, 17, ""},
        {1948, 11, 3, "文化の日"}, {1948, 11, 23, "勤労感謝の日"}, {1947, 12, 25, "大正天皇祭"},
        {1948, 12, 25, ""}, {1949, 1, 1, "元日"}, {1949, 1, 3, ""}, {1949, 1, 15, "成人の日"},
        {1949, 2, 11, ""}, {1949, 3, 21, "春分の日"}, {1949, 4, 3, ""}, {1949, 4, 29, "天皇誕生日"},
        {1949, 5, 3, "憲法記念日"}, {1949, 5, 5, "こどもの日"},
        // The law of 1959-03-17: one day.
        {1959, 4, 9, ""}, {1959, 4, 10, "皇太子明仁親王の結婚の儀"}, {1960, 4, 10, ""},
        // 1966-06-25: 敬老の日 and 体育の日 at once, 建国記念の日 from 1967.
        {1965, 9, 15, ""}, {1965, 10, 10, ""}, {1966, 2, 11, ""}, {1966, 9, 15, "敬老の日"},
        {1966, 10, 10, "体育の日"}, {1967, 2, 11, "建国記念の日"},
        // 1973-04-12: substitute days; Sunday 1973-02-11 had none, Sunday 4/29 did.
        {1973, 2, 12, ""}, {1973, 4, 30, "振替え休日"},
        // 1985-12-27: the day between two holidays; 1986-05-04 is a Sunday.
        {1985, 5, 4, ""}, {1986, 5, 4, ""}, {1988, 5, 4, "国民の休日"},
        // 1989-02-17: new names for 4/29, the new emperor's birthday; the funeral day.
        {1988, 4, 29, "天皇誕生日"}, {1988, 12, 23, ""}, {1989, 2, 24, "昭和天皇の大喪の礼"},
        {1989, 4, 29, "みどりの日"}, {1989, 12, 23, "天皇誕生日"}, {1990, 11, 12, "即位礼正殿の儀"},
        {1993, 6, 9, "皇太子徳仁親王の結婚の儀"},
        // 1996-01-01: 海の日.
        {1995, 7, 20, ""}, {1996, 7, 20, "海の日"},
        // 2000-01-01: 成人の日 and 体育の日 on Mondays.
        {1999, 1, 15, "成人の日"}, {2000, 1, 15, ""}, {2000, 1, 10, "成人の日"},
        {1999, 10, 11, "振替え休日"}, {2000, 10, 10, ""}, {2000, 10, 9, "体育の日"},
        // 2003-01-01: 海の日 and 敬老の日 on Mondays.
        {2002, 7, 20, "海の日"}, {2003, 7, 20, ""}, {2003, 7, 21, "海の日"}, {2004, 9, 15, ""},
        {2004, 9, 20, "敬老の日"},
        // 2007-01-01: 昭和の日, みどりの日 on 5/4, substitutes pass over holidays.
        {2006, 4, 29, "みどりの日"}, {2006, 5, 4, "国民の休日"}, {2007, 4, 29, "昭和の日"},
        {2007, 5, 4, "みどりの日"}, {2008, 5, 6, "振替え休日"},
        // 2016-01-01: 山の日.
        {2015, 8, 11, ""}, {2016, 8, 11, "山の日"},
        // 2019: the abdication law from 4/30, the enthronement days as holidays.
        {2018, 12, 23, "天皇誕生日"}, {2019, 2, 23, ""}, {2019, 4, 30, "国民の休日"},
        {2019, 5, 1, "即位の日"}, {2019, 5, 2, "国民の休日"}, {2019, 10, 22, "即位礼正殿の儀"},
        {2019, 12, 23, ""}, {2020, 2, 23, "天皇誕生日"},
        // 2020 and 2021: the Olympic moves; スポーツの日 in October from 2022.
        {2020, 7, 20, ""}, {2020, 7, 23, "海の日"}, {2020, 7, 24, "スポーツの日"}, {2020, 8, 10, "山の日"},
        {2020, 8, 11, ""}, {2020, 10, 12, ""}, {2021, 7, 19, ""}, {2021, 7, 22, "海の日"},
        {2021, 7, 23, "スポーツの日"}, {2021, 8, 8, "山の日"}, {2021, 8, 11, ""}, {2021, 10, 11, ""},
        {2022, 7, 18, "海の日"}, {2022, 8, 11, "山の日"}, {2022, 10, 10, "スポーツの日"},
        // The sky, not the 2100-2150 formula: 秋分 2107-09-23 23:36 JST (PyEphem).
        {2107, 9, 23, "秋分の日"}, {2107, 9, 24, ""},
    });
}

// Whole years as the orders listed them, equinox days from PyEphem
// (tests/reference): no substitute days, no days between holidays.
TEST(HolidayHistory, PreWarYears)
{
    const std::pair<int, const char *> years[] = {
        {1873, "1/29 神武天皇即位日, 11/3 天長節, 11/23 新嘗祭"},
        {1880, "1/3 元始祭, 1/5 新年宴会, 1/30 孝明天皇祭, 2/11 紀元節, 3/20 春季皇霊祭, 4/3 神武天皇祭, "
               "9/23 秋季皇霊祭, 10/17 神嘗祭, 11/3 天長節, 11/23 新嘗祭"},
        {1920, "1/3 元始祭, 1/5 新年宴会, 2/11 紀元節, 3/21 春季皇霊祭, 4/3 神武天皇祭, 7/30 明治天皇祭, "
               "8/31 天長節, 9/23 秋季皇霊祭, 10/17 神嘗祭, 10/31 天長節祝日, 11/23 新嘗祭"},
        {1935, "1/3 元始祭, 1/5 新年宴会, 2/11 紀元節, 3/21 春季皇霊祭, 4/3 神武天皇祭, 4/29 天長節, "
               "9/24 秋季皇霊祭, 10/17 神嘗祭, 11/3 明治節, 11/23 新嘗祭, 12/25 大正天皇祭"},
        {1948, "1/3 元始祭, 1/5 新年宴会, 2/11 紀元節, 3/21 春季皇霊祭, 4/3 神武天皇祭, 4/29 天長節, "
               "9/23 秋分の日, 11/3 文化の日, 11/23 勤労感謝の日"},
        {1959, "1/1 元日, 1/15 成人の日, 3/21 春分の日, 4/10 皇太子明仁親王の結婚の儀, 4/29 天皇誕生日, "
               "5/3 憲法記念日, 5/5 こどもの日, 9/24 秋分の日, 11/3 文化の日, 11/23 勤労感謝の日"},
    };
    HolidayTable table;
    for (const auto &[year, list] : years) {
        QStringList marked;
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= MonthDays(year, m); ++d) {
                QString name;
                if (table.IsHoliday(year, int16_t(m), int16_t(d), &name))
                    marked << QStringLiteral("%1/%2 %3").arg(m).arg(d).arg(name);
            }
        EXPECT_EQ(marked.join(QStringLiteral(", ")).toStdString(), list) << year;
    }
}

TEST(HolidayHistory, NoHolidaysBeforeTheSolarCalendar)
{
    HolidayTable table;
    for (int year : {1, 1113, 1700, 1872}) {
        table.BuildYear(uint16_t(year));
        EXPECT_EQ(table.count, 0) << year;
    }
    table.BuildYear(1873);
    EXPECT_EQ(table.count, 3);
}

} // namespace
