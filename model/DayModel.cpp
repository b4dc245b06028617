#include "model/DayModel.h"

#include <algorithm>
#include <cstring>

#include "calendar/Holiday.h"
#include "calendar/Moonage.h"
#include "data/EntryKey.h"
#include "data/OtherCalendars.h"
#include "data/ScheduleData.h"

namespace {

// Days to step back from a date of weekday wday to the first day of its week.
int DaysSinceWeekStart(int wday, int weekStart)
{
    return ((wday - weekStart - 1) % 7 + 7) % 7;
}

} // namespace

void DayModel::Init(const CalDate &today)
{
    for (calinf_rec &cell : MonthCells)
        cell = calinf_rec();
    for (calinf_rec &cell : WeekCells)
        cell = calinf_rec();
    SetToday(today);
    SelYear = PrevYear = today.year;
    SelMonth = PrevMonth = today.month;
    SelDay = PrevDay = today.day;
    WeekRow = PrevWeekRow = RowOfDay(today.year, today.month, today.day);
}

void DayModel::SetToday(const CalDate &today)
{
    TodayYear = today.year;
    TodayMonth = today.month;
    TodayDay = today.day;
    TodayWday = static_cast<uint16_t>(WeekdayOf(today.year, today.month, today.day));
}

int DayModel::FirstCellOfMonth(int year, int month) const
{
    const int first = WeekdayOf(year, month, 1);
    for (int j = 0; j < 7; ++j)
        if ((j + WeekStart) % 7 + 1 == first)
            return j;
    return 0;
}

int DayModel::RowOfDay(int year, int month, int day) const
{
    return (FirstCellOfMonth(year, month) + day - 1) / 7;
}

int DayModel::SelectedWeekIndex() const
{
    for (int i = 0; i < kWeekCellCount; ++i)
        if (WeekCells[i].wday == SelWday)
            return i;
    return 0;
}

DayChanges DayModel::SelectDate(DateSerial serial)
{
    StoreWeekEdits();
    PrevYear = SelYear;
    PrevMonth = SelMonth;
    PrevDay = SelDay;
    const CalDate date = DecodeDate(serial);
    SelYear = date.year;
    SelMonth = date.month;
    SelDay = date.day;
    PrevWeekRow = WeekRow;
    WeekRow = RowOfDay(SelYear, SelMonth, SelDay);
    return DayChanged();
}

void DayModel::FillDay(calinf_rec &cell, const CalDate &date)
{
    cell.year = date.year;
    cell.month = date.month;
    cell.day = date.day;
    cell.wday = WeekdayOf(date.year, date.month, date.day);

    QString name;
    cell.holiday = Sources.holidays
        && Sources.holidays->IsHoliday(date.year, static_cast<int16_t>(date.month),
                                       static_cast<int16_t>(date.day), &name);
    const qsizetype length = std::min<qsizetype>(name.size(), 30);
    std::memcpy(cell.holiday_name, name.utf16(), length * sizeof(char16_t));
    cell.holiday_name[length] = 0;

    MoonInfo moon;
    moon.time = *EncodeDate(date.year, date.month, date.day) + EncodeTime(MoonHour, 0, 0, 0);
    ComputeMoonInfo(moon);
    cell.moon_age = moon.age;
    cell.moon_phase = moon.phase;
    cell.moon_lit = moon.illumination;

    FillNotes(cell);
    cell.text[3] = GetDayText(3, date.year, date.month, date.day, QStringList(), Sources);
    cell.other_calendar = Sources.others ? Sources.others->FirstWithEventsOn(date) : -1;
}

