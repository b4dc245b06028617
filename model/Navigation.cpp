/*
 * Turns a selected date plus a command, key, menu item or typed text into a target serial, and
 * builds the matching captions. A key press becomes a movement tag first, and that tag then goes
 * to MoveTarget. The popup menu texts reuse the same moon and count-date functions as the
 * commands, so a caption and its action agree when given the same inputs. Everything is computed
 * from the arguments, and an empty optional means there is nowhere to go.
 */
#include "model/Navigation.h"

#include <cmath>

#include "calendar/Moonage.h"
#include "calendar/ProgramClock.h"

namespace {

// The two moon captions without a date stand in when no next phase can be given.
const QString kNxtFulActionCaption = QStringLiteral("次の満月 (&F)");
const QString kNxtNewActionCaption = QStringLiteral("次の新月 (&N)");
const QString kInpDateActionCaption = QStringLiteral("指定した日付へ(&J) ...");

std::optional<DateSerial> SerialOf(const CalDate &date)
{
    return EncodeDate(date.year, date.month, date.day);
}

// Serials the calendar can show: 0001-01-01 .. 9999-12-31, any time of day.
std::optional<DateSerial> WithinCalendar(DateSerial serial)
{
    // The upper bound is the midnight after the last day and is itself excluded, so 9999-12-31 at
    // 18:00 still counts as inside.
    static const DateSerial first = *EncodeDate(1, 1, 1);
    static const DateSerial afterLast = *EncodeDate(9999, 12, 31) + 1;
    // Written as a negated range test so that a NaN serial, for which both comparisons are false,
    // is rejected too.
    if (!(serial >= first && serial < afterLast))
        return std::nullopt;
    return serial;
}

int WholeDays(DateSerial from, DateSerial to)
{
    // Rounding instead of truncating keeps a tiny floating-point error in the difference from
    // losing a day: 17.9999999 gives 18, not 17.
    return static_cast<int>(std::llround(to - from));
}

std::optional<int> ReadInteger(const QString &part)
{
    bool ok = false;
    // Blanks around the number are allowed, so "2027 / 3" reads like "2027/3"; an empty part or
    // trailing letters make toInt fail.
    const int value = part.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<DateSerial> NextPhaseTarget(const CalDate &selected, double elongation)
{
    if (!SerialOf(selected))
        return std::nullopt;
    // Runs only after the selected date has proved to exist. NaN is the answer for no phase found
    // and becomes nullopt below.
    const DateSerial moment = NextPhaseAfterDay(selected.year, selected.month, selected.day, elongation);
    if (std::isnan(moment))
        return std::nullopt;
    return WithinCalendar(moment);
}

} // namespace

CountDateRec MakeCountDate(int year, int month, int day)
{
    const std::optional<DateSerial> serial = EncodeDate(year, month, day);
    if (!serial)
        return {};
    // The narrowing casts follow the EncodeDate check, so only the parts of an accepted date are
    // stored.
    return {static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day), *serial};
}

std::optional<DateSerial> MoveTarget(int tag, const CalDate &selected, DateSerial now)
{
    // Handled before the selected date is looked at, so going to today works even when that date
    // does not exist.
    if (tag == MoveTag::Today)
        return WithinCalendar(now);
    const std::optional<DateSerial> start = SerialOf(selected);
    if (!start)
        return std::nullopt;
    const DateSerial s = *start;
    switch (tag) {
    case MoveTag::Day:
        return WithinCalendar(s + 1);
    case -MoveTag::Day:
        return WithinCalendar(s - 1);
    case MoveTag::Week:
        return WithinCalendar(s + 7);
    case -MoveTag::Week:
        return WithinCalendar(s - 7);
    case MoveTag::Month:
        // Goes to the month's last day and one further: from 31 January, s + 31 - 31 + 1 is 1
        // February.
        return WithinCalendar(s + MonthDays(selected.year, selected.month) - selected.day + 1);
    case -MoveTag::Month:
        // Taking off the day number lands on day 0 of this month, the last day of the previous
        // one: 15 March minus 15 is 28 or 29 February.
        return WithinCalendar(s - selected.day);
    case MoveTag::Year:
    case -MoveTag::Year: {
        // Both year tags share this branch; the sign of tag gives the direction.
        const int year = selected.year + (tag > 0 ? 1 : -1);
        // 29 February has no counterpart in a common year; its month keeps
        // the last day it has.
        const int day = std::min<int>(selected.day, MonthDays(year, selected.month));
        return EncodeDate(year, selected.month, day);
    }
    default:
        return std::nullopt;
    }
}

