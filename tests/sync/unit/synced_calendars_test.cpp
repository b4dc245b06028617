// The copies a sync keeps, as calendars of the other-calendars layer: what
// the user chose for them survives each sync, those no longer fetched go,
// and the calendars of files are never touched.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "settings/UsrIniFile.h"
#include "sync/SyncedCalendars.h"

namespace {

QByteArray Event(const char *uid, const char *day, const QString &summary)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
                          "DTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:%2\r\nSUMMARY:%3\r\n"
                          "END:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(QLatin1String(uid), QLatin1String(day), summary)
        .toUtf8();
}

RemoteCalendar Copy(const QString &url, const QString &name, const QString &color,
                    const QList<QByteArray> &objects)
{
    RemoteCalendar copy;
    copy.url = url;
    copy.name = name;
    copy.color = color;
    for (int i = 0; i < objects.size(); ++i)
        copy.objects.insert(QString::number(i), RemoteObject{QString::number(i), {}, objects[i]});
    return copy;
}

SyncedCalendar Fetched(const RemoteCalendar &copy)
{
    QString error;
    SyncedCalendar synced{copy, SyncedCalendarSource(copy, &error)};
    EXPECT_TRUE(synced.source) << error.toStdString();
    return synced;
}

const QString kWork = QStringLiteral("https://dav.example.org/u/work/");
const QString kNotes = QStringLiteral("https://dav.example.org/u/%E3%83%A1%E3%83%A2/");

TEST(SyncedCalendars, NamedAndColouredAsTheServerSays)
{
    struct Row {
        QString name, color;
        QList<QByteArray> objects;
        QString shownName;
        std::optional<uint32_t> mark; // TColor: 0x00BBGGRR
    };
    const QByteArray named = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nX-WR-CALNAME:祝日\r\nEND:VCALENDAR\r\n";
    const Row rows[] = {
        {QStringLiteral("仕事"), QStringLiteral("#FF8000"), {}, QStringLiteral("仕事"), 0x000080FFu},
        // Alpha after the colour, as some servers write it.
        {QStringLiteral("仕事"), QStringLiteral("#112233FF"), {}, QStringLiteral("仕事"), 0x00332211u},
        {QStringLiteral("仕事"), QStringLiteral("red"), {}, QStringLiteral("仕事"), std::nullopt},
        {QStringLiteral("仕事"), QStringLiteral("#GG0000"), {}, QStringLiteral("仕事"), std::nullopt},
        // No name of its own: the file's, else the last part of the address.
        {QString(), QString(), {named}, QStringLiteral("祝日"), std::nullopt},
        {QString(), QString(), {}, QStringLiteral("メモ"), std::nullopt},
        {QStringLiteral("/u/%E3%83%A1%E3%83%A2/"), QString(), {}, QStringLiteral("メモ"), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.toStdString() + ' ' + row.color.toStdString());
        OtherCalendars layer;
        ASSERT_TRUE(PutSyncedCalendars(layer, {Fetched(Copy(kNotes, row.name, row.color, row.objects))}));
        ASSERT_EQ(layer.list.size(), 1u);
        EXPECT_EQ(layer.list[0].name, row.shownName);
        EXPECT_EQ(layer.list[0].color, row.mark);
        EXPECT_TRUE(layer.list[0].visible);
        EXPECT_TRUE(IsSyncedCalendar(layer.list[0]));
    }
}

TEST(SyncedCalendars, FollowTheServerAndKeepWhatTheUserChose)
{
    OtherCalendars layer;
    // A calendar of a file, added before: never touched by a sync.
    OtherCalendar file;
    file.id = QStringLiteral("team.ics");
    file.name = QStringLiteral("チーム");
    file.copyPath = QStringLiteral("/nowhere/team.ics");
    layer.Put(file);

    const RemoteCalendar work = Copy(kWork, QStringLiteral("仕事"), QString(),
                                     {Event("w-1", "20240305", QStringLiteral("出張"))});
    ASSERT_TRUE(PutSyncedCalendars(layer, {Fetched(work)}));
    ASSERT_EQ(layer.list.size(), 2u);
    EXPECT_EQ(layer.list[1].id, SyncedCalendarId(kWork));
    EXPECT_EQ(layer.InfoLines({2024, 3, 5}), QStringList{QStringLiteral("【仕事】出張")});
    EXPECT_EQ(layer.FindLines(QStringLiteral("出張"), {2024, 1, 1}),
              QStringList{QStringLiteral("0320240305=【仕事】出張")});

    // The user hides, renames and recolours it; the next sync changes the
    // events only.
    layer.list[1].visible = false;
    layer.list[1].name = QStringLiteral("会社");
    layer.list[1].color = 0x123456u;
    const RemoteCalendar moved = Copy(kWork, QStringLiteral("仕事"), QStringLiteral("#FF0000"),
                                      {Event("w-1", "20240306", QStringLiteral("出張"))});
    ASSERT_TRUE(PutSyncedCalendars(layer, {Fetched(moved)}));
    ASSERT_EQ(layer.list.size(), 2u);
    EXPECT_FALSE(layer.list[1].visible);
    EXPECT_EQ(layer.list[1].name, QStringLiteral("会社"));
    EXPECT_EQ(layer.list[1].color, 0x123456u);
    layer.list[1].visible = true;
    EXPECT_TRUE(layer.InfoLines({2024, 3, 5}).isEmpty());
    EXPECT_EQ(layer.InfoLines({2024, 3, 6}), QStringList{QStringLiteral("【会社】出張")});

    // Unchanged (no source parsed anew): the events stay as they were.
    EXPECT_FALSE(PutSyncedCalendars(layer, {SyncedCalendar{moved, nullptr}}));
    EXPECT_EQ(layer.InfoLines({2024, 3, 6}), QStringList{QStringLiteral("【会社】出張")});

    // No longer fetched (unticked, sync turned off): gone, the file's stays.
    ASSERT_TRUE(PutSyncedCalendars(layer, {}));
    ASSERT_EQ(layer.list.size(), 1u);
    EXPECT_EQ(layer.list[0].id, QStringLiteral("team.ics"));
    EXPECT_FALSE(IsSyncedCalendar(layer.list[0]));
    EXPECT_FALSE(RemoveSyncedCalendars(layer));
    EXPECT_EQ(layer.list.size(), 1u);
}