DayChanges DayModel::DayChanged()
{
    DayChanges changes;
    const bool rebuildMonth = ForceRebuild || SelYear != PrevYear || SelMonth != PrevMonth;
    const bool refreshRow = !rebuildMonth && WeekRow != PrevWeekRow;

    const DateSerial prevDate = EncodeDate(PrevYear, PrevMonth, PrevDay).value_or(0);
    const DateSerial prevFirst
        = prevDate - DaysSinceWeekStart(WeekdayOf(PrevYear, PrevMonth, PrevDay), WeekStart);
    SelWday = static_cast<uint16_t>(WeekdayOf(SelYear, SelMonth, SelDay));
    const DateSerial selFirst
        = EncodeDate(SelYear, SelMonth, SelDay).value_or(0) - DaysSinceWeekStart(SelWday, WeekStart);
    const bool rebuildWeek = ForceRebuild || prevFirst != selFirst;

    // Moving within one week rebuilds nothing, so it need not look at the notes.
    if (rebuildMonth || refreshRow || rebuildWeek)
        CollectNotes();

    if (rebuildMonth) {
        const int first = FirstCellOfMonth(SelYear, SelMonth);
        const int days = MonthDays(SelYear, SelMonth);
        for (int j = 0; j < kMonthCellCount; ++j) {
            calinf_rec &cell = MonthCells[j];
            const int day = j - first + 1;
            if (day < 1 || day > days) {
                cell.year = cell.month = cell.day = 0;
                continue;
            }
            FillDay(cell, CalDate{SelYear, SelMonth, static_cast<uint16_t>(day)});
        }
        changes.monthRebuilt = true;
    } else if (refreshRow) {
        // Typing reached DataList and the week cells but not this row.
        for (int j = PrevWeekRow * 7; j < PrevWeekRow * 7 + 7 && j < kMonthCellCount; ++j) {
            calinf_rec &cell = MonthCells[j];
            if (cell.day != 0)
                FillNotes(cell);
        }
        changes.monthRowRefreshed = true;
    }

    if (rebuildWeek) {
        const int first = FirstCellOfMonth(SelYear, SelMonth);
        for (int i = 0; i < kWeekCellCount; ++i) {
            calinf_rec &cell = WeekCells[i];
            const CalDate date = DecodeDate(selFirst + i);
            // The week of 0001-01-01 or 9999-12-31 runs past the calendar's
            // ends: those cells hold no day and take no notes.
            if (!IsValidDate(date.year, date.month, date.day)) {
                cell = calinf_rec();
                continue;
            }
            // A day the month was just built with is taken from it: its notes
            // are then shared, not copied again (a note may be megabytes).
            if (rebuildMonth && date.year == SelYear && date.month == SelMonth)
                cell = MonthCells[first + date.day - 1];
            else
                FillDay(cell, date);
            cell.text[3] = MoonLine(cell) + cell.text[3];
            cell.edited = false;
        }
        changes.weekRebuilt = true;
    }

    ForceRebuild = false;
    return changes;
}

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "0" + kind (0..2) + YYYYMM as one number; -1 for a line that holds no such
// prefix. Read from the units themselves: a million lines are read at start.
int64_t PrefixCode(const QString &line)
{
    if (line.size() <= kEntryKeyLength)
        return -1;
    const auto *p = reinterpret_cast<const char16_t *>(line.utf16());
    const unsigned kind = unsigned(p[1]) - u'0';
    if (p[0] != u'0' || kind > 2)
        return -1;
    int64_t code = kind;
    for (int i = 2; i < 8; ++i) {
        const unsigned digit = unsigned(p[i]) - u'0';
        if (digit > 9)
            return -1;
        code = code * 10 + digit;
    }
    return code;
}

int64_t PrefixCode(int kind, int year, int month)
{
    return (int64_t(kind) * 10000 + year) * 100 + month;
}

} // namespace

