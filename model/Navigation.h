#pragma once
// What the navigation commands compute: the date each one hands to
// SelectDate, and the texts of the calendar menu and of the month list.
// Serials are DateSerial: days since 1899-12-30, local time. A command whose
// target would fall outside the years 1..9999 has no target (nullopt) and
// leaves the selection as it is.
#include <array>
#include <cstdint>
#include <optional>
#include <QString>
#include <QtCore/qnamespace.h>

#include "calendar/DateUtil.h"

// A user-defined date the status bar counts days to.
struct CountDateRec {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;      // 0: not set (then year and month are 0 too)
    DateSerial serial = 0; // whole days; valid only while day is not 0
    bool IsSet() const { return day != 0; }
    friend bool operator==(const CountDateRec &, const CountDateRec &) = default;
};
// Not set when year, month and day make no valid date.
CountDateRec MakeCountDate(int year, int month, int day);

// Tags of the movement actions; negative tags move backwards.
namespace MoveTag {
enum : int { Today = 0, Day = 1, Week = 2, Month = 3, Year = 4 };
} // namespace MoveTag

// MoveBtnClick: the target of the action with tag; now is the program clock
// (read by tag 0 only, returned with its time of day). The next month starts
// at its 1st, the previous month at its last day; a year step keeps month and
// day, except that 29 February becomes 28 February in a common year.
// nullopt for an unknown tag or a selected date that does not exist.
std::optional<DateSerial> MoveTarget(int tag, const CalDate &selected, DateSerial now);

// The movement a key makes on the focused month grid, as the tag of a
// movement action: arrows a day or a week, PageUp/PageDown a month, with Ctrl
// a year, Home today. nullopt for any other key or modifier (the keypad's
// own modifier does not count).
std::optional<int> CalendarKeyStep(int key, Qt::KeyboardModifiers modifiers);

// The moment (local, plus half an hour) of the first full or new moon on a
// later day than the selected one; a phase on the selected day is skipped.
std::optional<DateSerial> NextFullMoonTarget(const CalDate &selected);
std::optional<DateSerial> NextNewMoonTarget(const CalDate &selected);

// ChgDateExecute: the count date's serial, nullopt while it is not set.
std::optional<DateSerial> CountDateTarget(const CountDateRec &countDate);

// ---- CalPopupMenu ----------------------------------------------------------

// "次の満月(&F) 27/01/22 06 時"
QString NextFullMoonCaption(DateSerial fullMoon);
QString NextNewMoonCaption(DateSerial newMoon);

// The day counts are measured from the selected date when CntCurPosCheckBox
// is checked, otherwise from today.
DateSerial CountBase(bool fromSelected, const CalDate &selected, const CalDate &today);
// "27/01/01  18日後", "26/12/01  13日前"; empty (the item is hidden) while the
// count date is not set or is the count base itself.
QString CountDateItemCaption(const CountDateRec &countDate, DateSerial base);
// "26/12/14  本日" of the program clock's date.
QString TodayItemCaption(DateSerial now);

struct CalPopupTexts {
    QString fullMoon;   // NxtFulMonItem
    QString newMoon;    // NxtNewMonItem
    QString countDate1; // MovCntDay1Item; empty: hidden
    QString countDate2; // MovCntDay2Item; empty: hidden
    QString today;      // TodayItem
    bool todayVisible = false; // only while the selected date is not today
};
// CalPopupMenuPopup: everything the menu shows, computed afresh each time it
// opens. now is the program clock.
CalPopupTexts CalPopupMenuTexts(const CalDate &selected, const CalDate &today, DateSerial now,
                                const CountDateRec &countDate1, const CountDateRec &countDate2,
                                bool countFromSelected);

// ---- Typed date (InpDateAction) ----------------------------------------------

inline const QString InpDateTitle = QStringLiteral("指定した日付へ");
inline const QString InpDatePrompt = QStringLiteral("日付を入力してください");
inline const QString InvalidDateMessage = QStringLiteral("不正な日付です");

enum class TypedDateStatus {
    Empty,   // nothing typed: the command ends without a message
    Valid,   // serial holds the date
    Invalid, // InvalidDateMessage in an error box; the selection stays
};
struct TypedDate {
    TypedDateStatus status = TypedDateStatus::Empty;
    DateSerial serial = 0;
};
// "n": year n (n > 12, the selected month) or month n (the selected year);
// "a/b": year a and month b (a > 12) or month a, day b of the selected year;
// "a/b/c": year, month, day. Missing parts keep the selected month and day;
// a part that is no integer reads as 0 (first) or 1 (others); years 0..99
// mean 1900..1999. A negative year stays invalid.
TypedDate ParseTypedDate(const QString &text, const CalDate &selected);

// ---- JumpPopupMenu --------------------------------------------------------------

inline constexpr int JumpItemCount = 21;

enum class JumpItemKind { Month, Separator, TypedDate };
struct JumpItem {
    JumpItemKind kind = JumpItemKind::Separator;
    int year = 0;  // Month items only
    int month = 0; // Month items only, 1..12
    QString caption; // "2026/07", "-", or the caption of InpDateAction
};
// Items 0..5: the six months before the selected one; 6: separator; 7..18:
// the twelve months after it; 19: separator; 20: the typed-date command.
std::array<JumpItem, JumpItemCount> JumpPopupItems(const CalDate &selected);
// JumpPopupItemClick: the 1st of the month a caption names ("2027/03" ->
// 2027/03/01); nullopt (show InvalidDateMessage) when it names none.
std::optional<DateSerial> JumpItemTarget(const QString &caption);
