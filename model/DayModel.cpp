#include "model/DayModel.h"

#include <cstring>

#include "calendar/Holiday.h"
#include "calendar/Moonage.h"
#include "data/ScheduleData.h"

namespace {

QString KindMonthPrefix(int kind, int year, int month)
{
    return QStringLiteral("%1%2%3")
        .arg(kind, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'));
}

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
    if (DataList)
        StoreWeekEdits(*DataList, WeekCells, CurrentKind);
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

void DayModel::FillDay(calinf_rec &cell, const CalDate &date, const QStringList lists[3])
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

    cell.text[0] = GetDayText(0, date.year, date.month, date.day, lists[0], Sources);
    cell.text[1] = GetDayText(1, date.year, date.month, date.day, lists[1], Sources);
    cell.text[2] = GetDayText(2, 0, date.month, date.day, lists[2], Sources);
    cell.text[3] = GetDayText(3, date.year, date.month, date.day, QStringList(), Sources);
}

DayChanges DayModel::DayChanged()
{
    DayChanges changes;

    // Copy the notes of the shown month and its neighbours once, so that the
    // lookups below scan short lists instead of every note.
    const int prevMonthYear = SelMonth == 1 ? SelYear - 1 : SelYear;
    const int prevMonth = SelMonth == 1 ? 12 : SelMonth - 1;
    const int nextMonthYear = SelMonth == 12 ? SelYear + 1 : SelYear;
    const int nextMonth = SelMonth == 12 ? 1 : SelMonth + 1;
    QString prefixes[3][3];
    for (int kind = 0; kind < 2; ++kind) {
        prefixes[kind][0] = KindMonthPrefix(kind, prevMonthYear, prevMonth);
        prefixes[kind][1] = KindMonthPrefix(kind, SelYear, SelMonth);
        prefixes[kind][2] = KindMonthPrefix(kind, nextMonthYear, nextMonth);
    }
    prefixes[2][0] = KindMonthPrefix(2, 0, prevMonth);
    prefixes[2][1] = KindMonthPrefix(2, 0, SelMonth);
    prefixes[2][2] = KindMonthPrefix(2, 0, nextMonth);
    QStringList lists[3];
    if (DataList) {
        for (const QString &line : std::as_const(*DataList)) {
            // Every prefix is "0" + kind digit; skip the rest cheaply.
            if (line.size() < 8 || line.at(0) != QLatin1Char('0'))
                continue;
            const int kind = line.at(1).unicode() - '0';
            if (kind < 0 || kind > 2)
                continue;
            const QStringView head = QStringView(line).left(8);
            for (const QString &prefix : prefixes[kind]) {
                if (head == prefix) {
                    lists[kind].append(line);
                    break;
                }
            }
        }
    }

    // Month grid.
    if (ForceRebuild || SelYear != PrevYear || SelMonth != PrevMonth) {
        const int first = FirstCellOfMonth(SelYear, SelMonth);
        const int days = MonthDays(SelYear, SelMonth);
        for (int j = 0; j < kMonthCellCount; ++j) {
            calinf_rec &cell = MonthCells[j];
            const int day = j - first + 1;
            if (day < 1 || day > days) {
                cell.year = cell.month = cell.day = 0;
                continue;
            }
            FillDay(cell, CalDate{SelYear, SelMonth, static_cast<uint16_t>(day)}, lists);
        }
        changes.monthRebuilt = true;
    } else if (WeekRow != PrevWeekRow) {
        // Typing reached DataList and the week cells but not this row.
        for (int j = PrevWeekRow * 7; j < PrevWeekRow * 7 + 7 && j < kMonthCellCount; ++j) {
            calinf_rec &cell = MonthCells[j];
            if (cell.day == 0)
                continue;
            cell.text[0] = GetDayText(0, cell.year, cell.month, cell.day, lists[0], Sources);
            cell.text[1] = GetDayText(1, cell.year, cell.month, cell.day, lists[1], Sources);
            cell.text[2] = GetDayText(2, 0, cell.month, cell.day, lists[2], Sources);
        }
        changes.monthRowRefreshed = true;
    }

    // Week.
    const DateSerial prevDate = EncodeDate(PrevYear, PrevMonth, PrevDay).value_or(0);
    const DateSerial prevFirst
        = prevDate - DaysSinceWeekStart(WeekdayOf(PrevYear, PrevMonth, PrevDay), WeekStart);
    SelWday = static_cast<uint16_t>(WeekdayOf(SelYear, SelMonth, SelDay));
    const DateSerial selFirst
        = EncodeDate(SelYear, SelMonth, SelDay).value_or(0) - DaysSinceWeekStart(SelWday, WeekStart);
    if (ForceRebuild || prevFirst != selFirst) {
        for (int i = 0; i < kWeekCellCount; ++i) {
            calinf_rec &cell = WeekCells[i];
            FillDay(cell, DecodeDate(selFirst + i), lists);
            cell.text[3] = MoonLine(cell) + cell.text[3];
            cell.edited = false;
        }
        changes.weekRebuilt = true;
    }

    ForceRebuild = false;
    return changes;
}

QString DayModel::EditorText(int i) const
{
    QString text = WeekCells[i].text[CurrentKind];
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString DayModel::MoonLine(const calinf_rec &cell)
{
    return QString::asprintf("月齢 %5.2f (%6.2f%%", cell.moon_age, cell.moon_lit * 100.0)
        + WaxingMark(cell.moon_phase) + QStringLiteral(")\r\n");
}
