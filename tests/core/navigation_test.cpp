#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include <QStringList>

#include "calendar/DateUtil.h"
#include "model/Navigation.h"

namespace {

DateSerial Day(int year, int month, int day)
{
    return *EncodeDate(year, month, day);
}

std::string Shown(std::optional<DateSerial> serial)
{
    if (!serial)
        return "none";
    return FormatDateTime(QStringLiteral("c"), *serial).toStdString();
}

// ---- Movement -------------------------------------------------------------------

struct MoveCase {
    CalDate selected;
    int tag;
    const char *expected; // "none": no target, the selection stays
};

class MoveTargetTest : public ::testing::TestWithParam<MoveCase> {};

void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.selected.year << "-" << c.selected.month << "-" << c.selected.day << " tag " << c.tag;
}

TEST_P(MoveTargetTest, Target)
{
    const MoveCase &c = GetParam();
    const DateSerial now = Day(2026, 12, 14) + 0.5;
    EXPECT_EQ(Shown(MoveTarget(c.tag, c.selected, now)), c.expected);
}

// Calendar arithmetic: the next month starts at its 1st, the previous month at
// its last day; a year step keeps month and day.
INSTANTIATE_TEST_SUITE_P(
    Steps, MoveTargetTest,
    ::testing::Values(
        MoveCase{{2026, 5, 5}, MoveTag::Today, "2026/12/14 12:00:00"},
        MoveCase{{2024, 12, 31}, MoveTag::Day, "2025/01/01"},
        MoveCase{{2025, 1, 1}, -MoveTag::Day, "2024/12/31"},
        MoveCase{{2024, 2, 28}, MoveTag::Day, "2024/02/29"},
        MoveCase{{2024, 12, 28}, MoveTag::Week, "2025/01/04"},
        MoveCase{{2025, 1, 3}, -MoveTag::Week, "2024/12/27"},
        MoveCase{{2024, 1, 31}, MoveTag::Month, "2024/02/01"},
        MoveCase{{2024, 3, 15}, MoveTag::Month, "2024/04/01"},
        MoveCase{{2024, 12, 15}, MoveTag::Month, "2025/01/01"},
        MoveCase{{2024, 3, 31}, -MoveTag::Month, "2024/02/29"},
        MoveCase{{2023, 3, 31}, -MoveTag::Month, "2023/02/28"},
        MoveCase{{2024, 3, 1}, -MoveTag::Month, "2024/02/29"},
        MoveCase{{2024, 1, 15}, -MoveTag::Month, "2023/12/31"},
        MoveCase{{2023, 5, 17}, MoveTag::Year, "2024/05/17"},
        MoveCase{{2023, 2, 28}, MoveTag::Year, "2024/02/28"},
        MoveCase{{2024, 5, 17}, -MoveTag::Year, "2023/05/17"},
        // 29 February into a common year: the last day of that February.
        MoveCase{{2024, 2, 29}, MoveTag::Year, "2025/02/28"},
        MoveCase{{2024, 2, 29}, -MoveTag::Year, "2023/02/28"},
        // The ends of the calendar and what is no command.
        MoveCase{{9999, 12, 31}, MoveTag::Day, "none"},
        MoveCase{{9999, 12, 15}, MoveTag::Month, "none"},
        MoveCase{{9999, 5, 1}, MoveTag::Year, "none"},
        MoveCase{{1, 1, 3}, -MoveTag::Week, "none"},
        MoveCase{{1, 1, 1}, -MoveTag::Year, "none"},
        MoveCase{{2024, 5, 17}, 5, "none"},
        MoveCase{{2023, 2, 29}, MoveTag::Day, "none"}));

// The keys of the focused month grid: each moves as one movement command.
TEST(Navigation, CalendarKeySteps)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> step;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        {Qt::Key_Right, none, MoveTag::Day},
        {Qt::Key_Left, none, -MoveTag::Day},
        {Qt::Key_Down, none, MoveTag::Week},
        {Qt::Key_Up, none, -MoveTag::Week},
        {Qt::Key_PageDown, none, MoveTag::Month},
        {Qt::Key_PageUp, none, -MoveTag::Month},
        {Qt::Key_PageDown, Qt::ControlModifier, MoveTag::Year},
        {Qt::Key_PageUp, Qt::ControlModifier, -MoveTag::Year},
        {Qt::Key_Home, none, MoveTag::Today},
        // The keypad's arrows are the same keys.
        {Qt::Key_Right, Qt::KeypadModifier, MoveTag::Day},
        {Qt::Key_PageUp, Qt::ControlModifier | Qt::KeypadModifier, -MoveTag::Year},
        // Other modifiers and keys are left to whoever else wants them.
        {Qt::Key_Right, Qt::ControlModifier, std::nullopt},
        {Qt::Key_Right, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_Down, Qt::AltModifier, std::nullopt},
        {Qt::Key_PageDown, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_Home, Qt::ControlModifier, std::nullopt},
        {Qt::Key_End, none, std::nullopt},
        {Qt::Key_Tab, none, std::nullopt},
        {Qt::Key_Return, none, std::nullopt},
        {Qt::Key_A, none, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CalendarKeyStep(c.key, c.modifiers), c.step)
            << "key " << std::hex << c.key << " modifiers " << c.modifiers.toInt();
}

