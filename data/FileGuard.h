#pragma once
// Keeps a file we edit from being overwritten behind another program's back:
// before every save the file on disk must still be the one we loaded or last
// saved, and a file whose bytes could not all be read keeps its original
// bytes beside it before the first save over it.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "data/MessageSink.h"
#include "data/TextFile.h"

struct TextSaveOptions;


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

// SaveTextFile with the checks above. When the file on disk is no longer the
// one last seen (changed or created by another program), our lines go to a
// new name beside it, the user is told once, and later saves go there too.
// A file deleted meanwhile is simply written again. Same result as
// SaveTextFile.
// targetWritten as for SaveTextFile. inOrderAs, when not empty, is the
// collation (CollationName) the lines are known to be sorted by, and the
// file written says so (OrderMark). companions are committed together with
// the file (beside the file actually written).
bool SaveTrackedFile(TrackedFile &file, const QStringList &lines, const QString &path,
                     const TextSaveOptions &options, MessageSink &sink,
                     bool *targetWritten = nullptr, const QString &inOrderAs = {},
                     const CompanionMap &companions = {});
