#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "calendar/DateUtil.h"
#include "calendar/Moonage.h"

namespace {

DateSerial At(int year, int month, int day, int hour, int minute, int second = 0)
{
    return *EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
}

MoonInfo MoonAt(DateSerial serial)
{
    MoonInfo info;
    info.time = serial;
    ComputeMoonInfo(info);
    return info;
}

std::string Shown(DateSerial serial)
{
    return FormatDateTime(QStringLiteral("yy/mm/dd hh"), serial).toStdString();
}

TEST(Moon, ModifiedJulianDay)
{
    EXPECT_EQ(ModifiedJulianDay(2000, 1, 1), 51544.0);
    EXPECT_EQ(ModifiedJulianDay(1858, 11, 17), 0.0);
    EXPECT_EQ(ModifiedJulianDay(2024, 3, 1), 60370.0);
    // Serial 0 (1899-12-30) is MJD 15018; the two day counts run in step.
    for (int year = 1900; year <= 2100; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= MonthDays(year, month); ++day)
                ASSERT_EQ(ModifiedJulianDay(year, month, day), *EncodeDate(year, month, day) + 15018)
                    << year << "-" << month << "-" << day;
}

TEST(Moon, CosDegreesKeepsLongDoublePrecision)
{
    // Reference: the library's long double cosine of the angle reduced to one turn
    // (fmod is exact), over the range of angles the series produce and beyond.
    constexpr long double radiansPerDegree = 0.017453292519943295769236907684886127L;
    long double worst = 0;
    for (long double degrees = -2.5e6L; degrees < 2.5e6L; degrees += 12.3456789L) {
        const long double turn = std::fmod(degrees, 360.0L) * radiansPerDegree;
        worst = std::max(worst, std::fabs(CosDegrees(degrees) - std::cos(turn)));
        worst = std::max(worst, std::fabs(SinDegrees(degrees) - std::sin(turn)));
    }
    EXPECT_LT(static_cast<double>(worst), 1e-18);
    EXPECT_NEAR(static_cast<double>(CosDegrees(0) - 1.0L), 0.0, 1e-19);
    EXPECT_NEAR(static_cast<double>(CosDegrees(60)), 0.5, 1e-18);
    EXPECT_NEAR(static_cast<double>(SinDegrees(-30)), -0.5, 1e-18);
    EXPECT_NEAR(static_cast<double>(CosDegrees(1e20L)), std::cos(1e20L * radiansPerDegree), 1e-12);
}

TEST(Moon, WorkedExamples)
{
    // 2024-01-26 02:54 local is the full moon (2024-01-25 17:54 UT).
    const MoonInfo full = MoonAt(At(2024, 1, 26, 2, 54));
    EXPECT_NEAR(full.age, 14.25, 0.005);
    EXPECT_NEAR(full.phase, 0.500, 0.0005);
    EXPECT_NEAR(full.illumination, 1.000, 0.0005);

    const MoonInfo crescent = MoonAt(At(2024, 3, 15, 21, 0));
    EXPECT_NEAR(crescent.age, 5.12, 0.005);
    EXPECT_NEAR(crescent.phase, 0.193, 0.0005);
    EXPECT_NEAR(crescent.illumination, 0.325, 0.0005);
    EXPECT_EQ(WaxingMark(crescent.phase).toStdString(), "↑");
    EXPECT_DOUBLE_EQ(crescent.illumination, (1 - std::cos(2 * M_PI * crescent.phase)) / 2);
}

TEST(Moon, NextPhaseAfterDay)
{
    struct Case {
        int year, month, day;
        double target;
        const char *shown;
    };
    // Worked examples: the phase time plus half an hour, shown truncated to the hour.
    const Case cases[] = {
        {2024, 1, 1, kFullMoon, "24/01/26 03"}, // full moon 02:54
        {2024, 1, 1, kNewMoon, "24/01/11 21"},  // new moon 20:57
        {2024, 1, 26, kFullMoon, "24/02/24 22"}, // that day's own full moon is skipped
        {2020, 8, 4, kFullMoon, "20/09/02 14"},  // the full moon at 00:59 is under an hour ahead
    };
    for (const Case &c : cases)
        EXPECT_EQ(Shown(NextPhaseAfterDay(c.year, c.month, c.day, c.target)), c.shown)
            << c.year << "-" << c.month << "-" << c.day << " " << c.target;

    EXPECT_TRUE(std::isnan(NextPhaseAfterDay(2023, 2, 29, kFullMoon)));
}

TEST(Moon, NextPhaseTimeSkipsAPhaseLessThanAnHourAhead)
{
    DateSerial justBefore = At(2024, 1, 26, 1, 30); // full moon at 02:54
    NextPhaseTime(justBefore, kFullMoon);
    EXPECT_EQ(Shown(justBefore), "24/01/26 03");

    DateSerial tooClose = At(2024, 1, 26, 2, 0);
    NextPhaseTime(tooClose, kFullMoon);
    EXPECT_EQ(Shown(tooClose), "24/02/24 22");
}

// Phase times (UT) from published almanac tables (NASA/USNO phases of the moon;
// eclipses of 2000-01-21 and 2017-08-21). The short series is good to a few minutes.
TEST(Moon, PhaseTimesAgreeWithAlmanac)
{
    struct Case {
        int year, month, day, hour, minute;
        double target;
    };
    const Case cases[] = {
        {2000, 1, 6, 18, 14, kNewMoon},  {2000, 1, 21, 4, 40, kFullMoon},
        {2017, 8, 21, 18, 30, kNewMoon}, {2020, 8, 3, 15, 59, kFullMoon},
        {2020, 9, 2, 5, 22, kFullMoon},  {2024, 1, 11, 11, 57, kNewMoon},
        {2024, 1, 25, 17, 54, kFullMoon}, {2024, 2, 24, 12, 30, kFullMoon},
    };
    for (const Case &c : cases) {
        const long double expected =
            ModifiedJulianDay(c.year, c.month, c.day) + c.hour / 24.0L + c.minute / 1440.0L;
        // Searching from up to almost a lunation earlier finds this phase.
        for (const long double lead : {0.5L, 10.0L, 29.0L}) {
            const long double found = PhaseTimeFrom(expected - lead, c.target);
            EXPECT_NEAR(static_cast<double>(found - expected), 0.0, 10.0 / 1440)
                << c.year << "-" << c.month << "-" << c.day << " lead " << static_cast<double>(lead);
        }
    }
}

// Meeus, Astronomical Algorithms, examples 25.a (sun, 1992-10-13 0h TD, 199.906 deg
// apparent) and 47.a (moon, 1992-04-12 0h TD, 133.163 deg apparent).
TEST(Moon, LongitudesAgreeWithMeeus)
{
    EXPECT_NEAR(static_cast<double>(SunLongitude(48908.0L)), 199.906, 0.02);
    EXPECT_NEAR(static_cast<double>(MoonLongitude(48724.0L)), 133.163, 0.05);
}

TEST(Moon, SecondsDoNotChangeTheMoon)
{
    const MoonInfo a = MoonAt(At(2024, 5, 17, 12, 34, 0));
    const MoonInfo b = MoonAt(At(2024, 5, 17, 12, 34, 59));
    EXPECT_EQ(a.age, b.age);
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_EQ(a.illumination, b.illumination);
    const MoonInfo c = MoonAt(At(2024, 5, 17, 12, 35, 0));
    EXPECT_NE(a.age, c.age);
}

TEST(Moon, AgeAroundANewMoon)
{
    // New moon 2024-01-11 20:57 local.
    EXPECT_LT(MoonAt(At(2024, 1, 11, 22, 0)).age, 0.1);
    EXPECT_GT(MoonAt(At(2024, 1, 11, 20, 0)).age, 29.3);
    EXPECT_LT(MoonAt(At(2024, 1, 11, 20, 0)).age, 30.0);
}

TEST(Moon, AgeStaysInRangeAndGrowsWithTime)
{
    // Steps of 0.37 days through 1990-2030: the age is always in [0, 30), grows
    // by the step except at a new moon, where it drops to below one step.
    constexpr double step = 0.37;
    double previous = -1;
    int newMoons = 0;
    for (double mjd = ModifiedJulianDay(1990, 1, 1); mjd < ModifiedJulianDay(2030, 1, 1);
         mjd += step) {
        const double age = static_cast<double>(MoonAgeAt(mjd));
        ASSERT_GE(age, 0.0) << mjd;
        ASSERT_LT(age, 30.0) << mjd;
        if (previous >= 0) {
            if (age < previous) {
                ++newMoons;
                ASSERT_LT(age, step + 0.01) << mjd;
                ASSERT_GT(previous, 29.0 - step) << mjd;
            } else {
                ASSERT_NEAR(age - previous, step, 0.01) << mjd;
            }
        }
        previous = age;
    }
    // 40 years hold 494 or 495 lunations.
    EXPECT_NEAR(newMoons, 494.7, 1.0);
}

TEST(Moon, PhaseAndLongitudeRanges)
{
    for (int day = 0; day < 3000; day += 7) {
        const MoonInfo info = MoonAt(*EncodeDate(2020, 1, 1) + day + 0.3);
        ASSERT_GE(info.phase, 0.0);
        ASSERT_LT(info.phase, 1.0);
        ASSERT_GE(info.illumination, 0.0);
        ASSERT_LE(info.illumination, 1.0);
        ASSERT_EQ(WaxingMark(info.phase), info.phase < 0.5 ? QStringLiteral("↑") : QStringLiteral("↓"));
        const long double mjd = 58849.0L + day;
        ASSERT_GE(MoonLongitude(mjd), 0.0L);
        ASSERT_LT(MoonLongitude(mjd), 360.0L);
        ASSERT_GE(SunLongitude(mjd), 0.0L);
        ASSERT_LT(SunLongitude(mjd), 360.0L);
    }
    EXPECT_EQ(WaxingMark(0.4999).toStdString(), "↑");
    EXPECT_EQ(WaxingMark(0.5).toStdString(), "↓");
}

TEST(Moon, FarAndBrokenInputsEnd)
{
    // The series is meant for a few centuries around 2000; every date of years
    // 1-9999 must still give an age in range and a phase within the next 30 days,
    // and a non-finite moment an explicit NaN.
    for (long double mjd = ModifiedJulianDay(1, 1, 1); mjd < ModifiedJulianDay(9999, 12, 31);
         mjd += 997.3L) {
        const long double age = MoonAgeAt(mjd);
        ASSERT_GE(age, 0.0L) << static_cast<double>(mjd);
        ASSERT_LT(age, 30.0L) << static_cast<double>(mjd);
        for (const double target : {kNewMoon, kFullMoon}) {
            const long double next = PhaseTimeFrom(mjd, target);
            ASSERT_GE(next, mjd) << static_cast<double>(mjd);
            ASSERT_LT(next, mjd + 30) << static_cast<double>(mjd);
        }
    }
    EXPECT_TRUE(std::isnan(MoonAgeAt(std::nanl(""))));
    EXPECT_TRUE(std::isnan(PhaseTimeFrom(INFINITY, kNewMoon)));
}

} // namespace
