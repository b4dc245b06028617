#include "data/FileGuard.h"

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <memory>
#include <system_error>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

namespace {

// The bytes of path, as they are, under the name original.
bool KeepOriginalCopy(const QString &path, const QString &original)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    return WriteFileAtomically(original, bytes, nullptr, {}, MadeCopyOf(path));
}

} // namespace

bool SaveTextBytes(const QByteArray &bytes, const QString &targetPath,
                   const QString &backupDirPath, MessageSink &sink, bool *targetWritten,
                   QByteArrayView orderMark, const WriteRules &rules,
                   const CompanionMap &companions, std::optional<quint64> replacedHash)
{
    if (targetWritten)
        *targetWritten = false;
    if (targetPath.isEmpty())
        return false;
    const QFileInfo target(targetPath);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        sink.ErrorMessage(
            QStringLiteral("ディレクトリ [%1] が存在しません\n設定を確認してください").arg(folder));
        return false;
    }
    // The backup gets the very bytes of the data file. Its copy is written
    // meanwhile and takes its place only once the data file has been saved.
    const bool backupFolder
        = !backupDirPath.isEmpty() && QFileInfo(backupDirPath).isDir();
    const QString backupPath = QDir(backupDirPath).filePath(target.fileName());
    // The source's permissions are taken now: the data file this thread is
    // about to create must not decide the backup's by how the threads run.
    const QString modeSource = rules.permissionsOf.value_or(targetPath);
    const WriteRules backupRules
        = MadeCopyOf(QFileInfo::exists(modeSource) ? modeSource : QString());
    std::future<std::unique_ptr<AtomicFileWrite>> backup;
    if (backupFolder) {
        try {
            backup = std::async(std::launch::async, [&backupPath, &bytes, &backupRules] {
                return std::make_unique<AtomicFileWrite>(backupPath, bytes, QByteArrayView(),
                                                         backupRules);
            });
        } catch (const std::system_error &) {
            // No thread to be had: the copy is written after the data file.
        }
    }
    QString failedCompanion;
    if (!WriteFileWithCompanions(targetPath, bytes, orderMark, companions, replacedHash, nullptr,
                                 &failedCompanion, rules)
        && failedCompanion.isEmpty()) {
        sink.ErrorMessage(QStringLiteral(" [%1] の保存に失敗しました").arg(targetPath));
        return false;
    }
    if (targetWritten)
        *targetWritten = true;
    // The notes are on disk; a companion that could not follow is told.
    if (!failedCompanion.isEmpty())
        sink.ErrorMessage(QStringLiteral(" [%1] の保存に失敗しました").arg(failedCompanion));
    if (backupDirPath.isEmpty())
        return failedCompanion.isEmpty();
    if (!backupFolder) {
        sink.ErrorMessage(QStringLiteral("バックアップ先が存在しません\n設定を確認してください"));
        return false;
    }
    const std::unique_ptr<AtomicFileWrite> copy
        = backup.valid() ? backup.get()
                         : std::make_unique<AtomicFileWrite>(backupPath, bytes, QByteArrayView(),
                                                             backupRules);
    if (!copy->Commit()) {
        sink.ErrorMessage(QStringLiteral(" [%1] のバックアップに失敗しました").arg(target.fileName()));
        return false;
    }
    return failedCompanion.isEmpty();
}

bool IsSameFile(const QString &path1, const QString &path2)
{
    if (path1.isEmpty() || path2.isEmpty())
        return false;
    const std::filesystem::path file1(QFile::encodeName(path1).toStdString());
    const std::filesystem::path file2(QFile::encodeName(path2).toStdString());
    std::error_code error;
    if (std::filesystem::exists(file1, error) && std::filesystem::exists(file2, error)) {
        const bool same = std::filesystem::equivalent(file1, file2, error);
        if (!error)
            return same;
    }
    return QDir::cleanPath(QFileInfo(path1).absoluteFilePath())
        == QDir::cleanPath(QFileInfo(path2).absoluteFilePath());
}

bool SaveTrackedBytes(TrackedFile &file, const QByteArray &bytes, quint64 contentHash,
                      const QString &path, const QString &backupDirPath, MessageSink &sink,
                      bool *targetWritten, QByteArrayView orderMark,
                      const CompanionMap &companions)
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
            if (!KeepOriginalCopy(target, original)) {
                sink.ErrorMessage(QStringLiteral(" [%1] の保存に失敗しました").arg(target));
                return false;
            }
            file.keepOriginal = false;
        }
    }
    bool written = false;
    // A conflict copy holds the notes of path and is as private as path.
    const WriteRules rules = target == path ? ChosenFile() : MadeCopyOf(path);
    // The companions' former versions are kept while they belong to the
    // file being replaced, known as the file we track.
    std::optional<quint64> replacedHash;
    if (file.known && file.fingerprint.exists)
        replacedHash = file.fingerprint.hash;
    const bool saved = SaveTextBytes(bytes, target, backupDirPath, sink, &written, orderMark,
                                     rules, companions, replacedHash);
    if (targetWritten)
        *targetWritten = written;
    // The target may have been written even when its backup copy failed.
    file.fingerprint = written ? FingerprintOfWritten(target, contentHash) : TakeFingerprint(target);
    file.known = true;
    return saved;
}