TEST(SyncedCalendars, WhatTheUserChoseOutlivesTheRun)
{
    OtherCalendars layer;
    const RemoteCalendar work = Copy(kWork, QStringLiteral("仕事"), QStringLiteral("#FF0000"), {});
    const RemoteCalendar notes = Copy(kNotes, QStringLiteral("メモ"), QString(), {});
    ASSERT_TRUE(PutSyncedCalendars(layer, {Fetched(work), Fetched(notes)}));
    layer.list[0].visible = false;
    layer.list[0].name = QStringLiteral("会社");
    layer.list[1].color = 0x00FF00u;
    // A calendar the sync does not show now keeps what was chosen for it.
    const SyncedLook away{QStringLiteral("https://example.org/holidays.ics"), QStringLiteral("休日"), std::nullopt, false};
    const QList<SyncedLook> looks = SyncedLooksOf(layer, {away, SyncedLook{kWork, QStringLiteral("古い名前"), {}, true}});
    ASSERT_EQ(looks.size(), 3);
    EXPECT_EQ(looks[0], (SyncedLook{kWork, QStringLiteral("会社"), 0x0000FFu, false}));
    EXPECT_EQ(looks[1], (SyncedLook{kNotes, QStringLiteral("メモ"), 0x00FF00u, true}));
    EXPECT_EQ(looks[2], away);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Kalvoran.INI"));
    {
        UsrIniFile ini(path);
        WriteSyncedLooks(ini, looks);
        ASSERT_TRUE(ini.Save(false));
    }
    const QList<SyncedLook> read = ReadSyncedLooks(UsrIniFile(path));
    EXPECT_EQ(read, looks);

    // The next run: the calendars come back as they were left.
    OtherCalendars next;
    ASSERT_TRUE(PutSyncedCalendars(next, {Fetched(notes), Fetched(work)}, read));
    ASSERT_EQ(next.list.size(), 2u);
    EXPECT_EQ(next.list[0].color, 0x00FF00u);
    EXPECT_TRUE(next.list[0].visible);
    EXPECT_EQ(next.list[1].name, QStringLiteral("会社"));
    EXPECT_EQ(next.list[1].color, 0x0000FFu);
    EXPECT_FALSE(next.list[1].visible);
}

TEST(SyncedCalendars, LooksReadDefensively)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Kalvoran.INI"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An entry without an address is skipped; a colour out of range or no
    // number is the mark's colour; a count beyond the list is cut.
    file.write("[SyncShown]\r\nCount=99999\r\nUrl1=\r\nName1=x\r\n"
               "Url2=https://a/\r\nColor2=16777216\r\nShow2=0\r\n"
               "Url3=https://b/\r\nColor3=abc\r\nName3=B\r\n"
               "Url4=https://c/\r\nColor4=255\r\n");
    file.close();
    const QList<SyncedLook> looks = ReadSyncedLooks(UsrIniFile(path));
    ASSERT_EQ(looks.size(), 3);
    EXPECT_EQ(looks[0], (SyncedLook{QStringLiteral("https://a/"), QString(), std::nullopt, false}));
    EXPECT_EQ(looks[1], (SyncedLook{QStringLiteral("https://b/"), QStringLiteral("B"), std::nullopt, true}));
    EXPECT_EQ(looks[2], (SyncedLook{QStringLiteral("https://c/"), QString(), 0x0000FFu, true}));
}

} // namespace
