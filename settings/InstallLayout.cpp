#include "settings/InstallLayout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

bool FolderWritable(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kalvoran-write-test-XXXXXX")));
    return probe.open();
}

namespace {

bool UnderSystemPrefix(const QString &folder)
{
    static const char *const kPrefixes[] = {"/usr", "/opt", "/bin", "/sbin", "/lib",
                                            "/lib32", "/lib64", "/libx32", "/snap", "/app"};
    for (const char *prefix : kPrefixes) {
        const QString start = QLatin1String(prefix);
        if (folder == start || folder.startsWith(start + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

bool IsPortableFolder(const QString &exeDir)
{
    // Through links, as the system sees it: /bin is /usr/bin on many systems.
    const QString folder = QFileInfo(exeDir).canonicalFilePath();
    if (folder.isEmpty() || UnderSystemPrefix(folder))
        return false;
    // Installed under any other prefix (~/.local, a staging folder): the
    // install put its menu entry beside the program's folder.
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("../share/applications/Kalvoran.desktop"))))
        return false;
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || status.st_uid != ::geteuid())
        return false;
    return FolderWritable(folder);
}

FileLocations LocateFiles(const QString &exeDir, const QString &configHome,
                          const QString &dataHome, const QString &iniName)
{
    if (IsPortableFolder(exeDir) || configHome.isEmpty() || dataHome.isEmpty())
        return {exeDir, exeDir};
    FileLocations locations;
    locations.settingsDir = QDir(configHome).filePath(QStringLiteral("Kalvoran"));
    locations.dataDir = QDir(dataHome).filePath(QStringLiteral("Kalvoran"));
    QDir().mkpath(locations.settingsDir);
    QDir().mkpath(locations.dataDir);

    const QString settings = QDir(locations.settingsDir).filePath(iniName);
    const QString earlier = QDir(locations.dataDir).filePath(iniName);
    if (locations.settingsDir != locations.dataDir && !QFileInfo::exists(settings)
        && QFileInfo(earlier).isFile()) {
        // rename keeps the file whole; across file systems a copy is made and
        // the old file goes once the copy is there. Should either fail, one
        // whole file stays where it was and is used there.
        bool moved = QFile::rename(earlier, settings);
        if (!moved && QFile::copy(earlier, settings)) {
            moved = QFile::remove(earlier);
            if (!moved)
                QFile::remove(settings);
        }
        if (!moved)
            locations.settingsDir = locations.dataDir;
    }
    return locations;
}

QString KoyomiLibraryPath(const QString &exeDir)
{
    return ProgramLibraryPath(exeDir, QStringLiteral("libkoyomi.so"));
}

QString ProgramLibraryPath(const QString &exeDir, const QString &name)
{
    const QDir dir(exeDir);
    const QString candidates[] = {
        dir.filePath(name),
        QDir::cleanPath(dir.filePath(QStringLiteral("../lib/kalvoran/") + name)),
    };
    for (const QString &path : candidates) {
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}
