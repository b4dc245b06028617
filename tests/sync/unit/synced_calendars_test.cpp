// The copies a sync keeps, as calendars of the other-calendars layer: what
// the user chose for them survives each sync, those no longer fetched go,
// and the calendars of files are never touched.
#include <gtest/gtest.h>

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

} // namespace
