#include "Calendar.h"

#include <array>
#include <cmath>

#include "Astronomy.h"

namespace koyomi {
namespace {

// Principal terms from 冬至 of the year before to 春分 of the year after:
// index j is the sun at 270 + 30 j degrees.
constexpr int kPrincipalCount = 16;

struct FixedMonth {
    int monthIndex; // into the window's months
    int number;     // 2, 5, 8 or 11
};

long TermDay(int year, double degrees)
{
    return JstDayNumber(SunLongitudeMoment(degrees, SunLongitudeGuess(year, degrees)));
}

long NewMoonDay(long lunation)
{
    return JstDayNumber(NewMoonOfLunation(lunation));
}

} // namespace

YearTable BuildYearTable(int year)
{
    YearTable table;
    table.year = year;
    for (int i = 0; i < kTermCount; ++i)
        table.termDay[i] = TermDay(year, std::fmod(285.0 + 15.0 * i, 360.0));
    constexpr double kDohyoDegrees[4] = {297, 27, 117, 207};
    constexpr int kSeasonStartTerm[4] = {2, 8, 14, 20}; // 立春, 立夏, 立秋, 立冬
    for (int s = 0; s < 4; ++s) {
        table.dohyoFirstDay[s] = TermDay(year, kDohyoDegrees[s]);
        table.dohyoLastDay[s] = table.termDay[kSeasonStartTerm[s]] - 1;
    }
    table.nyubaiDay = TermDay(year, 80);
    table.hangeshoDay = TermDay(year, 100);

    std::array<long, kPrincipalCount> principal{};
    principal[0] = TermDay(year - 1, 270);
    for (int j = 1; j <= 12; ++j)
        principal[j] = table.termDay[2 * j - 1];
    principal[13] = TermDay(year + 1, 300);
    principal[14] = TermDay(year + 1, 330);
    principal[15] = TermDay(year + 1, 0);

    // Month starts from the month holding 冬至 of the year before to the end
    // of the month holding 春分 of the year after.
    long lunation = LunationNear(SunLongitudeGuess(year - 1, 270)) - 1;
    while (NewMoonDay(lunation) > principal[0])
        --lunation;
    while (NewMoonDay(lunation + 1) <= principal[0])
        ++lunation;
    std::vector<long> starts;
    starts.push_back(NewMoonDay(lunation));
    while (starts.back() <= principal[kPrincipalCount - 1])
        starts.push_back(NewMoonDay(++lunation));
    const int monthCount = int(starts.size()) - 1;

    auto monthHolding = [&](long day) {
        int i = 0;
        while (i + 1 < monthCount && starts[i + 1] <= day)
            ++i;
        return i;
    };
    auto holdsPrincipal = [&](int i) {
        for (long z : principal)
            if (z >= starts[i] && z < starts[i + 1])
                return true;
        return false;
    };

    // 冬至, 春分, 夏至 and 秋分 fix months 11, 2, 5 and 8.
    std::vector<FixedMonth> fixed;
    constexpr int kFixedNumber[] = {11, 2, 5, 8, 11, 2};
    for (int k = 0; k < 6; ++k)
        fixed.push_back({monthHolding(principal[3 * k]), kFixedNumber[k]});
    auto monthsNeeded = [](const FixedMonth &a, const FixedMonth &b) {
        int span = (b.number - a.number + 12) % 12;
        return (span == 0 ? 12 : span) - 1;
    };
    // Where two fixed months lie too close for the months between them (as
    // in 2033), the fixed month other than 冬至's gives way, so that the
    // leap month falls as the calendar community settled for 2033: 閏11月.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (size_t k = 0; k + 1 < fixed.size(); ++k) {
            if (fixed[k + 1].monthIndex - fixed[k].monthIndex - 1 < monthsNeeded(fixed[k], fixed[k + 1])) {
                fixed.erase(fixed.begin() + long(fixed[k].number != 11 ? k : k + 1));
                table.fixedMonthDropped = true;
                dropped = true;
                break;
            }
        }
    }

    std::vector<LunarMonth> window(monthCount);
    for (int i = 0; i < monthCount; ++i)
        window[i].firstDay = starts[i];
    for (size_t k = 0; k < fixed.size(); ++k) {
        const FixedMonth &a = fixed[k];
        window[a.monthIndex].number = a.number;
        if (k + 1 == fixed.size())
            break;
        const FixedMonth &b = fixed[k + 1];
        // A stretch with one month more than it needs holds a leap month: the
        // first month without a principal term.
        int extra = b.monthIndex - a.monthIndex - 1 - monthsNeeded(a, b);
        int number = a.number;
        for (int i = a.monthIndex + 1; i < b.monthIndex; ++i) {
            if (extra > 0 && !holdsPrincipal(i)) {
                window[i].leap = true;
                --extra;
            } else {
                number = number % 12 + 1;
            }
            window[i].number = number;
        }
    }

    const long firstDay = DayNumberFromCivil(year, 1, 1);
    const long lastDay = DayNumberFromCivil(year, 12, 31);
    for (int i = 0; i < monthCount; ++i) {
        if (starts[i + 1] > firstDay && starts[i] <= lastDay) {
            table.months.push_back(window[i]);
            table.monthsEnd = starts[i + 1];
        }
    }
    return table;
}

LunarDate LunarDateOf(const YearTable &table, long dayNumber)
{
    for (size_t i = table.months.size(); i-- > 0;) {
        const LunarMonth &month = table.months[i];
        if (month.firstDay <= dayNumber)
            return {month.leap ? -month.number : month.number, int(dayNumber - month.firstDay + 1)};
    }
    return {};
}

int TermOf(const YearTable &table, long dayNumber)
{
    for (int i = 0; i < kTermCount; ++i)
        if (table.termDay[i] == dayNumber)
            return i;
    return -1;
}

bool IsDohyo(const YearTable &table, long dayNumber)
{
    for (int s = 0; s < 4; ++s)
        if (dayNumber >= table.dohyoFirstDay[s] && dayNumber <= table.dohyoLastDay[s])
            return true;
    return false;
}

int SexagenaryIndex(long dayNumber)
{
    // 2024-01-01 (day number 2460311) was a 甲子 day.
    return int(((dayNumber - 2460311) % 60 + 60) % 60);
}

int YearSexagenaryIndex(const YearTable &table, long dayNumber)
{
    const int year = dayNumber < table.termDay[kRisshunTerm] ? table.year - 1 : table.year;
    return ((year - 1984) % 60 + 60) % 60;
}

} // namespace koyomi
