#pragma once
// Keeps a file we edit from being overwritten behind another program's back:
// before every save the file on disk must still be the one we loaded or last
// saved, and a file whose bytes could not all be read keeps its original
// bytes beside it before the first save over it. It writes bytes its callers
// have encoded and knows nothing of what they hold.
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "data/MessageSink.h"
#include "data/TextFile.h"

// A file as our copy in memory last saw it.
struct TrackedFile {
    // The file meant; a save to another path is not checked against it.
    QString path;
    // fingerprint holds the file as last loaded or saved; false until then
    // (a file never loaded is not checked).
    bool known = false;
    FileFingerprint fingerprint;
    // Some bytes could not be decoded when it was loaded: the original goes
    // to OriginalCopyPath before the first save over it.
    bool keepOriginal = false;
    // Set after another program changed the file: our saves go here instead.
    QString redirectPath;
};

// After the file at path was read into memory (or found missing). Tells the
// user once when lossy (some bytes could not be read).
void NoteFileLoaded(TrackedFile &file, const QString &path, bool lossy, MessageSink &sink);
// The same with the fingerprint of the bytes that were read.
void NoteFileLoaded(TrackedFile &file, const QString &path, bool lossy, MessageSink &sink,
                    const FileFingerprint &read);

// path + ".orig", or ".orig2", ".orig3" ... when that exists already.
QString OriginalCopyPath(const QString &path);
// A new name beside path for our copy when another program changed path:
// "KV_DATA.TXT" gives "KV_DATA.conflict-20261215-053000.TXT" (then "-2" ...).
QString ConflictCopyPath(const QString &path, const QDateTime &now);

// Whether two paths name the same file, as the file system compares them
// (also through links); paths of files that do not exist compare as cleaned
// absolute paths.
bool IsSameFile(const QString &path1, const QString &path2);

// Writes bytes to targetPath (atomically: a failed write leaves the old file
// as it was), then the same bytes to backupDirPath + the target's file name;
// an empty backupDirPath makes no copy. orderMark goes with the target only
// (WriteFileAtomically), and the companions go with the target only
// (WriteFileWithCompanions; replacedHash is the ContentHash of the target
// being replaced, when known). Every failure is reported through sink with
// the target, companion or backup named; an empty targetPath returns false
// silently. True only when the target, its companions and, where a backup
// folder is set, the backup were written. targetWritten, when given, tells
// whether the target itself was written, whatever became of the companions
// and the backup copy. rules are the target's; the backup copy is made from
// the file the notes belong to (rules.permissionsOf, or else the target): it
// never follows a link at its name and gets that file's permissions.
bool SaveTextBytes(const QByteArray &bytes, const QString &targetPath,
                   const QString &backupDirPath, MessageSink &sink, bool *targetWritten = nullptr,
                   QByteArrayView orderMark = {}, const WriteRules &rules = ChosenFile(),
                   const CompanionMap &companions = {},
                   std::optional<quint64> replacedHash = std::nullopt);

// SaveTextBytes with the checks above. When the file on disk is no longer the
// one last seen (changed or created by another program), our bytes go to a
// new name beside it, the user is told once, and later saves go there too.
// A file deleted meanwhile is simply written again. contentHash is
// ContentHash(bytes), which the caller has made for its order mark anyway;
// it becomes the file's fingerprint. companions are committed together with
// the file (beside the file actually written). Same result as SaveTextBytes.
bool SaveTrackedBytes(TrackedFile &file, const QByteArray &bytes, quint64 contentHash,
                      const QString &path, const QString &backupDirPath, MessageSink &sink,
                      bool *targetWritten = nullptr, QByteArrayView orderMark = {},
                      const CompanionMap &companions = {});
