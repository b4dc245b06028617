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

double ModifiedJulianDay(int year, int month, int day);
long double MoonLongitude(long double mjd);  // degrees, 0 <= x < 360
long double SunLongitude(long double mjd);   // degrees, 0 <= x < 360
long double MoonAgeAt(long double mjd);      // days
long double PhaseTimeFrom(long double mjd, double targetElongation);
void ComputeMoonInfo(MoonInfo &info);
// Replaces serial by the moment of the next phase plus half an hour.
void NextPhaseTime(DateSerial &serial, double targetElongation);
// The first new or full moon on a later day than the given one.
DateSerial NextPhaseAfterDay(int year, int month, int day, double targetElongation);
// "↑" while waxing (phase < 0.5), otherwise "↓".
QString WaxingMark(double phase);
