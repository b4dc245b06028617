#pragma once
// Moon age and lunar phases from short series. Times inside are Modified
// Julian Days in universal time; at the interface DateSerial in Japanese
// standard time (UTC+9, fixed).
#include "calendar/DateUtil.h"

struct MoonInfo {
    DateSerial time = 0;     // the moment, set by the caller
    double age = 0;          // days since the last new moon, 0 <= age < 30
    double phase = 0;        // elongation / 360, 0 new, 0.5 full
    double illumination = 0; // lit fraction 0..1
};

// Full moon and new moon targets (elongation in degrees).
inline constexpr double kFullMoon = 180.0;
inline constexpr double kNewMoon = 0.0;

// Cosine and sine of an angle in degrees to long double precision. The
// library's long double cosine is slow enough to dominate a month of moons.
long double CosDegrees(long double degrees);
long double SinDegrees(long double degrees);

// MJD (days since 1858-11-17 00:00) of 00:00 of the date.
double ModifiedJulianDay(int year, int month, int day);
long double MoonLongitude(long double mjd);  // degrees, 0 <= x < 360
long double SunLongitude(long double mjd);   // degrees, 0 <= x < 360
// Days since the last new moon, 0 <= age < 30; NaN only for a non-finite mjd.
long double MoonAgeAt(long double mjd);
// MJD of the first moment at or after mjd (within 30 days) at which the
// elongation reaches the target.
long double PhaseTimeFrom(long double mjd, double targetElongation);
void ComputeMoonInfo(MoonInfo &info);
// Replaces serial by the moment of the next phase plus half an hour.
void NextPhaseTime(DateSerial &serial, double targetElongation);
// The first new or full moon on a later day than the given one, plus half an
// hour (so "hh" shows the nearest hour); NaN when the date does not exist.
DateSerial NextPhaseAfterDay(int year, int month, int day, double targetElongation);
// "↑" while waxing (phase < 0.5), otherwise "↓".
QString WaxingMark(double phase);
