#pragma once
// The one reader and writer of the program's text files. Files are read and
// written whole; lines end with CR LF on writing.
#include <map>
#include <optional>

#include <sys/types.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

enum class TextEncoding {
    Utf8Bom, // UTF-8 with a byte-order mark
    Cp932,   // Shift-JIS as Windows writes it
};

// A byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without one
// GuessUnmarkedEncoding decides between CP932 and UTF-8 (as Linux editors
// save it). CR LF, lone LF and lone CR end a line; a final line break does
// not start another line. Never fails: undecodable bytes become U+FFFD, and
// lossy, when given, tells whether there were any (a U+FFFD in the file
// itself is no loss).
QStringList DecodeTextLines(const QByteArray &bytes, bool *lossy = nullptr);

// Every line followed by CR LF. Asked for CP932, a text that CP932 cannot
// hold, or whose CP932 bytes DecodeTextLines would take for UTF-8, is
// encoded as UTF-8 with a byte-order mark instead, so nothing is lost.
QByteArray EncodeTextLines(const QStringList &lines, TextEncoding encoding);

// What identifies the content of a file on disk.
struct FileFingerprint {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0; // modification time, nanoseconds since 1970
    quint64 hash = 0;      // ContentHash of the content
    friend bool operator==(const FileFingerprint &, const FileFingerprint &) = default;
};
// A missing or unreadable file gives exists == false.
FileFingerprint TakeFingerprint(const QString &path);
// The file at path just written with bytes of ContentHash contentHash: its
// state on disk (no second read of a file of decades).
FileFingerprint FingerprintOfWritten(const QString &path, quint64 contentHash);

struct TextReadResult {
    bool ok = false;     // false: the file is missing, unreadable or no regular file
    QStringList lines;
    QString error;
    bool lossy = false;  // some bytes could not be decoded (see DecodeTextLines)
    FileFingerprint fingerprint; // of the bytes read
    QByteArray orderMark;        // what the writer noted with the file, if anything
};
// Only regular files are read: a FIFO or a device would block or never end.
TextReadResult ReadTextFile(const QString &path);

// The bytes of the regular file at path, opened so that a FIFO or device put
// in its place meanwhile is never waited on. Refused (nullopt, problem set):
// anything but a regular file, and a file larger than limit bytes.
enum class ReadProblem { None, Missing, NotRegular, TooLarge, Unreadable };
std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 limit,
                                          ReadProblem *problem = nullptr);

enum class PathKind {
    Missing,    // nothing there (or the folder cannot be searched)
    File,       // a regular file we may read
    Directory,
    Special,    // a FIFO, a device or a socket
    Unreadable, // a regular file without the right to read it
};
// What is at path, links followed.
PathKind KindOfPath(const QString &path);

// How a file to be written stands to the user's files.
struct WriteRules {
    // A link at the path: followed to the file it finally leads to (a name
    // the user chose), or replaced by the new file itself (a name the
    // program made up: backup, conflict copy, original copy). A link that
    // leads nowhere, or round in a loop, is never followed: the write is
    // refused.
    bool followLink = true;
    // Set: the file is made from the notes of this file and gets its
    // permissions (0600 when it does not exist), whether the file written is
    // new or replaces one; the notes never become readable to more users
    // than their source. Unset: an existing file keeps its permissions, a
    // new one gets the user's umask.
    std::optional<QString> permissionsOf;
};
// The file the user chose: data, memo or settings file.
WriteRules ChosenFile();
// A file the user named that takes the notes of source: archive, export.
WriteRules NamedCopyOf(const QString &source);
// A file the program names after source: backup, conflict copy, original.
WriteRules MadeCopyOf(const QString &source);

// Replaces the file atomically: the content goes to a temporary file beside
// it (TempFilePrefix), which is flushed to the disk and renamed over the
// target; then the folder is flushed so that the new name survives a power
// cut. A failed write leaves the old file as it was and removes the
// temporary file. Links and permissions follow rules. An existing file we
// may not write is refused.
// Where the folder takes no temporary file but the existing file itself is
// writable, the file is written in place instead (never through a link).
// Returns false and fills error when the file could not be written.
bool WriteTextFile(const QString &path, const QStringList &lines, TextEncoding encoding,
                   QString *error = nullptr, const WriteRules &rules = ChosenFile());
// The same for bytes already encoded. orderMark, when not empty, is kept
// with the new file (an extended attribute where the file system has them)
// and read back as TextReadResult::orderMark while the file is not replaced.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                         QByteArrayView orderMark = {}, const WriteRules &rules = ChosenFile());

// WriteFileAtomically in two steps: the slow one (the temporary file
// written and flushed) when made, so that it can run beside other work, and
// the file replaced only by Commit. Not committed, it leaves nothing behind.
class AtomicFileWrite {
public:
    AtomicFileWrite(const QString &path, const QByteArray &bytes, QByteArrayView orderMark = {},
                    const WriteRules &rules = ChosenFile());
    ~AtomicFileWrite();
    AtomicFileWrite(const AtomicFileWrite &) = delete;
    AtomicFileWrite &operator=(const AtomicFileWrite &) = delete;
    // Once only; false and error filled when the file could not be written.
    bool Commit(QString *error = nullptr);

private:
    QByteArray bytes_;
    QByteArray orderMark_;
    QByteArray targetName_;
    QByteArray folderName_;
    QByteArray tempName_;
    QString error_;
    bool prepared_ = false; // the temporary file is complete
    bool inPlace_ = false;  // the folder takes no temporary file
    mode_t inPlaceMode_ = 0; // permissions to give in place; 0: keep them
};

// ---- Companion files -------------------------------------------------------
// Small files that belong to one version of a file (what an import wrote
// into the notes, a sync's state) live beside it as "<path>.<name>" and are
// committed together with it: each carries the content hash of the file it
// belongs to, and the one it replaces stays as "<path>.<name>.prev" until the
// file itself is replaced. A save cut off at any moment thus leaves, for the
// file on disk, either its own companion or none; never one of another
// version.

// Companions by name; a name is 1..32 of a-z, 0-9 and "-", starting with a letter.
using CompanionMap = std::map<QString, QByteArray>;
bool IsCompanionName(QStringView name);
QString CompanionPath(const QString &path, const QString &name);

struct CompanionFiles {
    CompanionMap current; // belong to the file's content as it is
    CompanionMap stale;   // belong to another version of it (changed by another program)
};
// The companions beside path, sorted by whether they belong to the content
// whose ContentHash is contentHash; nothing for an empty path.
CompanionFiles ReadCompanionFiles(const QString &path, quint64 contentHash);

// WriteFileAtomically, and each companion of companions with it (replacing
// its former version, which is kept as ".prev" when it belonged to the file
// replaced, whose ContentHash replacedHash gives; nullopt: not known).
// Companions are committed before the file. A companion that could not be
// written does not stop the file: false with failedPath naming it. rules are
// the file's; companions are made copies of it (MadeCopyOf).
bool WriteFileWithCompanions(const QString &path, const QByteArray &bytes,
                             QByteArrayView orderMark, const CompanionMap &companions,
                             std::optional<quint64> replacedHash, QString *error = nullptr,
                             QString *failedPath = nullptr, const WriteRules &rules = ChosenFile());

// The temporary files of WriteFileAtomically for path are named
// TempFilePrefix(path) followed by six letters or digits.
QString TempFilePrefix(const QString &path);
// Removes the temporary files a killed save of path left behind: only names
// of that pattern, only regular files, only those last written before
// olderThan (a save running now is never touched). Returns how many went.
int RemoveStrayTempFiles(const QString &path, const QDateTime &olderThan);
