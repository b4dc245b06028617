#pragma once
// The text of one day and entry kind, as the day model, the week view and
// today's notice show it.
#include <cstdint>
#include <QString>
#include <QStringList>

class CalendarInfoList;
class OtherCalendars;
class HolidayTable;
class KoyomiUnit;

// What the calendar-information text (kind 3) is made from.
struct DayTextSources {
    HolidayTable *holidays = nullptr;         // null: no holiday part
    KoyomiUnit *koyomi = nullptr;             // null or not ready: empty old-calendar text
    bool showKoyomi = true;                   // option KoyomiCheckBox (ShowKoyomi)
    const CalendarInfoList *info = nullptr;   // null or empty: no information part
    const OtherCalendars *others = nullptr;   // null: no lines of other calendars
};

// Kinds 0..2: the stored text (line breaks still backslash + "n") of the
// first line in lines with the day's key, or empty; kind 2 always uses year
// 0. lines is DataList or a pre-filtered part of it.
// Kind 3: the holiday name; then, with showKoyomi, "旧" followed by the
// old-calendar text (present even when that text is empty); then the
// calendar information of the date when it is not empty; then the lines of
// the shown other calendars ("【仕事】10:00～11:30 会議"); the parts present
// are joined by CR LF. lines is not used.
// Other kinds give the empty text.
QString GetDayText(int kind, uint16_t year, uint16_t month, uint16_t day, const QStringList &lines,
                   const DayTextSources &sources = {});

// Kind 3 alone.
QString CalendarInfoText(uint16_t year, uint16_t month, uint16_t day,
                         const DayTextSources &sources);