std::optional<int> CalendarKeyStep(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt sets KeypadModifier for keypad keys, so it is masked out before the exact comparisons
    // below. Shift, Alt or Ctrl+Shift then match neither group and the key stays unhandled.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (held == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Right: return MoveTag::Day;
        case Qt::Key_Left: return -MoveTag::Day;
        case Qt::Key_Down: return MoveTag::Week;
        case Qt::Key_Up: return -MoveTag::Week;
        case Qt::Key_PageDown: return MoveTag::Month;
        case Qt::Key_PageUp: return -MoveTag::Month;
        case Qt::Key_Home: return MoveTag::Today;
        default: return std::nullopt;
        }
    }
    if (held == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_PageDown: return MoveTag::Year;
        case Qt::Key_PageUp: return -MoveTag::Year;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<DateSerial> NextFullMoonTarget(const CalDate &selected)
{
    return NextPhaseTarget(selected, kFullMoon);
}

std::optional<DateSerial> NextNewMoonTarget(const CalDate &selected)
{
    return NextPhaseTarget(selected, kNewMoon);
}

std::optional<DateSerial> CountDateTarget(const CountDateRec &countDate)
{
    if (!countDate.IsSet())
        return std::nullopt;
    return countDate.serial;
}

QString NextFullMoonCaption(DateSerial fullMoon)
{
    return FormatDateTime(QStringLiteral("'次の満月(&F)' yy/mm/dd hh 時"), fullMoon);
}

QString NextNewMoonCaption(DateSerial newMoon)
{
    return FormatDateTime(QStringLiteral("'次の新月(&N)' yy/mm/dd hh 時"), newMoon);
}

DateSerial CountBase(bool fromSelected, const CalDate &selected, const CalDate &today)
{
    // A date that does not exist gives base 0, which is 1899-12-30.
    return SerialOf(fromSelected ? selected : today).value_or(0);
}

QString CountDateItemCaption(const CountDateRec &countDate, DateSerial base)
{
    if (!countDate.IsSet())
        return {};
    // The sign tells the direction: positive when the count date lies after the base, negative
    // when before. The text below shows the number without its sign.
    const int days = WholeDays(base, countDate.serial);
    if (days == 0)
        return {};
    QString text = FormatDateTime(QStringLiteral("yy/mm/dd  "), countDate.serial);
    if (days > 0)
        text += QStringLiteral("%1日後").arg(days);
    else
        text += QStringLiteral("%1日前").arg(-days);
    return text;
}

QString TodayItemCaption(DateSerial now)
{
    return FormatDateTime(QStringLiteral("yy/mm/dd "), now) + QStringLiteral(" 本日");
}

CalPopupTexts CalPopupMenuTexts(const CalDate &selected, const CalDate &today, DateSerial now,
                                const CountDateRec &countDate1, const CountDateRec &countDate2,
                                bool countFromSelected)
{
    CalPopupTexts texts;
    // Both phases are searched from the selected date, not from today, so the captions change as
    // the selection moves.
    const std::optional<DateSerial> full = NextFullMoonTarget(selected);
    const std::optional<DateSerial> fresh = NextNewMoonTarget(selected);
    texts.fullMoon = full ? NextFullMoonCaption(*full) : kNxtFulActionCaption;
    texts.newMoon = fresh ? NextNewMoonCaption(*fresh) : kNxtNewActionCaption;
    // One base serves both count dates, so their day counts can be compared with each other.
    const DateSerial base = CountBase(countFromSelected, selected, today);
    texts.countDate1 = CountDateItemCaption(countDate1, base);
    texts.countDate2 = CountDateItemCaption(countDate2, base);
    texts.today = TodayItemCaption(now);
    texts.todayVisible = !(selected == today);
    return texts;
}

TypedDate ParseTypedDate(const QString &text, const CalDate &selected)
{
    if (text.isEmpty())
        return {};
    const qsizetype firstSlash = text.indexOf(QLatin1Char('/'));
    // Only the first two slashes split the text. Anything after the second, further slashes
    // included, belongs to the day part.
    const qsizetype secondSlash = firstSlash < 0 ? -1 : text.indexOf(QLatin1Char('/'), firstSlash + 1);
    const QString first = firstSlash < 0 ? text : text.left(firstSlash);
    // An unreadable first part becomes 0, which is not above 12. Without a second slash it is
    // therefore taken as month 0, which makes no valid date.
    const int a = ReadInteger(first).value_or(0);
    int year = 0;
    int month = 0;
    int day = 0;
    if (firstSlash < 0) {
        // The selected day is kept unchanged here and checked only by EncodeDate at the end: "2"
        // typed while the 31st is selected asks for 31 February and is invalid.
        if (a > 12) {
            year = a;
            month = selected.month;
        } else {
            year = selected.year;
            month = a;
        }
        day = selected.day;
    } else {
        const QString second = secondSlash < 0 ? text.mid(firstSlash + 1)
                                               : text.mid(firstSlash + 1, secondSlash - firstSlash - 1);
        // An empty second part also falls back to 1, so "5/" means 1 May of the selected year and
        // "2027/" means January 2027 on the selected day.
        const int b = ReadInteger(second).value_or(1);
        if (secondSlash < 0) {
            if (a > 12) {
                year = a;
                month = b;
                day = selected.day;
            } else {
                year = selected.year;
                month = a;
                day = b;
            }
        } else {
            // With three parts the first is the year whatever its size, so "5/3/4" is 4 March 1905
            // once 1900 is added below, not a day in May.
            year = a;
            month = b;
            day = ReadInteger(text.mid(secondSlash + 1)).value_or(1);
        }
    }
    // Two-digit years are of the 1900s; a negative one is no year at all.
    if (year >= 0 && year < 100)
        year += 1900;
    const std::optional<DateSerial> serial = EncodeDate(year, month, day);
    if (!serial)
        return {TypedDateStatus::Invalid, 0};
    return {TypedDateStatus::Valid, *serial};
}

std::array<JumpItem, JumpItemCount> JumpPopupItems(const CalDate &selected)
{
    std::array<JumpItem, JumpItemCount> items;
    // The loop covers items 0..18; the last two entries are filled in after it.
    for (int i = 0; i <= JumpItemCount - 3; ++i) {
        JumpItem &item = items[static_cast<size_t>(i)];
        // Offset 0 would be the selected month itself; a separator takes its place.
        if (i == 6) {
            item.caption = QStringLiteral("-");
            continue;
        }
        int year = selected.year;
        // The sum lies between 1 - 6 = -5 and 12 + 12 = 24, so a single step of 12 brings it back
        // to 1..12. With March selected, item 0 gives -3, which becomes September of the previous
        // year.
        int month = selected.month + i - 6;
        if (month >= 13) {
            ++year;
            month -= 12;
        } else if (month <= 0) {
            --year;
            month += 12;
        }
        item.kind = JumpItemKind::Month;
        item.year = year;
        item.month = month;
        // JumpItemTarget parses this caption again, so its year/month form has to stay readable as
        // the start of a date.
        item.caption = QString::asprintf("%4u/%02u", static_cast<unsigned>(year), static_cast<unsigned>(month));
    }
    items[JumpItemCount - 2].caption = QStringLiteral("-");
    items[JumpItemCount - 1].kind = JumpItemKind::TypedDate;
    items[JumpItemCount - 1].caption = kInpDateActionCaption;
    return items;
}

std::optional<DateSerial> JumpItemTarget(const QString &caption)
{
    // Same reading as a typed "yyyy/m/d" date; a caption of the year 10000 or
    // of the year 0 names no date.
    return ParseDateTimeText(caption + QStringLiteral("/01"));
}