// ---- Full and new moon ----------------------------------------------------------------

TEST(Navigation, NextMoonTargetsAndCaptions)
{
    // Almanac: full moon 2024-01-26 02:54, new moon 2024-01-11 20:57, full moon
    // 2024-02-24 21:30 (local); the targets carry half an hour more.
    const std::optional<DateSerial> full = NextFullMoonTarget({2024, 1, 1});
    const std::optional<DateSerial> fresh = NextNewMoonTarget({2024, 1, 1});
    ASSERT_TRUE(full && fresh);
    EXPECT_EQ(NextFullMoonCaption(*full).toStdString(), "次の満月(&F) 24/01/26 03 時");
    EXPECT_EQ(NextNewMoonCaption(*fresh).toStdString(), "次の新月(&N) 24/01/11 21 時");
    // A full moon on the selected day itself is skipped.
    EXPECT_EQ(Shown(std::floor(*NextFullMoonTarget({2024, 1, 26}))), "2024/02/24");
    EXPECT_FALSE(NextFullMoonTarget({2023, 2, 29}));
}

TEST(Navigation, MoonCaptionPattern)
{
    // The worked example: 22 January 2027 at 6 o'clock.
    EXPECT_EQ(NextFullMoonCaption(Day(2027, 1, 22) + EncodeTime(6, 40, 0, 0)).toStdString(),
              "次の満月(&F) 27/01/22 06 時");
    EXPECT_EQ(NextNewMoonCaption(Day(2027, 2, 7) + EncodeTime(0, 5, 0, 0)).toStdString(),
              "次の新月(&N) 27/02/07 00 時");
}

// ---- Count dates and the calendar menu -----------------------------------------------

TEST(Navigation, CountDates)
{
    EXPECT_FALSE(MakeCountDate(2023, 2, 29).IsSet());
    EXPECT_EQ(MakeCountDate(0, 0, 0), CountDateRec{});
    const CountDateRec set = MakeCountDate(2027, 1, 1);
    ASSERT_TRUE(set.IsSet());
    EXPECT_EQ(Shown(CountDateTarget(set)), "2027/01/01");
    EXPECT_FALSE(CountDateTarget(CountDateRec{}));
}

TEST(Navigation, CountDateItemCaptions)
{
    const DateSerial base = Day(2026, 12, 14);
    struct Case {
        CountDateRec date;
        const char *caption; // empty: hidden
    };
    const Case cases[] = {
        {CountDateRec{}, ""},
        {MakeCountDate(2026, 12, 14), ""},
        {MakeCountDate(2026, 12, 15), "26/12/15  1日後"},
        {MakeCountDate(2027, 1, 1), "27/01/01  18日後"},
        {MakeCountDate(2026, 12, 1), "26/12/01  13日前"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountDateItemCaption(c.date, base).toStdString(), c.caption);
}

TEST(Navigation, CalPopupMenuTexts)
{
    const CalDate today{2024, 1, 1};
    const DateSerial now = Day(2024, 1, 1) + EncodeTime(10, 30, 0, 0);
    const CountDateRec one = MakeCountDate(2024, 1, 1);
    const CountDateRec two = MakeCountDate(2024, 1, 2);

    const CalPopupTexts onToday = CalPopupMenuTexts(today, today, now, one, two, false);
    EXPECT_EQ(onToday.fullMoon.toStdString(), "次の満月(&F) 24/01/26 03 時");
    EXPECT_EQ(onToday.newMoon.toStdString(), "次の新月(&N) 24/01/11 21 時");
    EXPECT_EQ(onToday.countDate1.toStdString(), ""); // the count base itself
    EXPECT_EQ(onToday.countDate2.toStdString(), "24/01/02  1日後");
    EXPECT_EQ(onToday.today.toStdString(), "24/01/01  本日");
    EXPECT_FALSE(onToday.todayVisible);

    // Counted from the selection, which is count date 2.
    const CalPopupTexts fromSelection = CalPopupMenuTexts({2024, 1, 2}, today, now, one, two, true);
    EXPECT_EQ(fromSelection.countDate1.toStdString(), "24/01/01  1日前");
    EXPECT_EQ(fromSelection.countDate2.toStdString(), "");
    EXPECT_TRUE(fromSelection.todayVisible);
    EXPECT_EQ(fromSelection.today.toStdString(), "24/01/01  本日");

    // Counted from today while another day is selected.
    const CalPopupTexts fromToday = CalPopupMenuTexts({2024, 1, 2}, today, now, one, two, false);
    EXPECT_EQ(fromToday.countDate2.toStdString(), "24/01/02  1日後");
}

// ---- Typed date -------------------------------------------------------------------------

struct TypedCase {
    const char *text;
    CalDate selected;
    const char *expected; // "empty", "invalid" or the date
};

class TypedDateTest : public ::testing::TestWithParam<TypedCase> {};

void PrintTo(const TypedCase &c, std::ostream *os)
{
    *os << "\"" << c.text << "\"";
}

TEST_P(TypedDateTest, Parse)
{
    const TypedCase &c = GetParam();
    const TypedDate typed = ParseTypedDate(QString::fromUtf8(c.text), c.selected);
    std::string shown;
    switch (typed.status) {
    case TypedDateStatus::Empty:
        shown = "empty";
        break;
    case TypedDateStatus::Invalid:
        shown = "invalid";
        break;
    case TypedDateStatus::Valid:
        shown = Shown(typed.serial);
        break;
    }
    EXPECT_EQ(shown, c.expected) << c.text;
}

// The reading rules with the selection they fall back on; two-digit years are
// of the 1900s.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedDateTest,
    ::testing::Values(
        TypedCase{"", {2027, 1, 30}, "empty"},
        TypedCase{"3", {2027, 1, 30}, "2027/03/30"},
        TypedCase{"4", {2027, 1, 31}, "invalid"}, // 31 April
        TypedCase{"2030", {2027, 1, 30}, "2030/01/30"},
        TypedCase{"13", {2027, 1, 30}, "1913/01/30"},
        TypedCase{"12/25", {2027, 1, 30}, "2027/12/25"},
        TypedCase{"2027/2", {2026, 5, 15}, "2027/02/15"},
        TypedCase{"2027/2", {2026, 5, 31}, "invalid"},
        TypedCase{"27/1/1", {2027, 1, 30}, "1927/01/01"},
        TypedCase{"26/12/25", {2027, 1, 30}, "1926/12/25"},
        TypedCase{"0/1/1", {2027, 1, 30}, "1900/01/01"},
        TypedCase{"2027/x/5", {2026, 5, 15}, "2027/01/05"},
        TypedCase{"2027/3/", {2026, 5, 15}, "2027/03/01"},
        TypedCase{"2027/3/4/5", {2026, 5, 15}, "2027/03/01"}, // third part "4/5" is no integer
        TypedCase{" 2027 / 3 / 4 ", {2026, 5, 15}, "2027/03/04"},
        TypedCase{"abc", {2027, 1, 30}, "invalid"}, // month 0
        TypedCase{" ", {2027, 1, 30}, "invalid"},
        TypedCase{"99999999999", {2027, 1, 30}, "invalid"},
        TypedCase{"10000/1/1", {2027, 1, 30}, "invalid"},
        TypedCase{"-1/1/1", {2027, 1, 30}, "invalid"},
        TypedCase{"2027/2/29", {2027, 1, 30}, "invalid"}));

