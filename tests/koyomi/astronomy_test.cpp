#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "Astronomy.h"

namespace {

using namespace koyomi;


// Julian day (UT) of a moment given in Japanese standard time.
double JdUtFromJst(int year, int month, int day, int hour, int minute, int second = 0)
{
    return DayNumberFromCivil(year, month, day) - 0.5 + (hour - 9 + (minute + second / 60.0) / 60.0) / 24.0;
}

double SecondsBetween(double jdUtA, double jdUtB)
{
    return (jdUtA - jdUtB) * 86400.0;
}

TEST(Astronomy, DayNumbers)
{
    // Meeus, Astronomical Algorithms, chapter 7: 2000-01-01 12h = JD 2451545.0.
    EXPECT_EQ(DayNumberFromCivil(2000, 1, 1), 2451545);
    EXPECT_EQ(DayNumberFromCivil(1899, 12, 30), 2415019);
    for (long n = 2415020; n < 2488070; n += 97) {
        int y, m, d;
        CivilFromDayNumber(n, y, m, d);
        ASSERT_EQ(DayNumberFromCivil(y, m, d), n);
    }
}

TEST(Astronomy, EarthAndSunMatchMeeusExample25b)
{
    // Meeus example 25.b, 1992 October 13.0 TD: L = -43.63484796 rad,
    // B = -0.00000312 rad, R = 0.99760775, nutation +15.908",
    // apparent longitude 199°54'21.818".
    const double jde = 2448908.5;
    double l, b, r;
    EarthHeliocentric(jde, l, b, r);
    EXPECT_NEAR(l, -43.63484796, 2e-8);
    EXPECT_NEAR(b, -0.00000312, 2e-8);
    EXPECT_NEAR(r, 0.99760775, 2e-8);
    EXPECT_NEAR(NutationInLongitude(jde) * 3600, 15.908, 0.002);
    EXPECT_NEAR(SunApparentLongitude(jde), 199 + 54 / 60.0 + 21.818 / 3600, 0.01 / 3600);
}

TEST(Astronomy, NutationMatchesMeeusExample22a)
{
    // Meeus example 22.a, 1987 April 10.0 TD: nutation in longitude -3.788".
    EXPECT_NEAR(NutationInLongitude(2446895.5) * 3600, -3.788, 0.002);
}

TEST(Astronomy, MoonMatchesMeeusExample47a)
{
    // Meeus example 47.a, 1992 April 12.0 TD: λ = 133.162655°, apparent
    // λ = 133.167265° (nutation +0.004610°).
    EXPECT_NEAR(MoonGeometricLongitude(2448724.5), 133.162655, 2e-6);
    EXPECT_NEAR(MoonApparentLongitude(2448724.5), 133.167265, 2e-6);
}

TEST(Astronomy, NewMoonMatchesMeeusExample49a)
{
    // Meeus example 49.a: the new moon of 1977 February, 18d 03h 37m 40s TD
    // from the full ELP theory (JDE 2443192.65116).
    const double jde = NewMoonOfLunation(LunationNear(2443192.65));
    EXPECT_NEAR(jde, 2443192.65116, 30.0 / 86400);
}

TEST(Astronomy, DeltaT)
{
    // IERS yearly values; about 45 s in 1975, 64 s in 2000, 69 s in 2024.
    EXPECT_NEAR(DeltaTSeconds(1975.0), 45.97, 0.01);
    EXPECT_NEAR(DeltaTSeconds(2000.5), (63.9658 + 64.1971) / 2, 0.001);
    EXPECT_NEAR(DeltaTSeconds(2024.0), 69.17, 0.01);
    EXPECT_GT(DeltaTSeconds(2050.0), 69.0);
    EXPECT_LT(DeltaTSeconds(2050.0), 80.0);
    // The years before: the Astronomical Almanac's values at 1 January, as
    // tabulated in the Swiss Ephemeris (swephlib.c, dt[]).
    const std::pair<double, double> almanac[] = {
        {1900.0, -2.72}, {1910.0, 10.46}, {1920.0, 21.16}, {1930.0, 24.02}, {1940.0, 24.33},
        {1950.0, 29.15}, {1960.0, 33.15}, {1964.0, 35.03}, {1970.0, 40.18}, {1972.0, 42.23},
    };
    for (const auto &[year, seconds] : almanac)
        EXPECT_NEAR(DeltaTSeconds(year), seconds, 0.005) << year;
    EXPECT_NEAR(DeltaTSeconds(1950.5), (29.15 + 29.57) / 2, 0.005);
    // The extrapolation: 0.25 s a year from the IERS value of 2027.
    EXPECT_NEAR(DeltaTSeconds(2100.0), 69.0928 + 0.25 * 73, 0.001);
    const double jd = 2460000.5;
    EXPECT_NEAR(UniversalFromTerrestrial(TerrestrialFromUniversal(jd)), jd, 1e-9);
}

struct PublishedMoment {
    int kind; // degrees of the sun's longitude, or -1 for a new moon
    int year, month, day, hour, minute, second;
    double toleranceSeconds;
};

// Moments in JST as published. The national almanac (暦要項, National
// Astronomical Observatory of Japan) rounds to the minute, hence the
// tolerance of a minute: half a minute of rounding and our own error.
const PublishedMoment kPublished[] = {
    // 暦要項 2008, the 24 solar terms, as reprinted by the 私大教協 newsletter No. 2269.
    {285, 2008, 1, 6, 8, 25, 0, 60}, {300, 2008, 1, 21, 1, 44, 0, 60},
    {315, 2008, 2, 4, 20, 0, 0, 60}, {330, 2008, 2, 19, 15, 50, 0, 60},
    {345, 2008, 3, 5, 13, 59, 0, 60}, {0, 2008, 3, 20, 14, 48, 0, 60},
    {15, 2008, 4, 4, 18, 46, 0, 60}, {30, 2008, 4, 20, 1, 51, 0, 60},
    {45, 2008, 5, 5, 12, 3, 0, 60}, {60, 2008, 5, 21, 1, 1, 0, 60},
    {75, 2008, 6, 5, 16, 12, 0, 60}, {90, 2008, 6, 21, 8, 59, 0, 60},
    {105, 2008, 7, 7, 2, 27, 0, 60}, {120, 2008, 7, 22, 19, 55, 0, 60},
    {135, 2008, 8, 7, 12, 16, 0, 60}, {150, 2008, 8, 23, 3, 2, 0, 60},
    {165, 2008, 9, 7, 15, 14, 0, 60}, {180, 2008, 9, 23, 0, 45, 0, 60},
    {195, 2008, 10, 8, 6, 57, 0, 60}, {210, 2008, 10, 23, 10, 9, 0, 60},
    {225, 2008, 11, 7, 10, 11, 0, 60}, {240, 2008, 11, 22, 7, 44, 0, 60},
    {255, 2008, 12, 7, 3, 2, 0, 60}, {270, 2008, 12, 21, 21, 4, 0, 60},
    // 暦要項 2008, 土用の入り of spring (sun at 27°).
    {27, 2008, 4, 17, 0, 9, 0, 60},
    // 暦要項 2024: 春分 and 冬至, and the new moon of January.
    {0, 2024, 3, 20, 12, 6, 0, 60}, {270, 2024, 12, 21, 18, 21, 0, 60},
    {-1, 2024, 1, 11, 20, 57, 0, 60},
    // 暦要項 2017: the new moon of February at 23:58, two minutes before the
    // day changes (discussed on the suchowan blog, 2016-02).
    {-1, 2017, 2, 26, 23, 58, 0, 60},
    // The new moon of 2025-01-29 at 21:35:58 (kuusou blog, 2025-01-29,
    // quoting the almanac's time to the second).
    {-1, 2025, 1, 29, 21, 35, 58, 30},
    // 雨水 2020..2030 from the Chinese almanac (Purple Mountain Observatory,
    // to the second, Beijing time + 1 h). 2030 falls 13 s before midnight
    // by our reckoning and 26 s before by theirs: the day is 2030-02-18.
    {330, 2020, 2, 19, 13, 56, 53, 60}, {330, 2021, 2, 18, 19, 43, 49, 60},
    {330, 2022, 2, 19, 1, 42, 50, 60}, {330, 2023, 2, 19, 7, 34, 5, 60},
    {330, 2024, 2, 19, 13, 12, 58, 60}, {330, 2025, 2, 18, 19, 6, 18, 60},
    {330, 2026, 2, 19, 0, 51, 39, 60}, {330, 2027, 2, 19, 6, 33, 10, 60},
    {330, 2028, 2, 19, 12, 25, 42, 60}, {330, 2029, 2, 18, 18, 7, 34, 60},
    {330, 2030, 2, 18, 23, 59, 34, 60},
};

TEST(Astronomy, PublishedMoments)
{
    for (const PublishedMoment &p : kPublished) {
        const double published = JdUtFromJst(p.year, p.month, p.day, p.hour, p.minute, p.second);
        const double guessJde = TerrestrialFromUniversal(published) + 1.3; // a day and more off
        const double jde = p.kind < 0 ? NewMoonOfLunation(LunationNear(guessJde))
                                      : SunLongitudeMoment(p.kind, guessJde);
        const double ours = UniversalFromTerrestrial(jde);
        EXPECT_NEAR(SecondsBetween(ours, published), 0.0, p.toleranceSeconds)
            << (p.kind < 0 ? "new moon " : "sun at ") << p.kind << " " << p.year << "-" << p.month << "-"
            << p.day;
        EXPECT_EQ(JstDayNumber(jde), DayNumberFromCivil(p.year, p.month, p.day))
            << p.kind << " " << p.year << "-" << p.month << "-" << p.day;
    }
}

struct ReferenceEquinoxes {
    int year;
    int64_t vernal; // seconds since 1970-01-01 00:00 UT
    double vernalDeltaT;
    int64_t autumnal;
    double autumnalDeltaT;
};

// PyEphem 4.1.4 (Debian's python3-ephem), an independent ephemeris, written
// by tests/reference/make_equinox_reference.py.
constexpr ReferenceEquinoxes kPyEphemEquinoxes[] = {
#include "tests/reference/equinoxes_pyephem.inc"
};

TEST(Astronomy, EquinoxesMatchAnIndependentEphemeris)
{
    // Compared in terrestrial time, so that the two models of the earth's
    // rotation do not enter: 1873-2150 agree within 19 s (1909-03, the
    // largest), about a second of arc of the sun's longitude.
    constexpr double kUnixEpochJd = 2440587.5;
    for (const ReferenceEquinoxes &r : kPyEphemEquinoxes) {
        const double vernal = kUnixEpochJd + (double(r.vernal) + r.vernalDeltaT) / 86400.0;
        const double autumnal = kUnixEpochJd + (double(r.autumnal) + r.autumnalDeltaT) / 86400.0;
        EXPECT_NEAR(SecondsBetween(SunLongitudeMoment(0, SunLongitudeGuess(r.year, 0)), vernal), 0.0, 25.0)
            << r.year;
        EXPECT_NEAR(SecondsBetween(SunLongitudeMoment(180, SunLongitudeGuess(r.year, 180)), autumnal), 0.0,
                    25.0)
            << r.year;
    }
}

TEST(Astronomy, NewMoonsFollowEachOther)
{
    // Every synodic month lies between 29.27 and 29.84 days.
    for (long k = LunationNear(2442413.5); k < LunationNear(2469807.5); ++k) {
        const double month = NewMoonOfLunation(k + 1) - NewMoonOfLunation(k);
        ASSERT_GT(month, 29.25) << k;
        ASSERT_LT(month, 29.86) << k;
    }
}

TEST(Astronomy, SunLongitudeMomentHitsTheTarget)
{
    for (int year : {1975, 2000, 2033, 2050})
        for (int degrees = 0; degrees < 360; degrees += 15) {
            const double jde = SunLongitudeMoment(degrees, SunLongitudeGuess(year, degrees));
            double offset = SunApparentLongitude(jde) - degrees;
            offset -= 360.0 * std::round(offset / 360.0);
            ASSERT_NEAR(offset, 0.0, 1e-6) << year << " " << degrees;
        }
}

} // namespace
