/*
 * Translates between SyncSettings and the settings file, with one function for each direction. An
 * accepted certificate is stored as one item, its host key and fingerprint joined by a space, and
 * becomes a hash entry again on reading. Reading checks the interval and the pins and replaces or
 * drops what does not fit; writing stores the values as given.
 */
#include "sync/SyncSettings.h"

#include <algorithm>

#include "settings/UsrIniFile.h"
#include "settings/WindowSettings.h"

SyncSettings ReadSyncSettings(const UsrIniFile &ini)
{
    SyncSettings settings;
    settings.enabled = ini.ReadBool(SyncSection, QStringLiteral("Enabled"), false);
    settings.url = ini.ReadString(SyncSection, QStringLiteral("Url"), QString());
    settings.user = ini.ReadString(SyncSection, QStringLiteral("User"), QString());
    const int interval = ini.ReadInteger(SyncSection, QStringLiteral("Interval"), SyncDefaultInterval);
    // With the maximum at 1440 minutes, 2000 or -5 reads as 15, while 0 is in range and kept.
    settings.interval = interval >= 0 && interval <= SyncMaxInterval ? interval : SyncDefaultInterval;
    settings.calendars = ReadItems(ini, SyncCalendarsSection, SyncListCount);
    settings.subscriptions = ReadItems(ini, SyncSubscriptionsSection, SyncListCount);
    for (const QString &item : ReadItems(ini, SyncPinsSection, SyncListCount)) {
        const QStringList parts = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Pins are matched as text against lower-case hex, so an upper-case one would not match
        // unless lowered here.
        if (parts.size() == 2 && parts.at(1).size() == 64)
            settings.pins.insert(parts.at(0).toLower(), parts.at(1).toLower());
    }
    return settings;
}

void WriteSyncSettings(UsrIniFile &ini, const SyncSettings &settings)
{
    ini.WriteString(SyncSection, QStringLiteral("Url"), settings.url);
    ini.WriteString(SyncSection, QStringLiteral("User"), settings.user);
    ini.WriteInteger(SyncSection, QStringLiteral("Interval"), settings.interval);
    ini.WriteBool(SyncSection, QStringLiteral("Enabled"), settings.enabled);
    WriteItems(ini, SyncCalendarsSection, settings.calendars, SyncListCount);
    WriteItems(ini, SyncSubscriptionsSection, settings.subscriptions, SyncListCount);
    QStringList pins;
    for (auto it = settings.pins.constBegin(); it != settings.pins.constEnd(); ++it)
        pins.append(it.key() + QLatin1Char(' ') + it.value());
    // QHash has no fixed order; sorted, the same pins give the same item list.
    std::sort(pins.begin(), pins.end());
    WriteItems(ini, SyncPinsSection, pins, SyncListCount);
}
