#include "calendar/DateUtil.h"

#include <cmath>

namespace {

constexpr int64_t kDaysTo18991230 = 693594; // DayNumber of 1899-12-30, serial 0
constexpr double kMillisecondsPerDay = 86400000.0;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days since 0001-01-01 (day 1) of a valid date, proleptic Gregorian.
int64_t DayNumber(int year, int month, int day)
{
    const int64_t y = year - 1;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        days += MonthDays(year, m);
    return days + day;
}

QString TwoDigits(int value)
{
    return QString::number(value % 100).rightJustified(2, QLatin1Char('0'));
}

} // namespace

int MonthDays(int year, int month)
{
    switch (month) {
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

int WeekdayOf(int year, int month, int day)
{
    int a = year;
    int m = month;
    if (month < 3) {
        a = year - 1;
        m = month + 12;
    }
    const int w = a + a / 4 - a / 100 + a / 400 + (26 * m + 16) / 10 + day;
    return w % 7 + 1;
}

int NthWeekday(int year, int month, int weekday, int n)
{
    int day = 1;
    // Bounded: a weekday outside 1..7 would otherwise never match.
    while (WeekdayOf(year, month, day) != weekday && day < 7)
        ++day;
    if (n > 1)
        day += 7 * (n - 1);
    return day;
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
        && day <= MonthDays(year, month);
}

std::optional<DateSerial> EncodeDate(int year, int month, int day)
{
    if (!IsValidDate(year, month, day))
        return std::nullopt;
    return static_cast<DateSerial>(DayNumber(year, month, day) - kDaysTo18991230);
}

CalDate DecodeDate(DateSerial serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return {};
    // Day number since 0001-01-01 counted from 0.
    int64_t n = static_cast<int64_t>(std::trunc(serial)) + kDaysTo18991230 - 1;
    if (n < 0)
        return {};
    // 400-, 100-, 4- and 1-year cycles, as the proleptic calendar repeats.
    int year = 1;
    year += static_cast<int>(n / 146097) * 400;
    n %= 146097;
    int64_t c = n / 36524;
    if (c == 4)
        c = 3;
    year += static_cast<int>(c) * 100;
    n -= c * 36524;
    year += static_cast<int>(n / 1461) * 4;
    n %= 1461;
    int64_t y = n / 365;
    if (y == 4)
        y = 3;
    year += static_cast<int>(y);
    n -= y * 365;
    int month = 1;
    while (n >= MonthDays(year, month)) {
        n -= MonthDays(year, month);
        ++month;
    }
    return {static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(n + 1)};
}

DateSerial EncodeTime(int hour, int minute, int second, int millisecond)
{
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMillisecondsPerDay;
}

TimeOfDay DecodeTime(DateSerial serial)
{
    if (!std::isfinite(serial))
        return {};
    const double fraction = std::fabs(serial - std::trunc(serial));
    int64_t ms = std::llround(fraction * kMillisecondsPerDay);
    if (ms >= 86400000)
        ms = 86399999;
    TimeOfDay t;
    t.millisecond = static_cast<uint16_t>(ms % 1000);
    ms /= 1000;
    t.second = static_cast<uint16_t>(ms % 60);
    ms /= 60;
    t.minute = static_cast<uint16_t>(ms % 60);
    t.hour = static_cast<uint16_t>(ms / 60);
    return t;
}

DateSerial IncDay(DateSerial serial, int days)
{
    return serial + days;
}

QString FormatDateTime(const QString &pattern, DateSerial serial)
{
    const CalDate d = DecodeDate(serial);
    const TimeOfDay t = DecodeTime(serial);
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        const QChar next = i + 1 < pattern.size() ? pattern.at(i + 1) : QChar();
        const QChar lower = ch.toLower();
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(ch, i + 1);
            if (end < 0) {
                out += pattern.mid(i + 1);
                break;
            }
            out += pattern.mid(i + 1, end - i - 1);
            i = end;
        } else if (lower == QLatin1Char('y') && next.toLower() == QLatin1Char('y')) {
            out += TwoDigits(d.year);
            ++i;
        } else if (lower == QLatin1Char('m') && next.toLower() == QLatin1Char('m')) {
            out += TwoDigits(d.month);
            ++i;
        } else if (lower == QLatin1Char('d') && next.toLower() == QLatin1Char('d')) {
            out += TwoDigits(d.day);
            ++i;
        } else if (lower == QLatin1Char('h') && next.toLower() == QLatin1Char('h')) {
            out += TwoDigits(t.hour);
            ++i;
        } else if (lower == QLatin1Char('n') && next.toLower() == QLatin1Char('n')) {
            out += TwoDigits(t.minute);
            ++i;
        } else if (lower == QLatin1Char('c')) {
            // Japanese short date and long time.
            out += QStringLiteral("%1/%2/%3")
                       .arg(d.year, 4, 10, QLatin1Char('0'))
                       .arg(d.month, 2, 10, QLatin1Char('0'))
                       .arg(d.day, 2, 10, QLatin1Char('0'));
            if (serial != std::trunc(serial))
                out += QStringLiteral(" %1:%2:%3")
                           .arg(t.hour)
                           .arg(t.minute, 2, 10, QLatin1Char('0'))
                           .arg(t.second, 2, 10, QLatin1Char('0'));
        } else {
            out += ch;
        }
    }
    return out;
}
