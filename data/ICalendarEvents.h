#pragma once
// The events of iCalendar text (RFC 5545), read through libical, as the
// import into notes and the other calendars need them: every occurrence with
// the days it covers in Japanese standard time (UTC+9), recurrences expanded
// within bounds that hostile files cannot stretch.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "calendar/DateUtil.h"

// Days as whole numbers: days since 1970-01-01 of the proleptic Gregorian
// calendar (negative before it).
int64_t DayNumber(int year, int month, int day);
inline int64_t DayNumber(const CalDate &date)
{
    return DayNumber(date.year, date.month, date.day);
}
CalDate DateOfDayNumber(int64_t dayNumber);

// The first and the last day notes and calendar lines can be on.
inline constexpr CalDate kFirstCalendarDay{1900, 1, 1};
inline constexpr CalDate kLastCalendarDay{2100, 12, 31};

// What an expansion may still spend. occurrences counts every instance a
// rule produces (excluded ones too); work counts the periods (days, weeks,
// months, years) the rule engine walks through, weighted by what one costs.
struct ExpansionBudget {
    int64_t occurrences = 0;
    int64_t work = 0;
    bool Exhausted() const { return occurrences < 0 || work < 0; }
};

// What the event says about itself; shared by all its occurrences.
struct CalendarEventText {
    QString summary;
    QString location;
    QString description;
    bool hasDescription = false; // DESCRIPTION was there, even when empty
    // The note as this program exported it, where title and description
    // could not carry it exactly (blanks at either end): empty otherwise.
    QString exactNote;
};

// The property of an export that carries such a note ("v1:" + note + ":").
inline constexpr char kExactNoteProperty[] = "X-KALVORAN-NOTE";

// One occurrence of an event, as a day of it shows it.
struct EventOccurrence {
    int64_t firstDay = 0;   // DayNumber of the first day it covers (JST)
    int64_t lastDay = 0;    // and of the last; never before firstDay
    int startMinute = -1;   // minutes after midnight JST of its start on firstDay; -1: all day
    int endMinute = -1;     // of its end on lastDay; -1: all day or no end
    // The instance's own RECURRENCE-ID ("" for an event without one and for
    // the instances its rule makes).
    QString recurrenceId;
    const CalendarEventText *text = nullptr; // never null
};


// How the day's line of an occurrence reads:
//   "花見", "花見 @上野公園", "夏休み（8/1～8/5）", "10:00～11:30 会議 @会議室B",
//   over several days "23:00～ 夜勤" … "終日 学会" … "～07:00 夜勤".
// Only characters that Shift-JIS holds, so that a note never needs UTF-8.
QString OccurrenceDayLine(const EventOccurrence &occurrence, int64_t dayNumber);

// Progress and cancellation of work done on another thread. done and total
// are in units of the caller's choosing (bytes read, then events).
struct WorkProgress {
    std::atomic<bool> cancel = false;
    std::atomic<int64_t> done = 0;
    std::atomic<int64_t> total = 0;
};

// A parsed iCalendar text: its events grouped into series (the event with its
// overridden instances), each expanded on request. Not thread-safe: made on
// one thread, it may be handed to another and used there only.
class ICalendarEvents {
public:
    ~ICalendarEvents();
    ICalendarEvents(const ICalendarEvents &) = delete;
    ICalendarEvents &operator=(const ICalendarEvents &) = delete;

    struct ParseOutcome {
        std::unique_ptr<ICalendarEvents> events; // null when refused or cancelled
        QString error;                           // why it was refused, for the user
        bool cancelled = false;
    };
    // Refuses text libical cannot read as a calendar (random bytes, a cut-off
    // file), a calendar with parse errors (libical's first complaint is
    // named), an event without a start, and text with more than maxEvents
    // events (counted before parsing). progress, when given, is advanced in
    // bytes read and may cancel.
    static ParseOutcome Parse(QByteArrayView bytes, int64_t maxEvents,
                              WorkProgress *progress = nullptr);

    struct Series {
        QString uid;
        // The kind of a note and its day when the UID is one this program's
        // export gave ("0120240305@kalvoran"): kind -1 otherwise.
        int ownKind = -1;
        CalDate ownDate;
        // An event without RRULE, RDATE or overrides has one occurrence.
        bool recurs = false;
        // Recurs every year on its start's month and day, without end: an
        // anniversary. Then month and day give its month and day.
        bool plainYearly = false;
        int month = 0, day = 0;
        // Has an end (COUNT or UNTIL) or does not recur.
        bool bounded = true;
        // The file holds the event itself, not only instances it overrides.
        bool hasMaster = false;
    };
    const std::vector<Series> &AllSeries() const;
    // The texts of series index: the event's own, then those of the
    // instances it overrides.
    std::vector<const CalendarEventText *> Texts(size_t index) const;
    // X-WR-CALNAME of the (first) calendar; empty when it has none.
    QString CalendarName() const;

    enum class Expansion {
        Complete,  // every occurrence up to the bound was visited
        Exhausted, // the budget ran out
        Cancelled,
    };
    // Visits the occurrences of series index that touch the days from .. to
    // (DayNumbers, inclusive), in no particular order; open-ended rules are
    // followed no further than to. Cancelled instances are left out; an
    // overridden instance is visited as its override says.
    Expansion Expand(size_t index, int64_t from, int64_t to, ExpansionBudget &budget,
                     const std::function<void(const EventOccurrence &)> &visit,
                     const std::atomic<bool> *cancel = nullptr) const;

private:
    ICalendarEvents();
    struct Data;
    std::unique_ptr<Data> d;
};
