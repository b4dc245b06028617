#pragma once
// The read-only copies of other calendars (the other events of the synced
// calendar, the other calendars shown, the .ics subscriptions) kept between
// runs: one file each in a folder beside the settings file, so that they
// show at once at start and a sync fetches only what changed. A copy is
// only a copy: a lost or broken file is fetched again.
#include <QString>

#include "sync/SyncEngine.h"

// "<settings folder>/KalvoranSync".
QString RemoteCacheFolder(const QString &settingsDir);
// The file of a calendar's copy: named by a hash of its address.
QString RemoteCacheFile(const QString &folder, const QString &url);
bool SaveRemoteCalendar(const QString &folder, const RemoteCalendar &calendar);
// The stored copy, or an empty one with url set.
RemoteCalendar LoadRemoteCalendar(const QString &folder, const QString &url);
void RemoveRemoteCalendar(const QString &folder, const QString &url);

QByteArray SerializeRemoteCalendar(const RemoteCalendar &calendar);
std::optional<RemoteCalendar> ParseRemoteCalendar(const QByteArray &bytes);
