#include "data/FileGuard.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/ContentHash.h"
#include "data/ScheduleData.h"

void NoteFileLoaded(TrackedFile &file, const QString &path, bool lossy, MessageSink &sink)
{
    NoteFileLoaded(file, path, lossy, sink, TakeFingerprint(path));
}

void NoteFileLoaded(TrackedFile &file, const QString &path, bool lossy, MessageSink &sink,
                    const FileFingerprint &read)
{
    file = TrackedFile();
    file.path = path;
    file.known = true;
    file.fingerprint = read;
    file.keepOriginal = lossy && file.fingerprint.exists;
    if (file.keepOriginal)
        sink.WarningMessage(
            QStringLiteral("[%1] には読み取れないバイトがありました\n"
                           "保存する前に元のファイルを [%2] として残します")
                .arg(path, OriginalCopyPath(path)));
}

QString OriginalCopyPath(const QString &path)
{
    QString candidate = path + QStringLiteral(".orig");
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = path + QStringLiteral(".orig%1").arg(n);
    return candidate;
}

QString ConflictCopyPath(const QString &path, const QDateTime &now)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.sliced(dot) : QString();
    const QString base = stem + QStringLiteral(".conflict-")
                         + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir folder(info.absolutePath());
    QString candidate = folder.filePath(base + extension);
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = folder.filePath(base + QStringLiteral("-%1").arg(n) + extension);
    return candidate;
}

bool SaveTrackedFile(TrackedFile &file, const QStringList &lines, const QString &path,
                     const TextSaveOptions &options, MessageSink &sink, bool *targetWritten,
                     const QString &inOrderAs, const CompanionMap &companions)
{
    if (targetWritten)
        *targetWritten = false;
    if (path.isEmpty())
        return false;
    if (file.path != path && !IsSameFile(file.path, path)) {
        // Another file than the one loaded: it starts being tracked now.
        file = TrackedFile();
        file.path = path;
    }
    QString target = file.redirectPath.isEmpty() ? path : file.redirectPath;
    if (file.known) {
        const FileFingerprint onDisk = TakeFingerprint(target);
        if (onDisk.exists && onDisk != file.fingerprint) {
            const QString conflict = ConflictCopyPath(path, QDateTime::currentDateTime());
            sink.WarningMessage(QStringLiteral("[%1] は他のプログラムによって変更されています\n"
                                               "上書きせずに [%2] に保存します")
                                    .arg(target, conflict));
            file.redirectPath = conflict;
            file.keepOriginal = false; // the file we read is not ours to replace any more
            target = conflict;
        } else if (file.keepOriginal && onDisk.exists) {
            const QString original = OriginalCopyPath(target);
            if (!QFile::copy(target, original)) {
                sink.ErrorMessage(QStringLiteral(" [%1] の保存に失敗しました").arg(target));
                return false;
            }
            file.keepOriginal = false;
        }
    }
    const QByteArray bytes = EncodeTextLines(lines, SaveEncoding(options));
    const quint64 hash = ContentHash(bytes);
    bool written = false;
    // The companions' former versions are kept while they belong to the
    // file being replaced, known as the file we track.
    std::optional<quint64> replacedHash;
    if (file.known && file.fingerprint.exists)
        replacedHash = file.fingerprint.hash;
    const bool saved = SaveTextBytes(bytes, target, options, sink, &written,
                                     inOrderAs.isEmpty() ? QByteArray() : OrderMark(inOrderAs, hash),
                                     companions, replacedHash);
    if (targetWritten)
        *targetWritten = written;
    // The target may have been written even when its backup copy failed.
    file.fingerprint = written ? FingerprintOfWritten(target, hash) : TakeFingerprint(target);
    file.known = true;
    return saved;
}
