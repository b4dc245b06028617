#pragma once
// Dates as the whole program holds them: CalDate, and DateSerial (days since
// 1899-12-30 00:00, local time; the fraction is the time of day).
#include <cstdint>
#include <optional>
#include <QString>

using DateSerial = double;

struct CalDate {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    friend bool operator==(const CalDate &, const CalDate &) = default;
};

struct TimeOfDay {
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t millisecond = 0;
};

// 28..31; any month outside 1..12 counts as a 31-day month.
int MonthDays(int year, int month);
// 1 = Sunday .. 7 = Saturday.
int WeekdayOf(int year, int month, int day);
// Day of the n-th given weekday of a month (n <= 1 gives the first); not
// checked against the month's length.
int NthWeekday(int year, int month, int weekday, int n);

bool IsValidDate(int year, int month, int day);
// Serial of 00:00 of the date; nullopt for a date that does not exist
// (year outside 1..9999, month outside 1..12, day outside the month).
std::optional<DateSerial> EncodeDate(int year, int month, int day);
// Date of the serial's day (the serial truncated toward zero).
CalDate DecodeDate(DateSerial serial);
// Fraction of a day; the hour is 0..23.
DateSerial EncodeTime(int hour, int minute, int second, int millisecond);
TimeOfDay DecodeTime(DateSerial serial);
DateSerial IncDay(DateSerial serial, int days);

// Text of a serial by pattern: yy mm dd hh nn, c (short date, then the long
// time unless the time is exactly 00:00:00), '...' literals; other
// characters are copied.
QString FormatDateTime(const QString &pattern, DateSerial serial);
