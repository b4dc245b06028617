#pragma once
// Notes to and from iCalendar files (RFC 5545), through libical, so that they
// reach phones and other calendar programs.
//
// Export: notes of kinds 0 and 1 become all-day events, anniversaries yearly
// recurring all-day events. SUMMARY is the note's first line, DESCRIPTION
// the whole note with real line breaks. The UID is the entry key followed by
// "@kalvoran", so a calendar that receives a later export updates the event
// instead of adding it twice.
//
// Import: every event goes to its start day (timed events in Japanese
// standard time, UTC+9) as a note of kind 0; a timed event's note begins
// with its starting time "hh:mm ". An event that recurs every year without
// end becomes an anniversary; other recurrences give a note on each
// occurrence up to the calendar's last day (at most kMaxOccurrences each).
// Events written by this program (UID "key@kalvoran") keep their kind.
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "data/MessageSink.h"
#include "data/ScheduleData.h"

inline constexpr int kMaxOccurrences = 1000;

struct ICalendarExport {
    QByteArray text; // UTF-8, lines ending in CR LF, folded at 75 octets
    int count = 0;   // events written
};

// Lines that are no data line, or whose date does not exist, are left out.
// Lines with the same key are joined as a merge joins them. stamp is the
// DTSTAMP of every event (the moment of the export).
ICalendarExport ExportICalendar(const QStringList &dataList, const QDateTime &stamp);

struct ICalendarImport {
    bool ok = false;
    QString error;     // why the file was refused, for the user
    QStringList lines; // data lines, one per event or occurrence, unsorted
    int count = 0;     // events taken (a recurring event counts once)
};

// Refuses, with nothing taken, text that libical cannot read as a calendar
// (random bytes, a cut-off file), a calendar with parse errors, and a
// calendar holding an event without a start date.
ICalendarImport ReadICalendar(const QByteArray &bytes);

// The export command after its file dialog: writes the file and reports the
// count, or that there was nothing to write, or the failed write. Returns
// whether the file was written. The file is written atomically and gets
// the permissions of notesFile, the data file the notes come from (0600
// when there is none).
bool ExportICalendarFile(const QStringList &dataList, const QString &path,
                         const QDateTime &stamp, MessageSink &sink,
                         const QString &notesFile = QString());

// The import command after its file dialog: reads the file, appends its
// notes to DataList, sorts it and joins same-day notes as a merge does and
// sets DataModified. A file that cannot be read or is refused is reported
// here and gives nullopt, DataList unchanged. Otherwise the number of events
// taken (0: DataList unchanged), for ReportICalendarImport once the day
// model has been rebuilt.
std::optional<int> ImportICalendarFile(ScheduleData &data, const QString &path, MessageSink &sink,
                                       const QLocale &locale = QLocale());
// The message after an import that took count events.
void ReportICalendarImport(int count, MessageSink &sink);
