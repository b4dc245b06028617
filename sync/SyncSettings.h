#pragma once
// The sync settings in the settings file. [Sync]: Url (the calendar the
// notes are synced with), User, Interval (minutes, 0: only by hand, default
// 15), Enabled (0/1). The other calendars shown, the .ics subscriptions and
// the certificates the user accepted are item lists of their own sections.
// The password is never here (PasswordStore).
#include <QHash>
#include <QString>
#include <QStringList>

class UsrIniFile;

inline const QString SyncSection = QStringLiteral("Sync");
inline const QString SyncCalendarsSection = QStringLiteral("SyncCalendars");
inline const QString SyncSubscriptionsSection = QStringLiteral("SyncSubscriptions");
inline const QString SyncPinsSection = QStringLiteral("SyncPins");
inline constexpr int SyncListCount = 20;
inline constexpr int SyncDefaultInterval = 15;
inline constexpr int SyncMaxInterval = 24 * 60;

struct SyncSettings {
    bool enabled = false;
    QString url;
    QString user;
    int interval = SyncDefaultInterval; // minutes; 0: only by hand
    QStringList calendars;              // other calendars of the account shown, read only
    QStringList subscriptions;          // .ics addresses
    QHash<QString, QString> pins;       // "host:port" -> SHA-256 (hex) accepted by the user
    bool operator==(const SyncSettings &) const = default;
};

// An interval outside 0 .. SyncMaxInterval, or no number, reads as the default.
SyncSettings ReadSyncSettings(const UsrIniFile &ini);
void WriteSyncSettings(UsrIniFile &ini, const SyncSettings &settings);
