#include "settings/InstallLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

bool FolderWritable(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kalvoran-write-test-XXXXXX")));
    return probe.open();
}

QString SettingsFolder(const QString &exeDir, const QString &userFolder)
{
    if (FolderWritable(exeDir) || userFolder.isEmpty())
        return exeDir;
    QDir().mkpath(userFolder);
    return userFolder;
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
