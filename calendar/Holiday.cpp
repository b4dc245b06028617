#include "calendar/Holiday.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "calendar/DateUtil.h"
#include "calendar/Equinox.h"

namespace {

constexpr int kCapacity = 30;
constexpr int kSunday = 1;
constexpr int kMonday = 2;

// A date as yyyymmdd, so that periods compare as numbers.
constexpr int32_t Ymd(int year, int month, int day)
{
    return year * 10000 + month * 100 + day;
}
constexpr int32_t kInForceSince1948 = Ymd(1948, 7, 20);
constexpr int32_t kStillInForce = INT32_MAX;

enum class RuleKind : uint8_t {
    FixedDay,           // month, day
    NthMonday,          // month, day = which Monday
    VernalEquinox,      // in March
    AutumnalEquinox,    // in September
    SubstituteMonday,   // the day after a Sunday holiday, even when it is one already
    SubstituteNextFree, // the first day after a Sunday holiday that is none
    Between,            // a weekday between two holidays
};

// One holiday as one law defined it, with the days the law held it.
struct HolidayRule {
    int32_t first; // yyyymmdd: the rule holds for a day from first to last
    int32_t last;
    RuleKind kind;
    int8_t month;
    int8_t day;
    const char16_t *name;
};

using enum RuleKind;

// Every holiday from Japan's first solar year on, in the order of the year.
// Periods run from the day a law or order came into force to the day before
// the next one changed it. Sources: the decrees and orders as printed in
// 法令全書 and their histories (太政官布告 第1号 1873-01-04, 第344号
// 1873-10-14, 第23号 1878-06-05 and its change of 1879-07-05; 勅令 第19号
// 休日ニ関スル件 1912-09-04, 第259号 1913-07-16, 第25号 1927-03-04); from
// 1948-07-20 国民の祝日に関する法律 (法律第178号) and its amendments, with
// the days each came into force; the one-day laws of the imperial events.
constexpr HolidayRule kRules[] = {
    {kInForceSince1948, kStillInForce, FixedDay, 1, 1, u"元日"},
    {Ymd(1873, 10, 14), Ymd(1948, 7, 19), FixedDay, 1, 3, u"元始祭"},
    {Ymd(1873, 10, 14), Ymd(1948, 7, 19), FixedDay, 1, 5, u"新年宴会"},
    // Monday rule of the 1998 amendment, from 2000.
    {Ymd(2000, 1, 1), kStillInForce, NthMonday, 1, 2, u"成人の日"},
    {kInForceSince1948, Ymd(1999, 12, 31), FixedDay, 1, 15, u"成人の日"},
    // The first new year's day of the old calendar, named 紀元節 in March
    // 1873 and moved to 2/11 by the decree of October.
    {Ymd(1873, 1, 29), Ymd(1873, 1, 29), FixedDay, 1, 29, u"神武天皇即位日"},
    {Ymd(1873, 10, 14), Ymd(1912, 9, 3), FixedDay, 1, 30, u"孝明天皇祭"},
    {Ymd(1873, 10, 14), Ymd(1948, 7, 19), FixedDay, 2, 11, u"紀元節"},
    // The 1966 amendment (1966-06-25); the day fixed by cabinet order, from 1967.
    {Ymd(1966, 6, 25), kStillInForce, FixedDay, 2, 11, u"建国記念の日"},
    // The special law on the abdication, in force from 2019-04-30.
    {Ymd(2019, 4, 30), kStillInForce, FixedDay, 2, 23, u"天皇誕生日"},
    {Ymd(1989, 2, 24), Ymd(1989, 2, 24), FixedDay, 2, 24, u"昭和天皇の大喪の礼"},
    {Ymd(1878, 6, 5), Ymd(1948, 7, 19), VernalEquinox, 3, 0, u"春季皇霊祭"},
    {kInForceSince1948, kStillInForce, VernalEquinox, 3, 0, u"春分の日"},
    {Ymd(1873, 10, 14), Ymd(1948, 7, 19), FixedDay, 4, 3, u"神武天皇祭"},
    {Ymd(1959, 4, 10), Ymd(1959, 4, 10), FixedDay, 4, 10, u"皇太子明仁親王の結婚の儀"},
    {Ymd(1927, 3, 4), Ymd(1948, 7, 19), FixedDay, 4, 29, u"天長節"},
    {kInForceSince1948, Ymd(1989, 2, 16), FixedDay, 4, 29, u"天皇誕生日"},
    // The 1989 amendment (1989-02-17), then the 2005 one from 2007.
    {Ymd(1989, 2, 17), Ymd(2006, 12, 31), FixedDay, 4, 29, u"みどりの日"},
    {Ymd(2007, 1, 1), kStillInForce, FixedDay, 4, 29, u"昭和の日"},
    {Ymd(2019, 5, 1), Ymd(2019, 5, 1), FixedDay, 5, 1, u"即位の日"},
    {kInForceSince1948, kStillInForce, FixedDay, 5, 3, u"憲法記念日"},
    {Ymd(2007, 1, 1), kStillInForce, FixedDay, 5, 4, u"みどりの日"},
    {kInForceSince1948, kStillInForce, FixedDay, 5, 5, u"こどもの日"},
    {Ymd(1993, 6, 9), Ymd(1993, 6, 9), FixedDay, 6, 9, u"皇太子徳仁親王の結婚の儀"},
    // The 1995 amendment from 1996, the Monday rule of 2001 from 2003; the
    // Olympic special laws moved the day in 2020 and 2021.
    {Ymd(2003, 1, 1), Ymd(2019, 12, 31), NthMonday, 7, 3, u"海の日"},
    {Ymd(2022, 1, 1), kStillInForce, NthMonday, 7, 3, u"海の日"},
    {Ymd(1996, 1, 1), Ymd(2002, 12, 31), FixedDay, 7, 20, u"海の日"},
    {Ymd(2021, 7, 22), Ymd(2021, 7, 22), FixedDay, 7, 22, u"海の日"},
    {Ymd(2020, 7, 23), Ymd(2020, 7, 23), FixedDay, 7, 23, u"海の日"},
    {Ymd(2021, 7, 23), Ymd(2021, 7, 23), FixedDay, 7, 23, u"スポーツの日"},
    {Ymd(2020, 7, 24), Ymd(2020, 7, 24), FixedDay, 7, 24, u"スポーツの日"},
    {Ymd(1912, 9, 4), Ymd(1927, 3, 3), FixedDay, 7, 30, u"明治天皇祭"},
    // The 2014 amendment, from 2016.
    {Ymd(2021, 8, 8), Ymd(2021, 8, 8), FixedDay, 8, 8, u"山の日"},
    {Ymd(2020, 8, 10), Ymd(2020, 8, 10), FixedDay, 8, 10, u"山の日"},
    {Ymd(2016, 1, 1), Ymd(2019, 12, 31), FixedDay, 8, 11, u"山の日"},
    {Ymd(2022, 1, 1), kStillInForce, FixedDay, 8, 11, u"山の日"},
    {Ymd(1912, 9, 4), Ymd(1927, 3, 3), FixedDay, 8, 31, u"天長節"},
    // The 1966 amendment, then the Monday rule of 2001 from 2003.
    {Ymd(1966, 6, 25), Ymd(2002, 12, 31), FixedDay, 9, 15, u"敬老の日"},
    {Ymd(2003, 1, 1), kStillInForce, NthMonday, 9, 3, u"敬老の日"},
    {Ymd(1873, 10, 14), Ymd(1879, 7, 4), FixedDay, 9, 17, u"神嘗祭"},
    {Ymd(1878, 6, 5), Ymd(1948, 7, 19), AutumnalEquinox, 9, 0, u"秋季皇霊祭"},
    {kInForceSince1948, kStillInForce, AutumnalEquinox, 9, 0, u"秋分の日"},
    // The 1966 amendment; Monday rule from 2000; renamed by the 2018
    // amendment from 2020, when the Olympic laws moved it to July.
    {Ymd(2000, 1, 1), Ymd(2019, 12, 31), NthMonday, 10, 2, u"体育の日"},
    {Ymd(2022, 1, 1), kStillInForce, NthMonday, 10, 2, u"スポーツの日"},
    {Ymd(1966, 6, 25), Ymd(1999, 12, 31), FixedDay, 10, 10, u"体育の日"},
    {Ymd(1879, 7, 5), Ymd(1948, 7, 19), FixedDay, 10, 17, u"神嘗祭"},
    {Ymd(2019, 10, 22), Ymd(2019, 10, 22), FixedDay, 10, 22, u"即位礼正殿の儀"},
    // Taisho's birthday fell in the summer heat; its celebration moved here
    // while 8/31 stayed a holiday.
    {Ymd(1913, 7, 16), Ymd(1927, 3, 3), FixedDay, 10, 31, u"天長節祝日"},
    {Ymd(1873, 10, 14), Ymd(1912, 9, 3), FixedDay, 11, 3, u"天長節"},
    {Ymd(1927, 3, 4), Ymd(1948, 7, 19), FixedDay, 11, 3, u"明治節"},
    {kInForceSince1948, kStillInForce, FixedDay, 11, 3, u"文化の日"},
    {Ymd(1990, 11, 12), Ymd(1990, 11, 12), FixedDay, 11, 12, u"即位礼正殿の儀"},
    {Ymd(1873, 10, 14), Ymd(1948, 7, 19), FixedDay, 11, 23, u"新嘗祭"},
    {kInForceSince1948, kStillInForce, FixedDay, 11, 23, u"勤労感謝の日"},
    {Ymd(1989, 2, 17), Ymd(2019, 4, 29), FixedDay, 12, 23, u"天皇誕生日"},
    {Ymd(1927, 3, 4), Ymd(1948, 7, 19), FixedDay, 12, 25, u"大正天皇祭"},
    // Substitute days from the 1973 amendment (1973-04-12), for the Sunday
    // holiday's date; the 2005 amendment passes over holidays from 2007.
    {Ymd(1973, 4, 12), Ymd(2006, 12, 31), SubstituteMonday, 0, 0, u"振替え休日"},
    {Ymd(2007, 1, 1), kStillInForce, SubstituteNextFree, 0, 0, u"振替え休日"},
    // The day between two holidays, from the 1985 amendment (1985-12-27).
    {Ymd(1985, 12, 27), kStillInForce, Between, 0, 0, u"国民の休日"},
};

struct MonthDay {
    int month = 0;
    int day = 0;
};

bool InForce(const HolidayRule &rule, int year, MonthDay date)
{
    const int32_t ymd = Ymd(year, date.month, date.day);
    return ymd >= rule.first && ymd <= rule.last;
}

// The rule's day in the year, or {0, 0} when it names none.
MonthDay RuleDate(const HolidayRule &rule, int year)
{
    int day = 0;
    switch (rule.kind) {
    case FixedDay: day = rule.day; break;
    case NthMonday: day = NthWeekday(year, rule.month, kMonday, rule.day); break;
    case VernalEquinox: day = EquinoxDay(year, Equinox::Vernal); break;
    case AutumnalEquinox: day = EquinoxDay(year, Equinox::Autumnal); break;
    default: break;
    }
    if (day < 1 || day > MonthDays(year, rule.month))
        return {};
    return {rule.month, day};
}

// The rule of one of the kinds in force on the date, or null.
const HolidayRule *RuleInForce(int year, MonthDay date, RuleKind kind, RuleKind otherKind)
{
    for (const HolidayRule &rule : kRules)
        if ((rule.kind == kind || rule.kind == otherKind) && InForce(rule, year, date))
            return &rule;
    return nullptr;
}

// The day after, or {0, 0} when it falls into the next year.
MonthDay NextDay(int year, MonthDay date)
{
    if (date.day < MonthDays(year, date.month))
        return {date.month, date.day + 1};
    if (date.month < 12)
        return {date.month + 1, 1};
    return {};
}

} // namespace

