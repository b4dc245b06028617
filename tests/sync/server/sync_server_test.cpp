// Notes synced with real CalDAV servers (Radicale and Xandikos, started by
// the test on 127.0.0.1): every rule that keeps a note, seen end to end.
#include <gtest/gtest.h>

#include <QDateTime>

#include "DavTestServer.h"
#include "SyncDevice.h"
#include "sync/NoteEvent.h"

namespace {

// Syncs SyncDevice objects, each standing for one computer, with a real server and checks notes on
// both sides. Devices share nothing but the account, so an edit made with Set travels only when
// its device syncs and then the other one does; the order of the Sync calls decides who meets a
// conflict. Changes by other programs are sent to the server directly, without a device. The
// fixture gives each test its own server and calendar, once per server kind. The texts here hold
// what is easily damaged on the way: escapes, leading spaces, empty lines and characters outside
// the basic plane.
const QString kTricky[] = {
    QStringLiteral("会議\\n  場所: 3階 \\\\ C:\\temp"),
    QStringLiteral("  字下げで始まる"),
    QStringLiteral("🎂 誕生日 𠮷 ＼ ¥ 한국어"),
    QStringLiteral("末尾に改行\\n"),
    QStringLiteral("\\n空行で始まる"),
    QStringLiteral("a,b;c:d=\"e\""),
};

class ServerTest : public ::testing::TestWithParam<ServerKind> {
protected:
    // Names the calendar after the test, with each character other than a-z and 0-9 turned into a
    // hyphen: FindsTheCalendarsOfTheAccount/Radicale becomes
    // findsthecalendarsoftheaccount-radicale. If the server does not start, the fatal failure here
    // keeps the test body from running.
    void SetUp() override
    {
        server = std::make_unique<DavTestServer>(GetParam());
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QString calendar = QString::fromStdString(name).toLower();
        calendar.replace(QRegularExpression(QStringLiteral("[^a-z0-9]")), QStringLiteral("-"));
        account = server->Account(server->NewCalendar(calendar));
    }