// ---- Month list ---------------------------------------------------------------------------

TEST(Navigation, JumpPopupItemsAroundJanuary)
{
    const auto items = JumpPopupItems({2027, 1, 15});
    QStringList captions;
    for (const JumpItem &item : items)
        captions << item.caption;
    const QStringList expected{
        "2026/07", "2026/08", "2026/09", "2026/10", "2026/11", "2026/12", "-",
        "2027/02", "2027/03", "2027/04", "2027/05", "2027/06", "2027/07", "2027/08",
        "2027/09", "2027/10", "2027/11", "2027/12", "2028/01", "-", "指定した日付へ(&J) ...",
    };
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(items[0].kind, JumpItemKind::Month);
    EXPECT_EQ(items[0].year, 2026);
    EXPECT_EQ(items[0].month, 7);
    EXPECT_EQ(items[6].kind, JumpItemKind::Separator);
    EXPECT_EQ(items[18].year, 2028);
    EXPECT_EQ(items[18].month, 1);
    EXPECT_EQ(items[19].kind, JumpItemKind::Separator);
    EXPECT_EQ(items[20].kind, JumpItemKind::TypedDate);
}

TEST(Navigation, JumpPopupItemsAroundDecember)
{
    const auto items = JumpPopupItems({2026, 12, 1});
    EXPECT_EQ(items[0].caption.toStdString(), "2026/06");
    EXPECT_EQ(items[5].caption.toStdString(), "2026/11");
    EXPECT_EQ(items[7].caption.toStdString(), "2027/01");
    EXPECT_EQ(items[18].caption.toStdString(), "2027/12");
}

TEST(Navigation, JumpItemTargets)
{
    EXPECT_EQ(Shown(JumpItemTarget(QStringLiteral("2027/03"))), "2027/03/01");
    const auto atStart = JumpPopupItems({1, 3, 1});
    EXPECT_EQ(atStart[0].caption.toStdString(), "   0/09");
    EXPECT_EQ(Shown(JumpItemTarget(atStart[0].caption)), "none");
    EXPECT_EQ(Shown(JumpItemTarget(atStart[5].caption)), "0001/02/01");
    const auto atEnd = JumpPopupItems({9999, 10, 1});
    EXPECT_EQ(atEnd[18].caption.toStdString(), "10000/10");
    EXPECT_EQ(Shown(JumpItemTarget(atEnd[18].caption)), "none");
    EXPECT_EQ(Shown(JumpItemTarget(QStringLiteral("-"))), "none");
}

} // namespace
