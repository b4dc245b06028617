#pragma once
// One displayed day of the month grid or of the week, prepared so that
// painting needs no further lookups, and the week's typing written back.
#include <cstdint>
#include <span>
#include <QString>
#include <QStringList>

struct calinf_rec {
    uint16_t year = 0;  // 0 in a month cell that holds no day
    uint16_t month = 0; // 1..12; 0 in a month cell that holds no day
    uint16_t day = 0;   // 1..31; 0 marks an empty month cell
    int32_t wday = 0;   // 1 = Sunday .. 7 = Saturday
    bool holiday = false;
    char16_t holiday_name[31] = {}; // NUL-terminated, at most 30 characters; empty when none
    double moon_age = 0;            // days since the last new moon, at MoonHour of the day
    double moon_phase = 0;          // 0 new, 0.5 full, below 0.5 waxing; 0 <= x < 1
    double moon_lit = 0;            // illuminated fraction 0..1
    // By entry kind: kinds 0..2 the stored note (line breaks as backslash
    // and "n"); kind 3 the calendar-information text.
    QString text[4];
    // Week cells only: text of the current kind changed by the editor since
    // the last write-back.
    bool edited = false;
    // The first shown other calendar with an event that day (its index in
    // the list of other calendars), whose mark the views draw; -1 for none.
    int32_t other_calendar = -1;
};

inline constexpr int kMonthCellCount = 42; // 6 rows x 7 columns, index = row * 7 + column
inline constexpr int kWeekCellCount = 7;   // index 0 = the week's first day

// Writes the week cells whose edited flag is set back into dataList under
// kind (the tab index of MemRzTabControl; kind 3 stores nothing) and clears
// every cell's edited flag.
void StoreWeekEdits(QStringList &dataList, std::span<calinf_rec, kWeekCellCount> weekCells,
                    int kind);