    std::unique_ptr<DavTestServer> server;
    DavAccount account;
};

// Builds a key in March 2024 with the kind in front: Key(5) is 0020240305 and Key(5, 1) is
// 0120240305.
QString Key(int day, int kind = 0)
{
    return QStringLiteral("%1").arg(kind, 2, 10, QLatin1Char('0')) + QStringLiteral("202403")
        + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

TEST_P(ServerTest, FirstUploadComesBackByteForByteAndASecondSyncDoesLittle)
{
    SyncDevice a;
    for (int i = 0; i < int(std::size(kTricky)); ++i)
        a.Set(Key(i + 1), kTricky[i]);
    // Written out because Key() makes only dates in March 2024; this one has the year 0000 and
    // February 29.
    a.Set(QStringLiteral("0200000229"), QStringLiteral("閏日の記念日"));
    // Shares its date with the fifth tricky text and differs only in the first two digits, so the
    // two must stay separate notes.
    a.Set(QStringLiteral("0120240305"), QStringLiteral("予定2"));

    SyncOutcome first = a.Sync(account);
    ASSERT_EQ(first.status, SyncStatus::Done) << first.message.toStdString();
    // Six tricky texts and the two notes above make eight uploads.
    EXPECT_EQ(first.uploaded, int(std::size(kTricky)) + 2);
    EXPECT_TRUE(first.changes.isEmpty());

    // Another device reads them exactly as they were typed.
    EXPECT_EQ(ServerNotes(account), a.Notes());
    // One event per note, under the export's UID.
    QStringList uids;
    for (const QString &key : a.Notes().keys())
        uids.append(key + QStringLiteral("@kalvoran"));
    uids.sort();
    EXPECT_EQ(ServerUids(account), uids);

    const SyncOutcome second = a.Sync(account);
    ASSERT_EQ(second.status, SyncStatus::Done) << second.message.toStdString();
    EXPECT_EQ(second.uploaded, 0);
    EXPECT_TRUE(second.changes.isEmpty());
    // Nothing to do: the sync-collection report (and the password's one
    // challenge where there is one).
    EXPECT_LE(a.lastRequests, 2);
}

TEST_P(ServerTest, EditsReachTheOtherDeviceBothWays)
{
    SyncDevice a, b;
    a.Set(Key(1), QStringLiteral("A の予定"));
    ASSERT_EQ(a.Sync(account).status, SyncStatus::Done);
    ASSERT_EQ(b.Sync(account).status, SyncStatus::Done);
    EXPECT_EQ(b.Note(Key(1)), QStringLiteral("A の予定"));

    b.Set(Key(1), QStringLiteral("B が直した"));
    b.Set(Key(2), QStringLiteral("B の新しい予定"));
    SyncOutcome fromB = b.Sync(account);
    // One edited note and one new one; the same two are what the other device downloads next.
    EXPECT_EQ(fromB.uploaded, 2);
    SyncOutcome toA = a.Sync(account);
    ASSERT_EQ(toA.status, SyncStatus::Done) << toA.message.toStdString();
    EXPECT_EQ(toA.downloaded, 2);
    EXPECT_EQ(a.Notes(), b.Notes());

    // A note emptied here deletes its event; the other device loses it too.
    a.Set(Key(2), QString());
    EXPECT_EQ(a.Sync(account).deletedThere, 1);
    EXPECT_EQ(b.Sync(account).deletedHere, 1);
    EXPECT_EQ(b.Note(Key(2)), QString());
    EXPECT_EQ(ServerNotes(account), a.Notes());
}

TEST_P(ServerTest, BothSidedEditKeepsBothVersionsAndConverges)
{
    SyncDevice a, b;
    a.Set(Key(1), QStringLiteral("元の文"));
    // Both devices must hold the same text before they edit, so that each later sees its own
    // change and the other's against a common start.
    a.Sync(account);
    b.Sync(account);
    a.Set(Key(1), QStringLiteral("A の版"));
    b.Set(Key(1), QStringLiteral("B の版"));
    // A uploads first and meets no conflict; B, syncing second, finds both sides changed and does
    // the merge.
    ASSERT_EQ(a.Sync(account).uploaded, 1);
    const SyncOutcome atB = b.Sync(account);
    ASSERT_EQ(atB.status, SyncStatus::Done) << atB.message.toStdString();
    EXPECT_EQ(atB.mergedKeys, QStringList{Key(1)});
    // The merging device puts its own text first, then the mark, then the text from the server.
    const QString both = QStringLiteral("B の版\\n") + kOtherVersionMark + QStringLiteral("\\nA の版");
    EXPECT_EQ(b.Note(Key(1)), both);
    a.Sync(account);
    EXPECT_EQ(a.Note(Key(1)), both);
    EXPECT_EQ(ServerNotes(account).value(Key(1)), both);
    // Settled: nothing more moves.
    EXPECT_TRUE(a.Sync(account).changes.isEmpty());
    // Without this check the two devices could go on merging each other's result at each sync.
    EXPECT_EQ(b.Sync(account).uploaded, 0);
}

TEST_P(ServerTest, DeletionOnTheServerRemovesOnlyUnchangedNotes)
{
    SyncDevice a;
    a.Set(Key(1), QStringLiteral("消される"));
    a.Set(Key(2), QStringLiteral("ここで直す"));
    // Fills up to 25 notes, so that two deletions are 8 percent and stay below the share at which
    // the sync stops to ask.
    for (int day = 3; day <= 25; ++day)
        a.Set(Key(day), QStringLiteral("その他 %1").arg(day));
    ASSERT_EQ(a.Sync(account).status, SyncStatus::Done);
    for (int day : {1, 2})
        ASSERT_TRUE(SendTo(account, "DELETE", account.url.resolved(QUrl(ServerHrefOf(account, Key(day))))).ok());
    // Edited after the last sync and before the next one, so the deletion on the server meets a
    // newer text here and the note goes back up.
    a.Set(Key(2), QStringLiteral("ここで直した"));

    const SyncOutcome outcome = a.Sync(account);
    ASSERT_EQ(outcome.status, SyncStatus::Done) << outcome.message.toStdString();
    EXPECT_EQ(a.Note(Key(1)), QString());
    EXPECT_EQ(a.Note(Key(2)), QStringLiteral("ここで直した"));
    EXPECT_EQ(outcome.restoredKeys, QStringList{Key(2)});
    EXPECT_EQ(ServerNotes(account).value(Key(2)), QStringLiteral("ここで直した"));
}

TEST_P(ServerTest, NoteDeletedHereComesBackWhenTheServerChangedIt)
{
    SyncDevice a;
    a.Set(Key(1), QStringLiteral("元"));
    // With 20 notes, the one deleted below is 5 percent, too few to bring up the mass-deletion
    // question.
    for (int day = 2; day <= 20; ++day)
        a.Set(Key(day), QStringLiteral("他 %1").arg(day));
    a.Sync(account);
    // The phone's edit comes after the last sync, so this device deletes a version that is no
    // longer the one on the server. The edit wins and nothing is deleted there.
    ASSERT_TRUE(PutNoteAsPhone(account, Key(1), QStringLiteral("電話で直した")).ok());
    a.Set(Key(1), QString());
    const SyncOutcome outcome = a.Sync(account);
    EXPECT_EQ(a.Note(Key(1)), QStringLiteral("電話で直した"));
    EXPECT_EQ(outcome.restoredKeys, QStringList{Key(1)});
    EXPECT_EQ(outcome.deletedThere, 0);
}

TEST_P(ServerTest, MassDeletionStopsAndAsksFirst)
{
    SyncDevice a;
    for (int day = 1; day <= 20; ++day)
        a.Set(Key(day), QStringLiteral("予定 %1").arg(day));
    a.Sync(account);
    // Three of twenty deleted elsewhere: more than a tenth.
    for (int day = 1; day <= 3; ++day)
        SendTo(account, "DELETE", account.url.resolved(QUrl(ServerHrefOf(account, Key(day)))));
    // Kept to show that asking leaves the data as it was; nothing is removed before the answer.
    const QStringList before = a.dataList;
    const SyncOutcome asked = a.Sync(account);
    EXPECT_EQ(asked.status, SyncStatus::AskDelete);
    EXPECT_EQ(asked.deletions.local, 3);
    EXPECT_EQ(asked.deletions.localTotal, 20);
    EXPECT_EQ(a.dataList, before);

    // Declined: the notes go back to the server instead.
    SyncDevice keep = a;
    const SyncOutcome undone = keep.Sync(account, DeletePolicy::Undo);
    ASSERT_EQ(undone.status, SyncStatus::Done) << undone.message.toStdString();
    EXPECT_EQ(keep.Notes().size(), 20);
    EXPECT_EQ(ServerNotes(account).size(), 20);

    // Deleted three again; this time the user allows it.
    for (int day = 1; day <= 3; ++day)
        SendTo(account, "DELETE", account.url.resolved(QUrl(ServerHrefOf(account, Key(day)))));
    // The permission goes along with the call, so the sync applies the deletions without stopping:
    // 20 notes less 3 leaves 17.
    const SyncOutcome confirmed = keep.Sync(account, DeletePolicy::Apply, true);
    ASSERT_EQ(confirmed.status, SyncStatus::Done) << confirmed.message.toStdString();
    EXPECT_EQ(confirmed.deletedHere, 3);
    EXPECT_EQ(keep.Notes().size(), 17);
}

TEST_P(ServerTest, OtherProgramsEventsStayOutOfTheNotes)
{
    SyncDevice a;
    a.Set(Key(1), QStringLiteral("自分のメモ"));
    a.Sync(account);
    // A timed event with a UID that does not end in @kalvoran, as another calendar program might
    // store it.
    const QByteArray foreign = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\n"
                               "UID:team-meeting-1\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240305T010000Z\r\n"
                               "DTEND:20240305T020000Z\r\nSUMMARY:チーム会議\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    ASSERT_TRUE(SendTo(account, "PUT", account.url.resolved(QUrl(QStringLiteral("team.ics"))), foreign,
                       {{"Content-Type", "text/calendar"}}).ok());
    SyncOutcome outcome = a.Sync(account);
    ASSERT_EQ(outcome.status, SyncStatus::Done) << outcome.message.toStdString();
    // The foreign event is kept in the device's separate copy, so it appears neither among the
    // changes nor among the notes.
    EXPECT_TRUE(outcome.changes.isEmpty());
    EXPECT_EQ(a.Notes().size(), 1);
    ASSERT_EQ(a.others.objects.size(), 1);
    EXPECT_TRUE(a.others.objects.constBegin()->ics.contains("チーム会議"));

