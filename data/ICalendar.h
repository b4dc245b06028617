#pragma once
// Notes to and from iCalendar files (RFC 5545), through libical, so that they
// reach phones and other calendar programs.
//
// Export: notes of kinds 0 and 1 become all-day events, anniversaries yearly
// recurring all-day events. SUMMARY is the note's first line, DESCRIPTION the
// lines after it. The UID is the entry key followed by "@kalvoran", so a
// calendar that receives a later export updates the event instead of adding
// it twice.
//
// Import: every day an event covers (in Japanese standard time, UTC+9) gets
// a line in its note of kind 0: "10:00～11:30 会議 @会議室B" and the
// description below it (see OccurrenceDayLine). An event that recurs every
// year without end becomes an anniversary; other recurrences give a note on
// each occurrence, those without an end up to a horizon. Events written by
// this program (UID "key@kalvoran") keep their kind and text. An import
// record (ImportRecord) makes a second import of a file add nothing and an
// updated file replace what the earlier import wrote.
#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "calendar/DateUtil.h"
#include "data/FileRoles.h"
#include "data/ICalendarEvents.h"
#include "data/MessageSink.h"
#include "data/ScheduleData.h"

// What one import may make at most; beyond it the file is refused before
// anything changes.
inline constexpr int64_t kMaxImportOccurrences = 100'000; // event instances, and notes of a day
inline constexpr int64_t kMaxImportNoteBytes = 64LL * 1024 * 1024; // new note text, UTF-8
// The rule engine's work (see ExpansionBudget): a few seconds at most.
inline constexpr int64_t kMaxImportWork = 1'000'000;
// iCalendar files larger than this are not read.
inline constexpr qint64 kMaxICalendarFileBytes = 64LL * 1024 * 1024;

struct ICalendarExport {
    QByteArray text; // UTF-8, lines ending in CR LF, folded at 75 octets
    int count = 0;   // events written
};

// Lines that are no data line, or whose date does not exist, are left out.
// Lines with the same key are joined as a merge joins them. stamp is the
// DTSTAMP of every event (the moment of the export).
ICalendarExport ExportICalendar(const QStringList &dataList, const QDateTime &stamp);

// The export command after its file dialog: refuses a path that is one of
// the program's own files (ownFiles: data, memo, calendar information,
// settings, backup copies, companions) or no regular file, writes the file
// atomically with the permissions of notesFile, the data file the notes come
// from (0600 when there is none), and reports the count, or that there was
// nothing to write, or the failed write. Returns whether the file was written.
bool ExportICalendarFile(const QStringList &dataList, const QString &path, const QDateTime &stamp,
                         MessageSink &sink, const QString &notesFile = QString(),
                         const std::vector<RoleFile> &ownFiles = {});

// Two years after today, the default horizon of series without end (29
// February gives 28 February).
CalDate DefaultImportHorizon(const CalDate &today);

struct ICalendarImportOptions {
    CalDate horizon; // series without end go up to this day; empty: DefaultImportHorizon of today
    int64_t maxOccurrences = kMaxImportOccurrences;
    int64_t maxNoteBytes = kMaxImportNoteBytes;
    int64_t maxWork = kMaxImportWork;
};

struct ICalendarImportPlan {
    enum class Outcome { Done, Refused, Cancelled };
    Outcome outcome = Outcome::Refused;
    QString error;          // why it was refused, for the user
    QStringList dataList;   // the notes after the import (Done)
    QByteArray record;      // the import record after it (Done)
    int events = 0;         // events of the file that gave a note
    int notesAdded = 0;     // days whose note got an event's text
    int notesUpdated = 0;   // days where an earlier import's text was replaced
    int notesRemoved = 0;   // days an earlier import's text left (moved, called off)
    int keptBoth = 0;       // days where the user had edited the earlier text: the new went beside it
    bool cutAtHorizon = false; // a series without end was cut at the horizon
    CalDate horizon;
    bool Changed() const { return notesAdded + notesUpdated + notesRemoved + keptBoth > 0; }
};

// The import worked out without touching anything: the notes dataList would
// become and the record (companion kImportRecordCompanion) that goes with
// them. Made for another thread: progress, when given, is advanced (bytes
// read, then events) and may cancel. A file that cannot be read as a
// calendar, or that would make more than the limits allow, is refused.
ICalendarImportPlan PlanICalendarImport(QByteArrayView bytes, const QStringList &dataList,
                                        const QByteArray &record,
                                        const ICalendarImportOptions &options,
                                        WorkProgress *progress = nullptr);

// Takes a finished plan over into data (DataList, the record, DataModified).
// False when it was not Done.
bool ApplyICalendarImport(ScheduleData &data, ICalendarImportPlan &&plan);

// The message after an import (the day model rebuilt by then).
void ReportICalendarImport(const ICalendarImportPlan &plan, const QString &path, MessageSink &sink);

// Reads the file at path for an import: a path that is no regular file
// (PathProblemText), a file that cannot be read and one larger than
// kMaxICalendarFileBytes are reported and give nullopt.
std::optional<QByteArray> ReadICalendarFile(const QString &path, MessageSink &sink);

// Everything at once, on the calling thread: read, plan, apply, report
// (with options.horizon from today's date when empty). nullopt when the file
// was refused (reported; nothing changed); otherwise the plan applied.
std::optional<ICalendarImportPlan> ImportICalendarFile(ScheduleData &data, const QString &path,
                                                       MessageSink &sink,
                                                       ICalendarImportOptions options = {});
