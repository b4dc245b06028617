#pragma once
// The days of the vernal and autumnal equinox as Japan's holidays take them:
// the day (Japanese standard time) on which the sun's apparent longitude
// reaches 0 or 180 degrees.
#include <cstdint>
#include <optional>

enum class Equinox { Vernal, Autumnal };

// Years whose moments are known: worked out at build time by the astronomy
// of libkoyomi.so (koyomi/gen/MakeEquinoxMoments.cpp), from 1873, the first
// year of Japan's solar calendar.
int FirstEquinoxYear();
int LastEquinoxYear();

// Moment of the equinox in seconds since 1970-01-01 00:00 UT; nullopt
// outside the years above.
std::optional<int64_t> EquinoxMoment(int year, Equinox which);

// Day of March (vernal) or September (autumnal) by the published formulas
// for 1900-1979 and 1980-2099; 0 for other years.
int FormulaEquinoxDay(int year, Equinox which);

// Day of the month that a formula day and a moment of the sky agree on:
// the formula's day unless the moment falls on the next or previous day
// more than two minutes (JST) from the midnight between them, or further
// away; the moment's day when there is no formula day (0). A moment outside
// the month never overrules; with no formula day it gives 0, as does the
// lack of both.
int ChooseEquinoxDay(int year, int month, int formulaDay, std::optional<int64_t> moment);

// The day used for the holidays: ChooseEquinoxDay of the formula (1900-2099)
// and the sky (1873-2999); 0 outside those years.
int EquinoxDay(int year, Equinox which);