    // Changed and removed there, followed here.
    QByteArray moved = foreign;
    moved.replace("チーム会議", "チーム会議 (延期)");
    SendTo(account, "PUT", account.url.resolved(QUrl(QStringLiteral("team.ics"))), moved,
           {{"Content-Type", "text/calendar"}});
    a.Sync(account);
    EXPECT_TRUE(a.others.objects.constBegin()->ics.contains("延期"));
    SendTo(account, "DELETE", account.url.resolved(QUrl(QStringLiteral("team.ics"))));
    a.Sync(account);
    EXPECT_TRUE(a.others.objects.isEmpty());
    // The device's own event is still there after the foreign one has come, changed and gone.
    EXPECT_EQ(ServerUids(account), QStringList{Key(1) + QStringLiteral("@kalvoran")});
}

TEST_P(ServerTest, FindsTheCalendarsOfTheAccount)
{
    server->NewCalendar(QStringLiteral("work"), QStringLiteral("仕事"));
    // This account points at the server's base address and not at a calendar, so the calendars
    // really have to be found.
    DavAccount root = server->Account(server->Base());
    DavClient client(root);
    const DiscoveryOutcome found = DiscoverCalendars(client, server->Base());
    ASSERT_EQ(found.status, SyncStatus::Done) << found.message.toStdString();
    QStringList names;
    for (const CalendarChoice &choice : found.calendars)
        names.append(choice.name);
    EXPECT_TRUE(names.contains(QStringLiteral("仕事"))) << names.join(QLatin1Char(',')).toStdString();
    bool foundOurs = false;
    for (const CalendarChoice &choice : found.calendars)
        foundOurs = foundOurs || choice.url == account.url;
    EXPECT_TRUE(foundOurs);
}

// The suffix makes readable test names. GoogleTest needs it to be unique and free of characters
// other than letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Servers, ServerTest, ::testing::Values(ServerKind::Radicale, ServerKind::Xandikos),
                         [](const ::testing::TestParamInfo<ServerKind> &info) {
                             return std::string(ServerName(info.param));
                         });

} // namespace
