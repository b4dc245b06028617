// The sync settings in the settings file, and the copies of other calendars
// kept beside it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "settings/UsrIniFile.h"
#include "sync/RemoteCache.h"
#include "sync/SyncSettings.h"

namespace {

TEST(SyncSettings, WrittenAndReadBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Kalvoran.INI"));
    SyncSettings settings;
    settings.enabled = true;
    settings.url = QStringLiteral("https://cloud.example.org/remote.php/dav/calendars/u/personal/");
    settings.user = QStringLiteral("ユーザー");
    settings.interval = 0;
    settings.calendars = {QStringLiteral("https://cloud.example.org/remote.php/dav/calendars/u/work/")};
    settings.subscriptions = {QStringLiteral("webcal://example.org/holidays.ics")};
    settings.pins.insert(QStringLiteral("cloud.example.org:443"), QString(64, QLatin1Char('a')));
    {
        UsrIniFile ini(path);
        WriteSyncSettings(ini, settings);
        ASSERT_TRUE(ini.Save(false));
    }
    UsrIniFile ini(path);
    EXPECT_EQ(ReadSyncSettings(ini), settings);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sync"), QStringLiteral("Interval"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sync"), QStringLiteral("Enabled"), QString()), QStringLiteral("1"));

    // A shorter list clears the items it no longer has.
    settings.calendars.clear();
    WriteSyncSettings(ini, settings);
    EXPECT_TRUE(ReadSyncSettings(ini).calendars.isEmpty());
}

TEST(SyncSettings, DefaultsAndOutOfRangeValues)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Kalvoran.INI"));
    struct Row {
        const char *interval;
        int expected;
    };
    const Row rows[] = {{"", 15}, {"0", 0}, {"1", 1}, {"1440", 1440}, {"1441", 15}, {"-5", 15}, {"abc", 15}};
    for (const Row &row : rows) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QByteArray("[Sync]\r\nInterval=") + row.interval
                   + "\r\n[SyncPins]\r\nItem1=host:443 short\r\nItem2=a:443\r\n");
        file.close();
        UsrIniFile ini(path);
        const SyncSettings settings = ReadSyncSettings(ini);
        EXPECT_EQ(settings.interval, row.expected) << row.interval;
        EXPECT_FALSE(settings.enabled);
        EXPECT_TRUE(settings.pins.isEmpty());
    }
}

TEST(RemoteCache, KeepsACopyPerAddressAndNothingElse)
{
    QTemporaryDir folder;
    RemoteCalendar calendar;
    calendar.url = QStringLiteral("https://example.org/dav/work/");
    calendar.token = QStringLiteral("t1");
    calendar.objects.insert(QStringLiteral("/dav/work/a.ics"),
                            RemoteObject{QStringLiteral("/dav/work/a.ics"), QStringLiteral("\"e\""),
                                         QByteArray("BEGIN:VCALENDAR\r\nSUMMARY:会議\r\nEND:VCALENDAR\r\n")});
    ASSERT_TRUE(SaveRemoteCalendar(folder.path(), calendar));
    EXPECT_EQ(LoadRemoteCalendar(folder.path(), calendar.url), calendar);

    // Another address finds nothing, and gets its address back.
    const RemoteCalendar other = LoadRemoteCalendar(folder.path(), QStringLiteral("https://example.org/x/"));
    EXPECT_TRUE(other.objects.isEmpty());
    EXPECT_EQ(other.url, QStringLiteral("https://example.org/x/"));

    // A broken file is no copy.
    QFile file(RemoteCacheFile(folder.path(), calendar.url));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("{\"format\":1,\"objects\":[[1]]}");
    file.close();
    EXPECT_TRUE(LoadRemoteCalendar(folder.path(), calendar.url).objects.isEmpty());
    RemoveRemoteCalendar(folder.path(), calendar.url);
    EXPECT_FALSE(QFile::exists(RemoteCacheFile(folder.path(), calendar.url)));
}

} // namespace
