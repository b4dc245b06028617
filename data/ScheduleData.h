#pragma once
// The schedule notes in memory (DataList), the data file they come from and
// go to, and SaveTextFile, the saver of every text file the user edits.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "data/FileGuard.h"
#include "data/TextFile.h"
#include "data/MessageSink.h"

struct PendingAutoSave;
struct UnreadDataFile;

struct ScheduleData {
    // Data lines "key=text". Lines keep their order; new lines are appended;
    // sorted only by the shutdown save, the switch save and a merge.
    QStringList DataList;
    // Set by editing, merging and archiving; cleared by a successful load.
    bool DataModified = false;
    // Every data file LoadDataFile refused and did not load later; the data
    // saves below never overwrite them.
    QStringList RefusedFilePaths;
    // The data file as last loaded or saved (see SaveTrackedFile).
    TrackedFile Disk;
    // Another program holds the data file (DataFileLock): nothing is saved
    // to it and the week editors take no typing.
    bool ReadOnly = false;
    // DataList as it last was in saving order (sorted, every line a data
    // line), sharing its strings, and the collation it was sorted by (empty:
    // nothing known). A line that is still the very same string is known to
    // be in place, so a save compares only the lines changed since.
    QStringList InOrder;
    QString InOrderAs;
    // An autosave being written on another thread (StartAutoSave).
    std::shared_ptr<PendingAutoSave> Pending;
    // Files beside the data file that belong to its content (the import
    // record, a sync's state), by name: "KV_DATA.TXT.<name>". Every save of
    // the data file writes all of them with it, committed together
    // (WriteFileWithCompanions); LoadDataFile reads them. Whoever changes
    // one sets DataModified, so that the next save takes it along.
    CompanionMap Companions;
    // Companions found beside the data file that belong to another version
    // of it (the file was changed by another program or restored from a
    // copy): never saved; their owner may reconcile one with the notes and
    // move it into Companions.
    CompanionMap StaleCompanions;
    // A load StartLoadDataFile began and FinishLoadDataFile has not ended:
    // DataList holds only the lines asked for first.
    std::shared_ptr<UnreadDataFile> Unread;
};

struct TextSaveOptions {
    bool SaveUtf8 = false; // SaveUtf8CheckBox: UTF-8 with BOM; otherwise CP932
    QString BackupDirPath; // empty: no backup copy
};

// The message for a path that is no file we can read: a folder, a FIFO, a
// device or socket, a file without the right to read it. Empty for a
// readable file or nothing at all.
QString PathProblemText(const QString &path);

// Replaces DataList by the file's lines (and the companions by those that
// belong to it) and clears DataModified. A missing or
// empty file gives an empty list. A file whose first line fails
// LooksLikeDataLine is refused with a warning, as is a file that exists but
// cannot be read (with an error); DataList and DataModified then stay as
// they were and false is returned. A path that is no file is refused with
// PathProblemText. A file with undecodable bytes loads with a warning and
// keeps its original bytes beside it before the first save over it.
bool LoadDataFile(ScheduleData &data, const QString &dataFilePath, MessageSink &sink);

// LoadDataFile in two steps, for a window that shows a few notes before
// the rest are made. The file is read and checked as LoadDataFile does (a
// refusal ends it here, with the same messages and result), but DataList
// gets only the lines that begin with one of prefixes (ASCII, such as
// "0" + kind + YYYYMM), in the file's order, and no line is made of the
// rest until FinishLoadDataFile. A file whose first line cannot be checked
// from its bytes (UTF-16, a first line that starts with other than ASCII)
// is loaded whole at once. A line longer than kPeekLineBytes holds only
// its start until then (NoteCutShort). sink hears what the finishing has to
// say, and must outlive it.
bool StartLoadDataFile(ScheduleData &data, const QString &dataFilePath, MessageSink &sink,
                       const std::vector<QByteArray> &prefixes);
// Whether the note of kind on that day (an anniversary: of any year) holds
// only its start until FinishLoadDataFile: whatever shows it must not take
// it for the whole note.
bool NoteCutShort(const ScheduleData &data, int kind, uint16_t year, uint16_t month,
                  uint16_t day);
// Ends a load StartLoadDataFile began: DataList, the companions and all the
// rest as LoadDataFile leaves them, a file with undecodable bytes told of.
// Every function taking a ScheduleData calls it first, so that nothing is
// saved from, merged into or loaded over the lines asked for first. True
// when a load was pending.
bool FinishLoadDataFile(ScheduleData &data);

// After a load, InOrder shares DataList's list, and the first edit of
// DataList would copy all of it (a million entries) while the user waits:
// this gives InOrder a list of its own beforehand. At start it runs after
// the window's first pixels, elsewhere right after the load.
void SeparateKnownOrder(ScheduleData &data);

// The lines encoded as options say (SaveEncoding), written with their
// backup copy by SaveTextBytes, which tells what the result and
// targetWritten mean.
bool SaveTextFile(const QStringList &lines, const QString &targetPath,
                  const TextSaveOptions &options, MessageSink &sink,
                  bool *targetWritten = nullptr);

