#pragma once
// Other calendars shown beside the notes, read only: the events of iCalendar
// files the user added (and of servers a sync fills in), expanded on the fly
// for the days shown and never stored as notes. Their lines join a day's
// calendar information (kind 3), a mark of their own shows them in the month
// cells, and the search finds them.
//
// How to fill the layer from elsewhere (a sync, a subscription):
//     QString error;
//     std::shared_ptr<CalendarSource> source
//         = CalendarSource::FromICalendarObjects(objects, &error); // any thread
//     // then, on the window's thread:
//     OtherCalendar calendar;
//     calendar.id = "caldav:" + url; calendar.name = "仕事"; calendar.source = source;
//     others.Put(std::move(calendar)); // adds, or replaces the one of that id
//     // and rebuild the day model (TKalvoranForm::OtherCalendarsChanged).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include "calendar/DateUtil.h"
#include "data/MessageSink.h"

class ICalendarEvents;

// What one calendar source may cost.
inline constexpr int64_t kMaxCalendarEvents = 100'000;
// Expanding one month of one source; beyond it the month shows what was found.
inline constexpr int64_t kMonthOccurrenceBudget = 20'000;
inline constexpr int64_t kMonthWorkBudget = 200'000;

// The events of one calendar, parsed once. Made on any thread; then used on
// one thread at a time (it keeps the months it expanded).
class CalendarSource {
public:
    ~CalendarSource();
    CalendarSource(const CalendarSource &) = delete;
    CalendarSource &operator=(const CalendarSource &) = delete;

    // The text of an .ics file; null with error set when it cannot be read
    // as a calendar or holds more than kMaxCalendarEvents events.
    static std::shared_ptr<CalendarSource> FromICalendar(QByteArrayView text,
                                                         QString *error = nullptr);
    // The objects of a server's calendar, each one VCALENDAR (as CalDAV
    // gives them), read as one calendar.
    static std::shared_ptr<CalendarSource> FromICalendarObjects(const QList<QByteArray> &objects,
                                                                QString *error = nullptr);

    // Events (an event with the instances it overrides counts once).
    int EventCount() const;
    // X-WR-CALNAME of the file; empty when it has none.
    QString CalendarName() const;

    // The day's lines, "10:00～11:30 会議 @会議室B" (see OccurrenceDayLine),
    // all-day events first, then by their start.
    QStringList LinesOn(const CalDate &day) const;

    struct Hit {
        CalDate day;
        QString line;
    };
    // Events whose title, place or description hold text (case-sensitive,
    // as the search of notes is), each once: on its first day on or after
    // today, else on its last day before. An empty text finds nothing.
    std::vector<Hit> Find(const QString &text, const CalDate &today) const;

private:
    CalendarSource();
    struct Day;
    // The lines of every day of the month yyyy * 12 + mm - 1, made once.
    const std::vector<QStringList> &Month(int64_t monthIndex) const;
    std::unique_ptr<ICalendarEvents> events;
    QString name;
    mutable std::map<int64_t, std::vector<QStringList>> months;
};

struct OtherCalendar {
    // Stable and unique: the copy's file name for an added file; for a
    // calendar a sync fills, whatever it chooses (with a prefix of its own).
    QString id;
    QString name;                  // shown in the list and before each line
    std::optional<uint32_t> color; // TColor of its mark; nullopt: the mark's colour slot
    bool visible = true;
    QString origin;   // the file it was added from, or a server's address
    QString copyPath; // the copy it is read from; empty for calendars no file holds
    std::shared_ptr<CalendarSource> source; // null: the copy could not be read
};

class OtherCalendars {
public:
    // In the order shown.
    std::vector<OtherCalendar> list;

    // Index of the calendar with id; -1 when there is none.
    int IndexOf(const QString &id) const;
    // Adds calendar, or replaces the one with its id (keeping its place);
    // returns its index.
    int Put(OtherCalendar calendar);

    // The day's lines from the shown calendars, in list order, each after
    // its calendar's name: "【仕事】10:00～11:30 会議". For the calendar
    // information (kind 3).
    QStringList InfoLines(const CalDate &day) const;
    // Index of the first shown calendar with an event on day; -1 for none.
    int FirstWithEventsOn(const CalDate &day) const;
    // Search hits of the shown calendars as data lines of kind 3,
    // "03yyyymmdd=【仕事】10:00～ 会議", for the search page's result list.
    QStringList FindLines(const QString &text, const CalDate &today) const;
};

// The folder the copies of added files live in: beside the settings file.
QString OtherCalendarsFolder(const QString &settingsDir);

// Adds the iCalendar file at path as a calendar, or updates the calendar
// added from that file before (its name, colour and place stay): the file
// is read (refusing what ReadICalendarFile refuses) and parsed, then copied
// into folder atomically. Every failure is told through sink; nullopt then,
// nothing changed. Otherwise the calendar's index.
std::optional<int> AddCalendarFile(OtherCalendars &calendars, const QString &path,
                                   const QString &folder, MessageSink &sink);
// Removes the calendar and the copy it was read from.
void RemoveCalendar(OtherCalendars &calendars, int index);
// Reads the copies of the calendars that have one; a copy that cannot be
// read leaves its calendar without source (it shows nothing).
void LoadCalendarCopies(OtherCalendars &calendars);
