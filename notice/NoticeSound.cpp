#include "notice/NoticeSound.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

NoticeSound::NoticeSound(const QString &modulePath, QObject *parent)
    : QObject(parent), ModulePath(modulePath)
{
}

bool NoticeSound::IsWaveFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

bool NoticeSound::Available() const
{
    return !ModulePath.isEmpty() && QFileInfo(ModulePath).isFile();
}

bool NoticeSound::Play(const QString &path)
{
    if (!IsWaveFile(path) || !Available())
        return false;
    if (!Player) {
        // Never unloaded: the effect it makes lives on with this object.
        QLibrary module(ModulePath);
        Player = reinterpret_cast<PlayFunction>(module.resolve("KalvoranPlaySound"));
        if (!Player)
            return false;
    }
    return Player(this, &path);
}
