#pragma once
// Archiving the notes of past years and merging another data file.
#include <QString>
#include <QStringList>

#include "data/MessageSink.h"
#include "data/ScheduleData.h"

// Years for SavYearComboBox, newest first, as decimal texts: todayYear - 1
// down to the earliest year of a dated note (kind not 2) older than
// todayYear; empty when there is none. Kind and year that are not all
// digits count as 99 and 9999.
QStringList SaveYearList(const QStringList &dataList, int todayYear);

struct ArchiveSplit {
    QStringList staying;  // anniversaries and notes after throughYear, in order
    QStringList archived; // everything else, in order
};
// The notes of kinds 0 and 1 of throughYear and every year before it are
// archived (what the archive button, "<year>年以前のデータを整理", says).
ArchiveSplit SplitForArchive(const QStringList &dataList, int throughYear);

// The archive command after its file dialog: refuses the data file itself
// (warning), writes the notes of throughYear and earlier years to
// archivePath (the data file's format, no backup copy, the data file's
// permissions), then keeps only the others in DataList, sets DataModified
// and reports completion. A failed write is reported and leaves DataList
// unchanged. Returns whether the archive was written.
bool ArchivePastYears(ScheduleData &data, const QString &archivePath,
                      const QString &dataFilePath, int throughYear, bool saveUtf8,
                      MessageSink &sink);

// Appends the acceptable lines of the file at path (at least 11 characters,
// "=" at character 10, kind "00", "01" or "02") to DataList, sorts it,
// joins equal and same-key lines, and sets DataModified. Returns the number
// of lines taken; 0 (DataList unchanged) for a missing or unreadable file or
// one without acceptable lines.
int MergeDataFile(ScheduleData &data, const QString &path, const QLocale &locale = QLocale());

// The join pass over sorted lines: an exact duplicate of its predecessor is
// dropped; a line with its predecessor's first ten characters is appended to
// it as backslash + "n" + its text.
void JoinSameKeyLines(QStringList &lines);

// The message after a merge that took count lines (after the day model has
// been rebuilt).
void ReportMergeResult(int count, MessageSink &sink);
