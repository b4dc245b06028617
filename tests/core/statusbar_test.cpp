#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "calendar/DateUtil.h"
#include "model/StatusBar.h"

namespace {

DateSerial At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return *EncodeDate(year, month, day) + EncodeTime(hour, minute, second, ms);
}

std::string Text(const QString &text)
{
    return text.toStdString();
}

MoonInfo Reading(double age, double phase, double illumination)
{
    MoonInfo info;
    info.age = age;
    info.phase = phase;
    info.illumination = illumination;
    return info;
}

// ---- Pane texts ------------------------------------------------------------------

TEST(StatusBarText, MoonPane)
{
    struct Case {
        int hour, minute;
        MoonInfo reading;
        const char *text;
    };
    // Pattern "%02u:%02u  月齢 %.2f (%.2f%%" and the waxing or waning arrow.
    const Case cases[] = {
        {21, 5, Reading(12.34, 0.42, 0.935), "21:05  月齢 12.34 (93.50%↑)"},
        {0, 7, Reading(0.0, 0.0, 0.0), "00:07  月齢 0.00 (0.00%↑)"},
        {9, 59, Reading(29.5, 0.999, 1.0), "09:59  月齢 29.50 (100.00%↓)"},
        {12, 0, Reading(14.8, 0.5, 0.99999), "12:00  月齢 14.80 (100.00%↓)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text(MoonPaneText(c.hour, c.minute, c.reading)), c.text);
}

TEST(StatusBarText, TodayDistance)
{
    const DateSerial today = At(2026, 12, 14);
    EXPECT_EQ(Text(TodayDistanceText(today, today)), " 本日");
    EXPECT_EQ(Text(TodayDistanceText(At(2026, 12, 15), today)), "1日後");
    EXPECT_EQ(Text(TodayDistanceText(At(2027, 1, 1), today)), "18日後");
    EXPECT_EQ(Text(TodayDistanceText(At(2026, 12, 4), today)), "10日前");
}

TEST(StatusBarText, CountDates)
{
    const DateSerial base = At(2026, 12, 14);
    const CountDateRec newYear = MakeCountDate(2027, 1, 1);
    const CountDateRec first = MakeCountDate(2026, 12, 1);
    const CountDateRec onBase = MakeCountDate(2026, 12, 14);
    struct Case {
        CountDateRec one, two;
        const char *text;
    };
    const Case cases[] = {
        // The worked example with both dates set.
        {newYear, first, "<27/01/01> まで18日   <26/12/01> から13日"},
        {CountDateRec{}, first, "<26/12/01> から13日"},
        {newYear, CountDateRec{}, "<27/01/01> まで18日"},
        {onBase, CountDateRec{}, "<26/12/14>  当日!"},
        {CountDateRec{}, CountDateRec{}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text(CountDatesText(c.one, c.two, base)), c.text);
}

// ---- Double-click on pane 3 ---------------------------------------------------------------

TEST(StatusBarHit, CountDateAtX)
{
    // Every character 10 pixels wide. Date 1 "<27/01/01>" spans 0..100 (+6
    // margin); date 2 starts after "<27/01/01> まで18日   " (19 characters).
    const auto width = [](const QString &text) { return static_cast<int>(text.size()) * 10; };
    const CountDateRec one = MakeCountDate(2027, 1, 1);
    const CountDateRec two = MakeCountDate(2026, 12, 1);
    const QString both = CountDatesText(one, two, At(2026, 12, 14));
    struct Case {
        int x;
        std::optional<DateSerial> picked;
    };
    const Case cases[] = {
        {0, one.serial},   {106, one.serial}, {107, std::nullopt}, {150, std::nullopt},
        {195, std::nullopt}, {196, two.serial}, {296, two.serial}, {297, std::nullopt},
        {500, std::nullopt}, {-1, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountDateAtX(both, c.x, one, two, width), c.picked) << "x = " << c.x;

    // Only date 2: its text starts the caption but still needs the margin.
    const QString second = CountDatesText(CountDateRec{}, two, At(2026, 12, 14));
    EXPECT_EQ(CountDateAtX(second, 3, CountDateRec{}, two, width), std::nullopt);
    EXPECT_EQ(CountDateAtX(second, 50, CountDateRec{}, two, width), two.serial);
    EXPECT_EQ(CountDateAtX(QString(), 50, one, two, width), std::nullopt);
}

// ---- The tick -----------------------------------------------------------------------------

// Counts the readings and records their times as ages, so that a test sees
// which moment each reading was taken for.
class StatusBarClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.ComputeMoon = [this](MoonInfo &info) {
            ++readings;
            info.age = info.time;
        };
    }
    StatusBarClock clock;
    int readings = 0;
};

TEST_F(StatusBarClockTest, MoonOncePerMinuteAndOnForcedCalls)
{
    const CalDate selected{2026, 12, 20};
    clock.Start(At(2026, 12, 14, 10, 0, 30));
    EXPECT_EQ(readings, 0);

    // Minute 0 is also LastMoonMinute's starting value: nothing to do yet.
    EXPECT_FALSE(clock.Timer1Timer(At(2026, 12, 14, 10, 0, 31), selected, false).moonRecomputed);
    EXPECT_TRUE(clock.Timer1Timer(At(2026, 12, 14, 10, 1, 0), selected, false).moonRecomputed);
    EXPECT_EQ(readings, 2);
    EXPECT_FALSE(clock.Timer1Timer(At(2026, 12, 14, 10, 1, 59), selected, false).moonRecomputed);
    EXPECT_EQ(readings, 2);
    EXPECT_TRUE(clock.Timer1Timer(At(2026, 12, 14, 10, 1, 59, 500), selected, true).moonRecomputed);
    EXPECT_EQ(readings, 4);

    // Now's reading is of the clock; the selected day's of the same time of day.
    EXPECT_DOUBLE_EQ(clock.NowMoon.age, At(2026, 12, 14, 10, 1, 59, 500));
    EXPECT_DOUBLE_EQ(clock.SelMoon.age, At(2026, 12, 20, 10, 1, 59, 500));
    EXPECT_EQ(clock.NowHour, 10);
    EXPECT_EQ(clock.NowMinute, 1);
    EXPECT_EQ(clock.NowSecond, 59);
    EXPECT_EQ(clock.NowMsec, 500);
}

TEST_F(StatusBarClockTest, MidnightMovesTodayOn)
{
    const CalDate selected{2026, 12, 14};
    clock.Start(At(2026, 12, 14, 23, 59, 58));
    EXPECT_EQ(clock.TodayWday, 2); // Monday
    EXPECT_FALSE(clock.Timer1Timer(At(2026, 12, 14, 23, 59, 59), selected, false).todayChanged);
    EXPECT_EQ(Text(StatusPanes(clock, selected, false, false, {}, {}).pane2), " 本日");

    const StatusBarClock::TickResult tick = clock.Timer1Timer(At(2026, 12, 15, 0, 0, 0, 400), selected, false);
    EXPECT_TRUE(tick.todayChanged);
    EXPECT_TRUE(tick.moonRecomputed);
    EXPECT_EQ(clock.Today(), (CalDate{2026, 12, 15}));
    EXPECT_EQ(clock.TodayWday, 3);
    const CountDateRec newYear = MakeCountDate(2027, 1, 1);
    const StatusPaneTexts panes = StatusPanes(clock, selected, false, false, newYear, {});
    EXPECT_EQ(Text(panes.pane2), "1日前");
    EXPECT_EQ(Text(panes.pane3), "<27/01/01> まで17日");

    // A forced call on the same day re-reads today but changes nothing.
    EXPECT_FALSE(clock.Timer1Timer(At(2026, 12, 15, 0, 0, 1), selected, true).todayChanged);
}

TEST_F(StatusBarClockTest, SameDayOfAnotherMonthIsANewDay)
{
    // A machine asleep from 15 November to 15 December.
    clock.Start(At(2026, 11, 15, 12, 0));
    EXPECT_TRUE(clock.Timer1Timer(At(2026, 12, 15, 12, 0, 1), {2026, 11, 15}, false).todayChanged);
    EXPECT_EQ(clock.Today(), (CalDate{2026, 12, 15}));
}

TEST(StatusBarPanes, CountBaseFollowsTheCheckBox)
{
    StatusBarClock clock;
    clock.Start(At(2026, 12, 14, 8, 0));
    clock.Timer1Timer(At(2026, 12, 14, 8, 0, 1), {2027, 1, 1}, true);
    const CountDateRec newYear = MakeCountDate(2027, 1, 1);
    EXPECT_EQ(Text(StatusPanes(clock, {2027, 1, 1}, false, true, newYear, {}).pane3), "<27/01/01>  当日!");
    EXPECT_EQ(Text(StatusPanes(clock, {2027, 1, 1}, false, false, newYear, {}).pane3), "<27/01/01> まで18日");
    EXPECT_EQ(Text(StatusPanes(clock, {2027, 1, 1}, false, false, newYear, {}).pane2), "18日後");
}

TEST(StatusBarPanes, SelectedDaysMoonAtTheCurrentTime)
{
    // Almanac: new moon 2024-03-10 18:00 local, so the moon is 5.12 days old at
    // 2024-03-15 21:00 and 15.12 days old ten days later, waning by then.
    StatusBarClock clock;
    const CalDate selected{2024, 3, 25};
    clock.Start(At(2024, 3, 15, 21, 0));
    clock.Timer1Timer(At(2024, 3, 15, 21, 0), selected, true);
    const QString now = StatusPanes(clock, selected, false, false, {}, {}).pane1;
    const QString chosen = StatusPanes(clock, selected, true, false, {}, {}).pane1;
    EXPECT_TRUE(now.startsWith(QStringLiteral("21:00  月齢 5.1"))) << Text(now);
    EXPECT_TRUE(now.endsWith(QStringLiteral("↑)"))) << Text(now);
    EXPECT_TRUE(chosen.startsWith(QStringLiteral("21:00  月齢 15.1"))) << Text(chosen);
    EXPECT_TRUE(chosen.endsWith(QStringLiteral("↓)"))) << Text(chosen);
    EXPECT_NEAR(clock.SelMoon.age - clock.NowMoon.age, 10.0, 0.01);
}

} // namespace
