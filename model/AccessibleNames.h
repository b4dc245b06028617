#pragma once
// What a screen reader says for the painted parts of the calendar: the days
// of the month grid, its heading, the week's day buttons and its editors.
// The painted views show the same facts as colours, marks and pictures.
#include <array>
#include <QString>

#include "data/EntryKey.h"
#include "model/DayRecord.h"

// "日曜日" .. "土曜日" for the weekday number 1 (Sunday) .. 7; empty outside.
QString LongWeekdayName(int wday);

// The month heading: "2026年12月".
QString MonthHeadingName(int year, int month);

// A day of the month grid: its date and weekday, the holiday's name, the moon
// as the status bar names it and the captions of the kinds that hold a note,
// "2026年11月3日 火曜日 文化の日 月齢 13.28 (97.35%↑) 予定1 記念日". Empty for
// a cell without a day. notes is the record whose note texts count: the
// week cell for a day of the selected week, whose texts follow the typing
// before the month cells do. A kind whose caption is empty is named by its
// default caption.
QString DayCellName(const calinf_rec &day, const calinf_rec &notes,
                    const std::array<QString, kEntryKindCount> &kindTitles);

// A day button of the week: "11月3日 火曜日 文化の日" (date, weekday, holiday).
QString WeekButtonName(const calinf_rec &day);

// A week editor: the day and the kind it shows, "11月3日(火) 予定1"; an
// empty caption is the kind's default one.
QString WeekEditorName(const calinf_rec &day, const std::array<QString, kEntryKindCount> &kindTitles,
                       int kind);
