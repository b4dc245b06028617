#include <gtest/gtest.h>

#include <cmath>

#include "calendar/DateUtil.h"
#include "calendar/ProgramClock.h"

namespace {

TEST(DateUtil, MonthDays)
{
    struct Row { int year, month, days; };
    const Row rows[] = {
        {1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2100, 2, 28}, {2023, 2, 28},
        {2024, 12, 31}, {2024, 4, 30}, {2024, 11, 30}, {2024, 0, 31}, {2024, 13, 31},
    };
    for (const Row &r : rows)
        EXPECT_EQ(MonthDays(r.year, r.month), r.days) << r.year << "-" << r.month;
}

TEST(DateUtil, WeekdayOfKnownDates)
{
    struct Row { int y, m, d, weekday; };
    const Row rows[] = {
        {2000, 1, 1, 7}, {2000, 3, 1, 4}, {1900, 1, 1, 2}, {2024, 2, 29, 5}, {2024, 3, 1, 6},
        {1899, 12, 30, 7},
    };
    for (const Row &r : rows)
        EXPECT_EQ(WeekdayOf(r.y, r.m, r.d), r.weekday) << r.y << "-" << r.m << "-" << r.d;
}

TEST(DateUtil, WeekdayOfAgreesWithSerialsFrom1900To2100)
{
    // Serial 0 (1899-12-30) is a Saturday; weekdays follow the serial mod 7.
    for (int y = 1900; y <= 2100; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= MonthDays(y, m); ++d) {
                const auto serial = EncodeDate(y, m, d);
                ASSERT_TRUE(serial);
                const int expected = (static_cast<int>(*serial) % 7 + 7 + 6) % 7 + 1;
                ASSERT_EQ(WeekdayOf(y, m, d), expected) << y << "-" << m << "-" << d;
                const CalDate back = DecodeDate(*serial);
                ASSERT_EQ(back, (CalDate{uint16_t(y), uint16_t(m), uint16_t(d)}));
            }
}

TEST(DateUtil, NthWeekday)
{
    EXPECT_EQ(NthWeekday(2024, 1, 2, 2), 8);
    EXPECT_EQ(NthWeekday(2024, 7, 2, 3), 15);
    EXPECT_EQ(NthWeekday(2024, 4, 2, 1), 1); // April 2024 starts on a Monday
    EXPECT_EQ(NthWeekday(2024, 4, 2, 0), 1);
}

TEST(DateUtil, EncodeAndDecode)
{
    EXPECT_FALSE(EncodeDate(2023, 2, 29));
    EXPECT_FALSE(EncodeDate(2023, 13, 1));
    EXPECT_FALSE(EncodeDate(0, 1, 1));
    EXPECT_FALSE(EncodeDate(10000, 1, 1));
    EXPECT_EQ(*EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(*EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(*EncodeDate(2024, 3, 15), 45366.0);
    EXPECT_EQ(*EncodeDate(1, 1, 1), -693593.0);
    EXPECT_EQ(*EncodeDate(9999, 12, 31), 2958465.0);

    EXPECT_EQ(DecodeDate(45366.75), (CalDate{2024, 3, 15}));
    const TimeOfDay t = DecodeTime(45366.75);
    EXPECT_EQ(t.hour, 18);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.millisecond, 0);

    // Negative serials: the whole part counts days, the fraction is the time.
    EXPECT_EQ(DecodeDate(-1.25), (CalDate{1899, 12, 29}));
    EXPECT_EQ(DecodeTime(-1.25).hour, 6);
    EXPECT_EQ(IncDay(45366.75, -366), 45000.75);

    // A failed computation must not turn into a date.
    EXPECT_EQ(DecodeDate(std::nan("")), CalDate{});
    EXPECT_EQ(DecodeTime(std::nan("")).hour, 0);
}

TEST(DateUtil, FormatDateTimePatterns)
{
    const DateSerial s = *EncodeDate(2024, 1, 26) + EncodeTime(14, 59, 30, 0);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yy/mm/dd hh"), s), QStringLiteral("24/01/26 14"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), s), QStringLiteral("14:59"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("'yy'yy年"), s), QStringLiteral("yy24年"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), s), QStringLiteral("2024/01/26 14:59:30"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), *EncodeDate(2024, 1, 26)), QStringLiteral("2024/01/26"));
}

TEST(ProgramClock, DebugTimeFixesTheClock)
{
    SetDebugTime(QStringLiteral("2024/03/15 21:00"));
    const DateSerial expected = *EncodeDate(2024, 3, 15) + EncodeTime(21, 0, 0, 0);
    EXPECT_EQ(CurrentDateTime(), expected);
    EXPECT_EQ(CurrentDateTime(), expected);

    SetDebugTime(QStringLiteral("2024/2/30")); // no such day: the real clock
    EXPECT_NEAR(CurrentDateTime(), SystemNow(), 1.0 / 86400);

    SetDebugTime(QString());
    EXPECT_NEAR(CurrentDateTime(), SystemNow(), 1.0 / 86400);
}

TEST(ProgramClock, ParseDateTimeText)
{
    EXPECT_EQ(*ParseDateTimeText(QStringLiteral("2024/01/05")), *EncodeDate(2024, 1, 5));
    EXPECT_EQ(*ParseDateTimeText(QStringLiteral("2024/1/5 6:07:08")),
              *EncodeDate(2024, 1, 5) + EncodeTime(6, 7, 8, 0));
    EXPECT_FALSE(ParseDateTimeText(QStringLiteral("2024/01/05 24:00")));
    EXPECT_FALSE(ParseDateTimeText(QStringLiteral("tomorrow")));
}

TEST(ProgramClock, VersionCaption)
{
    EXPECT_EQ(VersionCaption(123), QStringLiteral("Version 1.23"));
    EXPECT_EQ(VersionCaption(0), QStringLiteral("Version 0.00"));
    EXPECT_EQ(VersionCaption(1100), QStringLiteral("Version 11.00"));
    EXPECT_GT(ProgramVersionNumber(), 0);
}

} // namespace