std::vector<QByteArray> NoteLinePrefixes(const CalDate &shown)
{
    std::vector<QByteArray> prefixes;
    for (int step = -1; step <= 1; ++step) {
        const int months = shown.year * 12 + (shown.month - 1) + step;
        const int year = months / 12, month = months % 12 + 1;
        for (int kind = 0; kind < 3; ++kind) {
            const QByteArray prefix
                = EntryKey(kind, kind == kAnniversaryKind ? 0 : year, month, 1).left(8).toLatin1();
            if (std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
                prefixes.push_back(prefix);
        }
    }
    return prefixes;
}

void DayModel::BuildNoteIndex()
{
    NoteIndex.clear();
    const qsizetype count = DataList->size();
    const QString *lines = DataList->constData();
    // A saved list is in key order, so a month's notes follow one another:
    // the month of the line before is mostly the one to add to.
    int64_t lastCode = -1;
    std::vector<int> *lastLines = nullptr;
    for (qsizetype index = 0; index < count; ++index) {
        const int64_t code = PrefixCode(lines[index]);
        if (code < 0)
            continue;
        if (code != lastCode) {
            lastLines = &NoteIndex[code];
            lastCode = code;
        }
        lastLines->push_back(static_cast<int>(index));
    }
    NoteIndexLines = DataList->constData();
    NoteIndexSize = count;
}

void DayModel::StoreWeekEdits()
{
    if (!DataList)
        return;
    if (TakeInHeldEdits)
        TakeInHeldEdits();
    const bool edited = std::any_of(WeekCells.begin(), WeekCells.end(),
                                    [](const calinf_rec &cell) { return cell.edited; });
    if (!edited)
        return;
    const bool indexed
        = NoteIndexLines == DataList->constData() && NoteIndexSize == DataList->size();
    if (!indexed || CurrentKind < 0 || CurrentKind >= kCalendarInfoKind) {
        ::StoreWeekEdits(*DataList, WeekCells, CurrentKind);
        // A cleared note removes its line and a new one is appended: the list
        // can keep its size while its lines move, which the index cannot see.
        NotesChanged();
        return;
    }
    // Typing must not cost a walk over every note: the index finds the
    // edited day's line and follows the change.
    for (calinf_rec &cell : WeekCells) {
        if (cell.edited && cell.day != 0)
            StoreNote(CurrentKind, cell.year, cell.month, cell.day, cell.text[CurrentKind]);
        cell.edited = false;
    }
    NoteIndexLines = DataList->constData();
    NoteIndexSize = DataList->size();
}

void DayModel::StoreNote(int kind, uint16_t year, uint16_t month, uint16_t day,
                         const QString &text)
{
    const int storedYear = kind == kAnniversaryKind ? 0 : year;
    const QString key = EntryKey(kind, storedYear, month, day);
    const int64_t code = PrefixCode(kind, storedYear, month);
    std::vector<int> &lines = NoteIndex[code];
    qsizetype found = -1;
    // Ascending, so the first line of the key is the one a search finds first.
    for (const int index : lines)
        if (LineHasKey(DataList->at(index), key)) {
            found = index;
            break;
        }
    switch (SetDayTextAt(*DataList, found, key, text)) {
    case DayTextChange::None:
    case DayTextChange::Replaced:
        break;
    case DayTextChange::Appended:
        lines.push_back(static_cast<int>(DataList->size() - 1));
        break;
    case DayTextChange::Removed:
        lines.erase(std::find(lines.begin(), lines.end(), static_cast<int>(found)));
        for (auto &entry : NoteIndex)
            for (int &index : entry.second)
                if (index > found)
                    --index;
        break;
    }
}

void DayModel::NotesChanged()
{
    NoteIndex.clear();
    NoteIndexLines = nullptr;
    NoteIndexSize = -1;
}

void DayModel::CollectNotes()
{
    NoteLines.fill(-1);
    if (!DataList)
        return;
    NoteMonths[0] = CalDate{uint16_t(SelMonth == 1 ? SelYear - 1 : SelYear),
                            uint16_t(SelMonth == 1 ? 12 : SelMonth - 1), 1};
    NoteMonths[1] = CalDate{SelYear, SelMonth, 1};
    NoteMonths[2] = CalDate{uint16_t(SelMonth == 12 ? SelYear + 1 : SelYear),
                            uint16_t(SelMonth == 12 ? 1 : SelMonth + 1), 1};
    // Walking every note for each month shown is what made turning a month
    // slow with decades of notes; the index is walked once per change.
    if (NoteIndexLines != DataList->constData() || NoteIndexSize != DataList->size())
        BuildNoteIndex();
    if (!CollectFromIndex()) {
        BuildNoteIndex();
        CollectFromIndex();
    }
}

bool DayModel::CollectFromIndex()
{
    NoteLines.fill(-1);
    for (int monthSlot = 0; monthSlot < 3; ++monthSlot)
        for (int kind = 0; kind < 3; ++kind) {
            const int64_t code = PrefixCode(kind, kind == 2 ? 0 : NoteMonths[monthSlot].year,
                                            NoteMonths[monthSlot].month);
            const auto found = NoteIndex.find(code);
            if (found == NoteIndex.end())
                continue;
            for (const int index : found->second) { // ascending: the first line of a key wins
                // Lines are only ever replaced by lines of the same key,
                // appended or removed; a reordering (a sort, a merge) moves
                // some other line into a recorded place, which shows here.
                if (index >= NoteIndexSize)
                    return false;
                const QString &line = DataList->at(index);
                if (PrefixCode(line) != code)
                    return false;
                const QChar *p = line.constData();
                if (!IsDigit(p[8]) || !IsDigit(p[9]) || p[kEntryKeyLength] != QLatin1Char('='))
                    continue;
                const int day = (p[8].unicode() - '0') * 10 + (p[9].unicode() - '0');
                if (day < 1 || day > 31)
                    continue;
                int &slot = NoteLines[(kind * 3 + monthSlot) * 32 + day];
                if (slot < 0)
                    slot = index;
            }
        }
    return true;
}

QString DayModel::NoteText(int kind, const calinf_rec &cell) const
{
    for (int monthSlot = 0; monthSlot < 3; ++monthSlot) {
        const CalDate &month = NoteMonths[monthSlot];
        if (month.month != cell.month || (kind != 2 && month.year != cell.year))
            continue;
        const int index = NoteLines[(kind * 3 + monthSlot) * 32 + cell.day];
        return index < 0 ? QString() : LineText(DataList->at(index)).toString();
    }
    return QString();
}

void DayModel::FillNotes(calinf_rec &cell)
{
    for (int kind = 0; kind < 3; ++kind)
        cell.text[kind] = NoteText(kind, cell);
}

QString DayModel::EditorText(int i) const
{
    return EditorTextOf(WeekCells[i].text[CurrentKind]);
}

QString EditorTextOf(const QString &stored)
{
    // A note of megabytes without a line break is not copied.
    if (!stored.contains(QLatin1Char('\\')) && !stored.contains(QLatin1Char('\r')))
        return stored;
    return EditorTextOf(QStringView(stored));
}

QString EditorTextOf(QStringView stored)
{
    // One pass, as a note may be megabytes long: a stored line break becomes
    // "\n", and so does CR LF, also when its LF was a stored line break.
    // The text between backslashes and line ends is copied a run at a time.
    QString text(stored.size(), Qt::Uninitialized);
    QChar *out = text.data();
    QChar *const begin = out;
    const qsizetype n = stored.size();
    const auto next = [&stored](char16_t ch, qsizetype from) {
        const qsizetype at = stored.indexOf(QChar(ch), from);
        return at < 0 ? stored.size() : at;
    };
    qsizetype backslash = next(u'\\', 0);
    qsizetype lineFeed = next(u'\n', 0);
    for (qsizetype i = 0; i < n;) {
        const qsizetype special = std::min(backslash, lineFeed);
        std::copy(stored.data() + i, stored.data() + special, out);
        out += special - i;
        i = special;
        if (i >= n)
            break;
        QChar ch = stored[i];
        if (ch == QLatin1Char('\\') && i + 1 < n && stored[i + 1] == QLatin1Char('n')) {
            ch = QLatin1Char('\n');
            ++i;
        }
        if (ch == QLatin1Char('\n') && out != begin && out[-1] == QLatin1Char('\r'))
            --out;
        *out++ = ch;
        ++i;
        if (backslash < i)
            backslash = next(u'\\', i);
        if (lineFeed < i)
            lineFeed = next(u'\n', i);
    }
    text.truncate(out - begin);
    return text;
}

QString DayModel::MoonLine(const calinf_rec &cell)
{
    return QString::asprintf("月齢 %5.2f (%6.2f%%", cell.moon_age, cell.moon_lit * 100.0)
        + WaxingMark(cell.moon_phase) + QStringLiteral(")\r\n");
}
