// What a screen reader says for the painted calendar: the names of the days
// of the month grid, the heading, the day buttons and the week editors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/AccessibleNames.h"
#include "model/StatusBar.h"

namespace {

std::string Text(const QString &text)
{
    return text.toStdString();
}

calinf_rec Day(int year, int month, int day, int wday, const char16_t *holiday = u"")
{
    calinf_rec cell;
    cell.year = static_cast<uint16_t>(year);
    cell.month = static_cast<uint16_t>(month);
    cell.day = static_cast<uint16_t>(day);
    cell.wday = wday;
    const QString name = QString::fromUtf16(holiday);
    cell.holiday = !name.isEmpty();
    std::memcpy(cell.holiday_name, name.utf16(), name.size() * sizeof(char16_t));
    cell.moon_age = 13.28;
    cell.moon_lit = 0.9735;
    cell.moon_phase = 0.45;
    return cell;
}

calinf_rec WithNotes(calinf_rec cell, const QString &one, const QString &two, const QString &three,
                     const QString &info = QStringLiteral("calendar information"))
{
    cell.text[0] = one;
    cell.text[1] = two;
    cell.text[2] = three;
    cell.text[3] = info;
    return cell;
}

const std::array<QString, kEntryKindCount> kDefaultTitles = {
    QStringLiteral("予定1"), QStringLiteral("予定2"), QStringLiteral("記念日"),
    QStringLiteral("暦情報")};

TEST(AccessibleNames, DayCells)
{
    struct Case {
        calinf_rec day;
        calinf_rec notes;
        std::array<QString, kEntryKindCount> titles;
        const char *name;
    };
    const calinf_rec culture = Day(2026, 11, 3, 3, u"文化の日");
    const calinf_rec plain = Day(2026, 12, 15, 3);
    // Dates and weekdays by the calendar; the moon in the status bar's words
    // ("月齢 %.2f (%.2f%%" and the arrow); kinds named by their tab captions.
    const Case cases[] = {
        {plain, plain, kDefaultTitles, "2026年12月15日 火曜日 月齢 13.28 (97.35%↑)"},
        {culture, WithNotes(culture, "a", "", "c"), kDefaultTitles,
         "2026年11月3日 火曜日 文化の日 月齢 13.28 (97.35%↑) 予定1 記念日"},
        {plain, WithNotes(plain, "a", "b", ""), kDefaultTitles,
         "2026年12月15日 火曜日 月齢 13.28 (97.35%↑) 予定1 予定2"},
        // The user's own captions; an empty one falls back to the default.
        {plain, WithNotes(plain, "a", "b", "c"),
         {QStringLiteral(" 仕事 "), QString(), QStringLiteral("誕生日"), QStringLiteral("暦")},
         "2026年12月15日 火曜日 月齢 13.28 (97.35%↑) 仕事 予定2 誕生日"},
        // The calendar information of kind 3 is no note.
        {plain, WithNotes(plain, "", "", ""), kDefaultTitles,
         "2026年12月15日 火曜日 月齢 13.28 (97.35%↑)"},
        // Notes are taken from the record given, not from the day.
        {WithNotes(plain, "old", "", ""), WithNotes(plain, "", "", "new"), kDefaultTitles,
         "2026年12月15日 火曜日 月齢 13.28 (97.35%↑) 記念日"},
        {calinf_rec(), calinf_rec(), kDefaultTitles, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text(DayCellName(c.day, c.notes, c.titles)), c.name);
}

TEST(AccessibleNames, MoonAsTheStatusBarNamesIt)
{
    calinf_rec waning = Day(2027, 1, 22, 6);
    waning.moon_age = 14.8;
    waning.moon_lit = 0.99999;
    waning.moon_phase = 0.5;
    MoonInfo reading;
    reading.age = waning.moon_age;
    reading.illumination = waning.moon_lit;
    reading.phase = waning.moon_phase;
    // Pane 1 is the time, two blanks and the moon reading.
    const QString pane = MoonPaneText(21, 0, reading);
    const QString name = DayCellName(waning, waning, kDefaultTitles);
    EXPECT_EQ(Text(name), "2027年1月22日 金曜日 月齢 14.80 (100.00%↓)");
    EXPECT_TRUE(name.endsWith(pane.mid(QStringLiteral("21:00  ").size()))) << Text(pane);
}

TEST(AccessibleNames, HeadingButtonsAndEditors)
{
    EXPECT_EQ(Text(MonthHeadingName(2026, 12)), "2026年12月");
    EXPECT_EQ(Text(MonthHeadingName(1, 1)), "1年1月");

    const char *weekdays[] = {"", "日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日",
                              "土曜日", ""};
    for (int wday = 0; wday <= 8; ++wday)
        EXPECT_EQ(Text(LongWeekdayName(wday)), weekdays[wday]) << wday;

    EXPECT_EQ(Text(WeekButtonName(Day(2026, 11, 3, 3, u"文化の日"))), "11月3日 火曜日 文化の日");
    EXPECT_EQ(Text(WeekButtonName(Day(2026, 12, 20, 1))), "12月20日 日曜日");
    EXPECT_EQ(Text(WeekButtonName(calinf_rec())), "");

    const calinf_rec day = Day(2026, 12, 15, 3);
    EXPECT_EQ(Text(WeekEditorName(day, kDefaultTitles, 0)), "12月15日(火) 予定1");
    EXPECT_EQ(Text(WeekEditorName(day, kDefaultTitles, 3)), "12月15日(火) 暦情報");
    std::array<QString, kEntryKindCount> own = kDefaultTitles;
    own[1] = QStringLiteral("家族");
    own[2] = QString();
    EXPECT_EQ(Text(WeekEditorName(day, own, 1)), "12月15日(火) 家族");
    EXPECT_EQ(Text(WeekEditorName(day, own, 2)), "12月15日(火) 記念日");
}

} // namespace
