/*
 * Stores each copy of a remote calendar as one compact JSON file and reads it back. Save and Load
 * meet at the name that RemoteCacheFile derives from the address, and Serialize and Parse must
 * agree on the field names, on kFormat and on the order inside each object's array. Loading ends
 * in either a complete copy or one with just the address, whose missing token and ctag make the
 * next sync list everything.
 */
#include "sync/RemoteCache.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "data/TextFile.h"

namespace {

constexpr int kFormat = 1;

} // namespace

QString RemoteCacheFolder(const QString &settingsDir)
{
    return QDir(settingsDir).filePath(QStringLiteral("KalvoranSync"));
}

QString RemoteCacheFile(const QString &folder, const QString &url)
{
    // The first 32 hex digits, 128 bits, keep names short and free of characters from the address.
    // LoadRemoteCalendar compares the stored address as well, so a name alone proves nothing.
    const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(folder).filePath(QString::fromLatin1(hash.left(32)) + QStringLiteral(".json"));
}

QByteArray SerializeRemoteCalendar(const RemoteCalendar &calendar)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("url"), calendar.url);
    root.insert(QStringLiteral("name"), calendar.name);
    root.insert(QStringLiteral("color"), calendar.color);
    root.insert(QStringLiteral("token"), calendar.token);
    root.insert(QStringLiteral("ctag"), calendar.ctag);
    root.insert(QStringLiteral("etag"), calendar.etag);
    QStringList keys = calendar.objects.keys();
    // A QHash has no fixed order; sorting makes equal calendars give equal bytes.
    std::sort(keys.begin(), keys.end());
    QJsonArray objects;
    for (const QString &key : keys) {
        const RemoteObject &object = calendar.objects.value(key);
        objects.append(QJsonArray{key, object.href, object.etag, QString::fromUtf8(object.ics)});
    }
    root.insert(QStringLiteral("objects"), objects);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<RemoteCalendar> ParseRemoteCalendar(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Broken JSON gives no object, and a file without "format" reads as 0, which is not kFormat
    // (1): both are refused.
    if (!document.isObject() || document.object().value(QStringLiteral("format")).toInt() != kFormat)
        return std::nullopt;
    const QJsonObject root = document.object();
    RemoteCalendar calendar;
    calendar.url = root.value(QStringLiteral("url")).toString();
    calendar.name = root.value(QStringLiteral("name")).toString();
    calendar.color = root.value(QStringLiteral("color")).toString();
    calendar.token = root.value(QStringLiteral("token")).toString();
    calendar.ctag = root.value(QStringLiteral("ctag")).toString();
    calendar.etag = root.value(QStringLiteral("etag")).toString();
    for (const QJsonValue &value : root.value(QStringLiteral("objects")).toArray()) {
        const QJsonArray entry = value.toArray();
        // One bad entry discards the copy. Kept without that object but with its token, the
        // calendar would lack the event until it changes on the server, as a sync asks just for
        // differences.
        if (entry.size() != 4)
            return std::nullopt;
        calendar.objects.insert(entry.at(0).toString(),
                                RemoteObject{entry.at(1).toString(), entry.at(2).toString(),
                                             entry.at(3).toString().toUtf8()});
    }
    return calendar;
}

bool SaveRemoteCalendar(const QString &folder, const RemoteCalendar &calendar)
{
    if (!QDir().mkpath(folder))
        return false;
    return WriteFileAtomically(RemoteCacheFile(folder, calendar.url), SerializeRemoteCalendar(calendar));
}

RemoteCalendar LoadRemoteCalendar(const QString &folder, const QString &url)
{
    RemoteCalendar empty;
    empty.url = url;
    QFile file(RemoteCacheFile(folder, url));
    if (KindOfPath(file.fileName()) != PathKind::File || !file.open(QIODevice::ReadOnly))
        return empty;
    const std::optional<RemoteCalendar> calendar = ParseRemoteCalendar(file.readAll());
    // A file of another address under the same name is no copy of this one.
    if (!calendar || calendar->url != url)
        return empty;
    return *calendar;
}

void RemoveRemoteCalendar(const QString &folder, const QString &url)
{
    QFile::remove(RemoteCacheFile(folder, url));
}