// SaveTextFile with the checks of SaveTrackedBytes: the lines are encoded as
// options say and handed down. inOrderAs, when not empty, is the collation
// (CollationName) the lines are known to be sorted by, and the file written
// says so (OrderMark). companions are committed together with the file
// (beside the file actually written). targetWritten and the result as for
// SaveTextFile.
bool SaveTrackedFile(TrackedFile &file, const QStringList &lines, const QString &path,
                     const TextSaveOptions &options, MessageSink &sink,
                     bool *targetWritten = nullptr, const QString &inOrderAs = {},
                     const CompanionMap &companions = {});
TextEncoding SaveEncoding(const TextSaveOptions &options);

// Text after "=" of the first line in lines with the key of (kind, year,
// month, day); empty when there is none. Kind 2 always uses year 0. Kinds
// other than 0..2 give the empty text.
QString FindNoteText(const QStringList &lines, int kind, uint16_t year, uint16_t month,
                     uint16_t day);

// Replaces the text of the first line with the key of (kind, year, month,
// day), appends a line when there is none, or removes the line when text is
// empty. Ignored when day is 0 or the kind is not 0..2; kind 2 always uses
// year 0. Raw line breaks left in text are stored as backslash + "n". Does
// not touch DataModified.
void SetDayText(QStringList &dataList, int kind, uint16_t year, uint16_t month, uint16_t day,
                const QString &text);

// What SetDayTextAt did to the list.
enum class DayTextChange { None, Replaced, Appended, Removed };

// SetDayText with the key (EntryKey of kind, stored year, month and day)
// already looked up: found is the index of its first line, or -1 for none.
DayTextChange SetDayTextAt(QStringList &dataList, qsizetype found, const QString &key,
                           const QString &text);

// Ascending by whole lines in the locale's collation, ignoring letter case.
// Lines with well-formed keys (ten ASCII digits then "=") order by key;
// only lines sharing a key, or malformed lines, need the collation.
void SortDataList(QStringList &lines, const QLocale &locale = QLocale());

// What a sort by SortDataList(lines, locale) is known by.
QString CollationName(const QLocale &locale = QLocale());
// The note (WriteFileAtomically) kept with a data file saved in order by
// collation; contentHash (ContentHash of the bytes) ties it to the content.
QByteArray OrderMark(const QString &collation, quint64 contentHash);

// Removes every line that is empty or does not begin with "0".
void DropNonDataLines(QStringList &lines);

// Step 2 of the close query, after StoreWeekEdits: when DataModified is set,
// drop non-data lines, sort and SaveTextFile to dataFilePath. Lines that
// would fail the first-line test of LoadDataFile are put after the others,
// so that the file saved is never refused when it is loaded again. True when
// nothing had to be written or the save succeeded; false after a message
// (the caller then asks whether to quit anyway). Never overwrites a file
// that LoadDataFile refused, and never one another program changed since it
// was loaded (SaveTrackedFile). Nothing is written while ReadOnly.
bool SaveDataAtShutdown(ScheduleData &data, const QString &dataFilePath,
                        const TextSaveOptions &options, MessageSink &sink);

// The autosave of the notes: when DataModified is set, a copy of DataList
// goes through the same dropping, sorting and SaveTrackedFile as the
// shutdown save; DataList itself keeps its order (the week shown still finds
// its lines). Clears DataModified on success. Nothing is done (true) for a
// refused or read-only data file: the close reports those.
bool AutoSaveData(ScheduleData &data, const QString &dataFilePath,
                  const TextSaveOptions &options, MessageSink &sink);

// AutoSaveData with the sorting and writing on a thread of its own, so that
// typing goes on meanwhile: what the save needs is taken (the copy of
// DataList shares its strings) and DataModified is cleared at once; onDone,
// when given, is called on that thread at its end. Whatever reads or writes
// the data file or Disk first waits for it: every function here taking a
// ScheduleData does. False when nothing was started (nothing to save).
bool StartAutoSave(ScheduleData &data, const QString &dataFilePath,
                   const TextSaveOptions &options, MessageSink &sink,
                   std::function<void()> onDone = {});
// Waits for a started autosave and takes its outcome over: sink (the one
// given to StartAutoSave) is told what the save had to say, and
// DataModified is set again when it failed. True when none was running or
// it succeeded.
bool FinishAutoSave(ScheduleData &data);

// The question after a failed save at shutdown (data or memo pages): true
// when the user lets the window close without saving the rest.
bool ConfirmQuitWithoutSaving(MessageSink &sink);

// The save made before switching to another data file, after
// StoreWeekEdits: sort (as the shutdown save does) and SaveTextFile whether
// or not anything changed.
// Nothing is written (and false returned) for an empty path or a file that
// LoadDataFile refused (with a warning when DataModified is set).
bool SaveDataBeforeSwitch(ScheduleData &data, const QString &dataFilePath,
                          const TextSaveOptions &options, MessageSink &sink,
                          bool *targetWritten = nullptr);
