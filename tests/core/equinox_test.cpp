// Equinox days: the program's own sky against an independent ephemeris, and
// the published formulas where they hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "calendar/DateUtil.h"
#include "calendar/Equinox.h"
#include "calendar/Holiday.h"

namespace {

struct ReferenceYear {
    int year;
    int64_t vernal;
    double vernalDeltaT;
    int64_t autumnal;
    double autumnalDeltaT;
};

// PyEphem 4.1.4 (Debian's python3-ephem), written by
// tests/reference/make_equinox_reference.py.
constexpr ReferenceYear kReference[] = {
#include "tests/reference/equinoxes_pyephem.inc"
};
static_assert(std::size(kReference) == 2150 - 1873 + 1);

constexpr int64_t kJst = 9 * 3600;

CalDate JstDate(int64_t utSeconds)
{
    const int64_t local = utSeconds + kJst;
    const int64_t days = local / 86400 - (local % 86400 < 0 ? 1 : 0);
    return DecodeDate(25569 + static_cast<DateSerial>(days));
}

// Every equinox from 1873 to 2150 falls on the day PyEphem puts it on. No
// year disagrees; the closest calls lie within a minute of midnight:
// 1894-03-20 23:59:29, 1917-09-24 00:00:17 and 1927-03-21 23:59:07 JST by
// PyEphem, 23:59:24, 00:00:14 and 23:59:08 by the program. The almanacs of
// the time, worked out from older tables, may have named the other day of
// these three; no copy was at hand to check, and the modern sky is kept.
TEST(EquinoxDays, FollowAnIndependentEphemeris)
{
    HolidayTable table;
    for (const ReferenceYear &r : kReference) {
        const CalDate vernal = JstDate(r.vernal);
        const CalDate autumnal = JstDate(r.autumnal);
        ASSERT_EQ(vernal.month, 3) << r.year;
        ASSERT_EQ(autumnal.month, 9) << r.year;
        EXPECT_EQ(EquinoxDay(r.year, Equinox::Vernal), vernal.day) << r.year;
        EXPECT_EQ(EquinoxDay(r.year, Equinox::Autumnal), autumnal.day) << r.year;

        // The holiday of the day under its name of the time.
        QString name;
        if (r.year >= 1879) {
            EXPECT_TRUE(table.IsHoliday(r.year, 3, int16_t(vernal.day), &name)) << r.year;
            EXPECT_EQ(name.toStdString(), r.year <= 1948 ? "春季皇霊祭" : "春分の日") << r.year;
        }
        if (r.year >= 1878) {
            EXPECT_TRUE(table.IsHoliday(r.year, 9, int16_t(autumnal.day), &name)) << r.year;
            EXPECT_EQ(name.toStdString(), r.year <= 1947 ? "秋季皇霊祭" : "秋分の日") << r.year;
        }
    }
}

// Up to the last year of observed Delta T the moments agree within the
// differences of the two series (PyEphem's own solver and nutation; up to
// 19 s in TT); later years differ as the two extrapolations of the earth's
// rotation do.
TEST(EquinoxDays, MomentsOfTheBuildMatchTheEphemeris)
{
    for (const ReferenceYear &r : kReference) {
        if (r.year > 2027)
            break;
        EXPECT_NEAR(double(*EquinoxMoment(r.year, Equinox::Vernal)), double(r.vernal), 25.0) << r.year;
        EXPECT_NEAR(double(*EquinoxMoment(r.year, Equinox::Autumnal)), double(r.autumnal), 25.0)
            << r.year;
    }
    EXPECT_EQ(FirstEquinoxYear(), 1873);
    EXPECT_EQ(LastEquinoxYear(), 2999);
    EXPECT_FALSE(EquinoxMoment(1872, Equinox::Vernal));
    EXPECT_TRUE(EquinoxMoment(2999, Equinox::Autumnal));
    EXPECT_FALSE(EquinoxMoment(3000, Equinox::Autumnal));
    EXPECT_EQ(EquinoxDay(3000, Equinox::Vernal), 0);
    EXPECT_EQ(EquinoxDay(1872, Equinox::Autumnal), 0);
}

// Inside 1900-2099 the formulas hold unless the sky clearly differs. The
// years where they disagree with the program's sky: none (the table below
// stays empty); 2107 shows what the 2100-2150 constants would have done.
TEST(EquinoxDays, FormulasAgreeWithTheSky1900To2099)
{
    std::vector<std::string> disagreeing;
    for (int year = 1900; year <= 2099; ++year)
        for (Equinox which : {Equinox::Vernal, Equinox::Autumnal}) {
            const int month = which == Equinox::Vernal ? 3 : 9;
            const int formula = FormulaEquinoxDay(year, which);
            ASSERT_NE(formula, 0) << year;
            if (ChooseEquinoxDay(year, month, 0, EquinoxMoment(year, which)) != formula)
                disagreeing.push_back(std::to_string(year) + "-" + std::to_string(month));
        }
    EXPECT_EQ(disagreeing, std::vector<std::string>{});
    EXPECT_EQ(FormulaEquinoxDay(1899, Equinox::Vernal), 0);
    EXPECT_EQ(FormulaEquinoxDay(2100, Equinox::Autumnal), 0);
}

TEST(EquinoxDays, SkyOverrulesAFormulaOnlyClearOfMidnight)
{
    // Moments in JST on and around 2030-09-23 00:00 (UT 2030-09-22 15:00).
    const int64_t midnight = 1916319600; // 2030-09-23 00:00 JST
    struct Case {
        int formulaDay;
        std::optional<int64_t> moment;
        int expected;
        const char *why;
    };
    const Case cases[] = {
        {23, midnight + 5 * 3600, 23, "agree"},
        {22, midnight + 119, 22, "1 min 59 s after midnight: the formula holds"},
        {22, midnight + 121, 23, "2 min 1 s after midnight: the sky wins"},
        {23, midnight - 119, 23, "1 min 59 s before midnight: the formula holds"},
        {23, midnight - 121, 22, "2 min 1 s before midnight: the sky wins"},
        {24, midnight + 60, 23, "a day early, far from the midnight before the formula's day"},
        {21, midnight + 60, 23, "two days apart: the sky"},
        {0, midnight + 30, 23, "no formula: the sky alone, however near midnight"},
        {23, std::nullopt, 23, "no sky: the formula alone"},
        {0, std::nullopt, 0, "neither"},
        {23, midnight - 40 * 86400, 23, "a moment in another month never overrules"},
        {0, midnight - 40 * 86400, 0, "and alone gives no day"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseEquinoxDay(2030, 9, c.formulaDay, c.moment), c.expected) << c.why;
}

} // namespace
