#pragma once
// The prepared model both calendar views paint from: the 42 cells of the
// selected month, the 7 cells of its week, and the date selection that every
// date change goes through.
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "calendar/DateUtil.h"
#include "data/DayText.h"
#include "model/DayRecord.h"

// What DayChanged rebuilt, so that the window knows what to reload.
struct DayChanges {
    bool monthRebuilt = false;     // all 42 month cells
    bool monthRowRefreshed = false; // texts 0..2 of the previous week row
    bool weekRebuilt = false;      // the week cells; the editors must be reloaded
};

// A stored note as an editor shows it: stored line breaks (backslash + "n")
// and CR LF turned into "\n".
QString EditorTextOf(QStringView stored);
// The same, the very string (no copy) when there is nothing to turn.
QString EditorTextOf(const QString &stored);

// The beginnings ("0" + kind + YYYYMM) of the note lines the month grid of
// shown's month and any week in it read: that month and the one either
// side, kinds 0..2 (anniversaries under year 0).
std::vector<QByteArray> NoteLinePrefixes(const CalDate &shown);

class DayModel {
public:
    // Clears both arrays and sets the selected and previous dates to today.
    void Init(const CalDate &today);
    void SetToday(const CalDate &today);

    // Writes the week edits back, makes the serial's day the selected one and
    // rebuilds what changed. The window then repaints and, after a week
    // rebuild, reloads the editors from EditorText.
    DayChanges SelectDate(DateSerial serial);
    // Rebuilds the arrays as far as the selection (or ForceRebuild) asks.
    DayChanges DayChanged();

    // Row (0..5) of the day in its month grid under WeekStart.
    int RowOfDay(int year, int month, int day) const;
    // Index of the month cell holding day 1.
    int FirstCellOfMonth(int year, int month) const;
    // Weekday number shown in column (or week row) i: (WeekStart + i) mod 7 + 1.
    int WeekdayOfColumn(int column) const { return (WeekStart + column) % 7 + 1; }
    // The week cell whose weekday is the selected day's; the editor to focus.
    int SelectedWeekIndex() const;

    // Week editor i's text for the current kind, stored line breaks
    // (backslash + "n") turned into "\n".
    QString EditorText(int i) const;
    // "月齢 %5.2f (%6.2f%%↑)" and CR LF: the first line of a week day's kind 3.
    static QString MoonLine(const calinf_rec &cell);

    std::array<calinf_rec, kMonthCellCount> MonthCells;
    std::array<calinf_rec, kWeekCellCount> WeekCells;

    uint16_t SelYear = 0, SelMonth = 0, SelDay = 0, SelWday = 0;
    uint16_t PrevYear = 0, PrevMonth = 0, PrevDay = 0;
    uint16_t TodayYear = 0, TodayMonth = 0, TodayDay = 0, TodayWday = 0;
    int WeekRow = 0;
    int PrevWeekRow = 0;
    bool ForceRebuild = false;
    uint16_t MoonHour = 21; // 0..23
    int WeekStart = 0;      // W: 0 = Sunday .. 6 = Saturday
    int CurrentKind = 0;    // tab index of MemRzTabControl, 0..3

    // Not owned. DataList must be set before the first selection.
    QStringList *DataList = nullptr;
    DayTextSources Sources;

    // Called first by StoreWeekEdits: whoever holds typing back from the
    // week cells (the window, for a long note) puts it into them.
    std::function<void()> TakeInHeldEdits;

    // Writes the edited week cells back into DataList under CurrentKind.
    // Every write-back must come through here, not through the data layer's
    // StoreWeekEdits, so that the note index sees the change.
    void StoreWeekEdits();
    // To be called after DataList was loaded, merged, archived or sorted.
    void NotesChanged();

private:
    void CollectNotes();
    // One edited day's note into DataList, the note index following along.
    void StoreNote(int kind, uint16_t year, uint16_t month, uint16_t day, const QString &text);
    // Fills NoteLines from the index; false when the index no longer
    // matches the list.
    bool CollectFromIndex();
    void BuildNoteIndex();
    QString NoteText(int kind, const calinf_rec &cell) const;
    void FillNotes(calinf_rec &cell);
    void FillDay(calinf_rec &cell, const CalDate &date);

    // For one DayChanged: the index in DataList of the first note of each
    // kind (0..2), month around the shown one (NoteMonths) and day (1..31);
    // -1 for none.
    std::array<int, 3 * 3 * 32> NoteLines;
    CalDate NoteMonths[3];
    // Line indices of DataList by "0" + kind + YYYYMM, for DataList as it was
    // when built (its array and size).
    std::unordered_map<int64_t, std::vector<int>> NoteIndex;
    const QString *NoteIndexLines = nullptr;
    qsizetype NoteIndexSize = -1;
};
