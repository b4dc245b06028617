#include "calendar/Equinox.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "calendar/DateUtil.h"

namespace {

struct EquinoxMoments {
    int64_t vernal;
    int64_t autumnal;
};

#include "equinox_moments.inc"

constexpr int kLastEquinoxYear = kFirstEquinoxYear + int(std::size(kEquinoxMoments)) - 1;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kJstOffsetSeconds = 9 * 3600;
constexpr DateSerial kUnixEpochSerial = 25569; // 1970-01-01
// The formulas reproduce the observatory's published days (the Cabinet
// Office list 1955-2027 agrees with them), while the moments carry about a
// minute of uncertainty in the earth's rotation after the last observed
// year. Only a moment clearly away from midnight overrules a formula.
constexpr int64_t kSkyMarginSeconds = 120;

} // namespace

int FirstEquinoxYear()
{
    return kFirstEquinoxYear;
}

int LastEquinoxYear()
{
    return kLastEquinoxYear;
}

std::optional<int64_t> EquinoxMoment(int year, Equinox which)
{
    if (year < kFirstEquinoxYear || year > kLastEquinoxYear)
        return std::nullopt;
    const EquinoxMoments &moments = kEquinoxMoments[year - kFirstEquinoxYear];
    return which == Equinox::Vernal ? moments.vernal : moments.autumnal;
}

int FormulaEquinoxDay(int year, Equinox which)
{
    // 新こよみ便利帳 (暦計算研究会, 恒星社厚生閣): INT(c + 0.242194 (Y - 1980)
    // - INT((Y - 1983) / 4)) for 1900-1979, INT((Y - 1980) / 4) from 1980,
    // with the inner INT truncating toward zero as the Cabinet Office days
    // of 1955-1979 require.
    const bool vernal = which == Equinox::Vernal;
    const int month = vernal ? 3 : 9;
    int64_t day = 0;
    if (year >= 1900 && year <= 1979) {
        const double constant = vernal ? 20.8357 : 23.2588;
        day = static_cast<int64_t>(std::trunc(constant + 0.242194 * (year - 1980) - (year - 1983) / 4));
    } else if (year >= 1980 && year <= 2099) {
        // Whole-number form of 20.8431 / 23.2488 + 0.242194 (Y - 1980).
        const int64_t y = year;
        day = (y * 242194 - (vernal ? 458701020 : 456295320)) / 1000000 - (y - 1980) / 4;
    }
    return day >= 1 && day <= MonthDays(year, month) ? static_cast<int>(day) : 0;
}

int ChooseEquinoxDay(int year, int month, int formulaDay, std::optional<int64_t> moment)
{
    int skyDay = 0;
    int64_t intoDay = 0;
    if (moment) {
        const int64_t local = *moment + kJstOffsetSeconds;
        // Floor division: moments before 1970 are negative.
        const int64_t dayIndex = local / kSecondsPerDay - (local % kSecondsPerDay < 0 ? 1 : 0);
        intoDay = local - dayIndex * kSecondsPerDay;
        const CalDate date = DecodeDate(kUnixEpochSerial + static_cast<DateSerial>(dayIndex));
        if (date.year == year && date.month == month)
            skyDay = date.day;
    }
    if (formulaDay == 0 || (skyDay != 0 && std::abs(skyDay - formulaDay) > 1))
        return skyDay != 0 ? skyDay : formulaDay;
    if (skyDay == 0 || skyDay == formulaDay)
        return formulaDay;
    // Distance from the midnight between the two days.
    const int64_t fromMidnight = skyDay < formulaDay ? kSecondsPerDay - intoDay : intoDay;
    return fromMidnight > kSkyMarginSeconds ? skyDay : formulaDay;
}

int EquinoxDay(int year, Equinox which)
{
    return ChooseEquinoxDay(year, which == Equinox::Vernal ? 3 : 9, FormulaEquinoxDay(year, which),
                            EquinoxMoment(year, which));
}