bool HolidayTable::AddEntry(int16_t month, int16_t day, const QString &name)
{
    if (count < 0 || count >= kCapacity)
        return false;
    if (month < 1 || month > 12 || day < 1 || day > MonthDays(static_cast<int>(year), month))
        return false;
    HolidayEntry &entry = entries[count];
    entry.month = month;
    entry.day = day;
    const qsizetype length = std::min<qsizetype>(name.size(), std::size(entry.name) - 1);
    for (qsizetype i = 0; i < length; ++i)
        entry.name[i] = name.at(i).unicode();
    entry.name[length] = u'\0';
    ++count;
    return true;
}

int HolidayTable::FindEntry(int month, int day) const
{
    for (int i = 0; i < count && i < kCapacity; ++i)
        if (entries[i].month == month && entries[i].day == day)
            return i;
    return -1;
}

void HolidayTable::BuildYear(uint16_t buildYear)
{
    year = buildYear;
    count = 0;
    const int y = buildYear;
    const auto add = [this](MonthDay date, const char16_t *name) {
        AddEntry(static_cast<int16_t>(date.month), static_cast<int16_t>(date.day),
                 QString::fromUtf16(name));
    };

    for (const HolidayRule &rule : kRules) {
        if (y < rule.first / 10000 || y > rule.last / 10000)
            continue; // not in force this year; spares working out its day
        const MonthDay date = RuleDate(rule, y);
        if (date.month != 0 && InForce(rule, y, date))
            add(date, rule.name);
    }

    // count is read afresh each step: substitute rows are walked as well.
    for (int i = 0; i < count; ++i) {
        MonthDay date{entries[i].month, entries[i].day};
        if (WeekdayOf(y, date.month, date.day) != kSunday)
            continue;
        const HolidayRule *rule = RuleInForce(y, date, SubstituteMonday, SubstituteNextFree);
        if (!rule)
            continue;
        date = NextDay(y, date);
        // Before 2007 the Monday is taken even when it already is a holiday.
        while (rule->kind == SubstituteNextFree && date.month != 0
               && FindEntry(date.month, date.day) >= 0)
            date = NextDay(y, date);
        if (date.month != 0)
            add(date, rule->name);
    }

    for (int i = 0; i < count; ++i) {
        const MonthDay between = NextDay(y, {entries[i].month, entries[i].day});
        if (between.month == 0 || FindEntry(between.month, between.day) >= 0
            || WeekdayOf(y, between.month, between.day) == kSunday)
            continue;
        const HolidayRule *rule = RuleInForce(y, between, Between, Between);
        const MonthDay after = NextDay(y, between);
        if (rule && after.month != 0 && FindEntry(after.month, after.day) >= 0)
            add(between, rule->name);
    }
}

bool HolidayTable::IsHoliday(int32_t askedYear, int16_t month, int16_t day, QString *name)
{
    // A year that does not fit the table's 16 bits has no holidays; wrapping
    // it would answer with another year's days.
    if (askedYear < 0 || askedYear > UINT16_MAX) {
        if (name)
            name->clear();
        return false;
    }
    if (static_cast<uint32_t>(askedYear) != year)
        BuildYear(static_cast<uint16_t>(askedYear));
    const int index = FindEntry(month, day);
    if (name)
        *name = index >= 0 ? QString::fromUtf16(entries[index].name) : QString();
    return index >= 0;
}
