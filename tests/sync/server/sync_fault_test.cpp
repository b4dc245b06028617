// A server that answers badly, through the fault-injecting proxy in front of
// Radicale: every fault gives a clear message or a retry, and no note is
// lost or doubled.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>

#include "DavTestServer.h"
#include "SyncDevice.h"
#include "sync/NoteEvent.h"

namespace {

// Each test gets a fresh server, a proxy in front of it and a device already in step with two
// notes. Syncs go through viaProxy, where faults apply; checks and foreign writes use direct, so a
// fault still in force cannot disturb them.
class FaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<DavTestServer>(ServerKind::Radicale);
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
        direct = server->Account(server->NewCalendar(QStringLiteral("cal")));
        proxy = std::make_unique<FaultProxy>(server->Port());
        ASSERT_TRUE(proxy->Start(&error)) << error.toStdString();
        viaProxy = direct;
        viaProxy.url = proxy->Through(direct.url);
        // Shorter than the 4 seconds the slow and hanging faults are given, so those run into the
        // timeout.
        viaProxy.transferTimeoutMs = 2000;
        device.Set(QStringLiteral("0020240301"), QStringLiteral("一"));
        device.Set(QStringLiteral("0020240302"), QStringLiteral("二"));
        // This first sync gives the device a state that knows both events; later edits are then
        // changes to known events, not new ones.
        ASSERT_EQ(device.Sync(viaProxy).status, SyncStatus::Done);
    }

    // A sync that fails must leave notes and state as they were.
    void ExpectUntouched(const SyncDevice &before)
    {
        EXPECT_EQ(device.dataList, before.dataList);
        EXPECT_EQ(device.state, before.state);
    }

    // A count of 1 spends the fault on one request; -1 keeps it in force until Clear.
    QJsonObject Fault(const char *method, const char *mode, int count = 1)
    {
        QJsonObject fault;
        fault.insert(QStringLiteral("method"), QLatin1String(method));
        fault.insert(QStringLiteral("mode"), QLatin1String(mode));
        fault.insert(QStringLiteral("count"), count);
        return fault;
    }

    // Declared before the proxy and so destroyed after it: the proxy stops while its upstream
    // still runs.
    std::unique_ptr<DavTestServer> server;
    std::unique_ptr<FaultProxy> proxy;
    DavAccount direct, viaProxy;
    SyncDevice device;
};

TEST_F(FaultTest, AnEventChangedMeanwhileIsFetchedAndBothVersionsKept)
{
    device.Set(QStringLiteral("0020240301"), QStringLiteral("ここで直した"));
    // Just before our PUT another program writes the event: our If-Match
    // no longer holds (a real 412 from the server).
    QJsonObject race = Fault("PUT", "race");
    race.insert(QStringLiteral("body"),
                QString::fromUtf8(NoteObject(QStringLiteral("0020240301"), QStringLiteral("電話で直した"),
                                             QDateTime::currentDateTimeUtc())));
    proxy->AddFault(race);
    const SyncOutcome outcome = device.Sync(viaProxy);
    ASSERT_EQ(outcome.status, SyncStatus::Done) << outcome.message.toStdString();
    // The device's text goes first and the server's second; the expected string depends on that
    // order.
    const QString both = MergedText(QStringLiteral("ここで直した"), QStringLiteral("電話で直した"));
    EXPECT_EQ(device.Note(QStringLiteral("0020240301")), both);
    EXPECT_EQ(outcome.mergedKeys, QStringList{QStringLiteral("0020240301")});
    EXPECT_EQ(ServerNotes(direct).value(QStringLiteral("0020240301")), both);
    // Still the two events from SetUp: the merged text went into the existing event, not into a
    // second one beside it.
    EXPECT_EQ(ServerUids(direct).size(), 2);
}

TEST_F(FaultTest, AnswersThatFailEveryTimeStopTheSyncWithAMessageAndChangeNothing)
{
    struct Row {
        const char *name;
        QJsonObject fault;
        SyncStatus status;
        const char16_t *message;
    };
    // No method is named here, unlike in Fault(), so the row is not tied to one kind of request.
    auto status = [](int code) {
        QJsonObject fault;
        fault.insert(QStringLiteral("mode"), QStringLiteral("status"));
        fault.insert(QStringLiteral("status"), code);
        fault.insert(QStringLiteral("count"), -1);
        return fault;
    };
    auto mode = [](const char *name, int count = -1) {
        QJsonObject fault;
        fault.insert(QStringLiteral("mode"), QLatin1String(name));
        fault.insert(QStringLiteral("count"), count);
        fault.insert(QStringLiteral("seconds"), 4);
        return fault;
    };
    // With no length announced, the size can only be noticed while the body is being read.
    QJsonObject unlengthed = mode("huge");
    unlengthed.insert(QStringLiteral("length"), false);
    // Offline is for trouble that may pass by itself, NeedsAttention for what the user has to look
    // into. The split does not simply follow the hundreds: 423 counts as passing although it is a
    // 4xx, while 403, 404, 405 and 418 do not. An unknown 599 is treated like the other 5xx
    // answers.
    const Row rows[] = {
        {"server error", status(500), SyncStatus::Offline, u"(500)"},
        {"unavailable", status(503), SyncStatus::Offline, u"(503)"},
        {"locked", status(423), SyncStatus::Offline, u"ロック"},
        {"forbidden", status(403), SyncStatus::NeedsAttention, u"(403)"},
        {"not found", status(404), SyncStatus::NeedsAttention, u"(404)"},
        {"not allowed", status(405), SyncStatus::NeedsAttention, u"(405)"},
        {"unknown status", status(599), SyncStatus::Offline, u"(599)"},
        {"teapot", status(418), SyncStatus::NeedsAttention, u"(418)"},
        {"slow answer", mode("slow"), SyncStatus::Offline, u"時間内に応答しません"},
        {"no answer", mode("hang"), SyncStatus::Offline, u"時間内に応答しません"},
        {"cut mid-answer", mode("cut"), SyncStatus::Offline, u"途中で切れました"},
        {"malformed XML", mode("malformed"), SyncStatus::NeedsAttention, u"応答を読めません"},
        {"multistatus over 64 MiB", mode("huge"), SyncStatus::NeedsAttention, u"大きすぎる"},
        {"64 MiB without a length", unlengthed, SyncStatus::NeedsAttention, u"大きすぎる"},
    };
    // A note waiting for upload, so that every row also shows that a failed sync keeps unsent
    // work.
    device.Set(QStringLiteral("0020240303"), QStringLiteral("待っている"));
    for (const Row &row : rows) {
        // The faults have count -1, so the previous row's would otherwise still be in force.
        proxy->Clear();
        proxy->AddFault(row.fault);
        // Copied anew for each row, so a difference is blamed on the row that caused it.
        const SyncDevice before = device;
        const SyncOutcome outcome = device.Sync(viaProxy);
        EXPECT_EQ(outcome.status, row.status) << row.name << ": " << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf16(row.message)))
            << row.name << ": " << outcome.message.toStdString();
        ExpectUntouched(before);
    }
    // The same device, after all those failures, must still be able to send the waiting note.
    proxy->Clear();
    const SyncOutcome recovered = device.Sync(viaProxy);
    ASSERT_EQ(recovered.status, SyncStatus::Done) << recovered.message.toStdString();
    EXPECT_EQ(ServerNotes(direct), device.Notes());
}

TEST_F(FaultTest, AFailureThatPassesIsTriedAgainWithinTheSync)
{
    device.Set(QStringLiteral("0020240303"), QStringLiteral("三"));
    // Two single faults for PUT, while only one note waits: its upload has to survive both a cut
    // connection and a 503 before it gets through.
    for (const char *mode : {"cut", "status"}) {
        QJsonObject fault = Fault("PUT", mode, 1);
        fault.insert(QStringLiteral("status"), 503);
        proxy->AddFault(fault);
    }
    proxy->AddFault(Fault("REPORT", "cut", 1));
    const SyncOutcome outcome = device.Sync(viaProxy);
    ASSERT_EQ(outcome.status, SyncStatus::Done) << outcome.message.toStdString();
    EXPECT_EQ(ServerNotes(direct), device.Notes());
    // Two notes from SetUp plus the new one; a repeated PUT that made a second event would give 4.
    EXPECT_EQ(ServerUids(direct).size(), 3);
}

TEST_F(FaultTest, AWriteThatFailsForGoodIsTriedAgainNextTime)
{
    device.Set(QStringLiteral("0020240301"), QStringLiteral("直した"));
    // Only PUT fails, so reading the calendar works and the sync gets as far as writing.
    QJsonObject fault = Fault("PUT", "status", -1);
    fault.insert(QStringLiteral("status"), 500);
    proxy->AddFault(fault);
    const SyncOutcome failed = device.Sync(viaProxy);
    EXPECT_EQ(failed.status, SyncStatus::Offline);
    EXPECT_TRUE(failed.message.contains(QStringLiteral("書き込めません"))) << failed.message.toStdString();
    EXPECT_EQ(device.Note(QStringLiteral("0020240301")), QStringLiteral("直した"));
    proxy->Clear();
    // Exactly one upload shows that the failed write was not recorded as done; had it been, the
    // device would see nothing left to send.
    ASSERT_EQ(device.Sync(viaProxy).uploaded, 1);
    EXPECT_EQ(ServerNotes(direct).value(QStringLiteral("0020240301")), QStringLiteral("直した"));
}

TEST_F(FaultTest, AnEventCutShortIsNeverTakenForADeletion)
{
    // Written past the proxy, so the device's state holds an outdated version of this event and
    // the next sync has to fetch it.
    ASSERT_TRUE(PutNoteAsPhone(direct, QStringLiteral("0020240301"), QStringLiteral("電話で直した")).ok());
    // The listing comes through; the calendar-multiget is refused, so each
    // event is fetched on its own, and each of those answers is cut short
    // without a length to tell.
    QJsonObject noMultiget = Fault("REPORT", "status", -1);
    noMultiget.insert(QStringLiteral("status"), 501);
    // Lets the first REPORT, the listing, pass and refuses those after it.
    noMultiget.insert(QStringLiteral("skip"), 1);
    proxy->AddFault(noMultiget);
    proxy->AddFault(Fault("GET", "truncate", -1));
    const SyncOutcome cut = device.Sync(viaProxy);
    EXPECT_EQ(cut.status, SyncStatus::Offline);
    EXPECT_TRUE(cut.message.contains(QStringLiteral("読めない予定"))) << cut.message.toStdString();
    // The old text stays: an unreadable event counts neither as a new version nor as a missing
    // one.
    EXPECT_EQ(device.Note(QStringLiteral("0020240301")), QStringLiteral("一"));
    EXPECT_EQ(cut.deletedHere, 0);

    proxy->Clear();
    // This finds the phone's text only because the cut sync did not note the event's new version
    // as already fetched.
    const SyncOutcome whole = device.Sync(viaProxy);
    ASSERT_EQ(whole.status, SyncStatus::Done) << whole.message.toStdString();
    EXPECT_EQ(device.Note(QStringLiteral("0020240301")), QStringLiteral("電話で直した"));
}

TEST_F(FaultTest, AnEventOverOneMebibyteIsRefusedAndTheRestStillSyncs)
{
    QByteArray big = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:big-1\r\n"
                     "DTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240310\r\nSUMMARY:big\r\nDESCRIPTION:";
    // Integer division gives 1126400 / 74 = 15221 rounds. Each adds 73 x's and a fold (CRLF and a
    // space), 76 bytes, so the file has about 1156800 bytes and the unfolded text 1111133, both
    // above the 1048576 of 1 MiB. A continuation line is 74 octets long, within iCalendar's 75.
    for (int i = 0; i < 1100 * 1024 / 74; ++i)
        big += QByteArray(73, 'x') + "\r\n ";
    // The loop ends on a fold's space, so one more x completes that last line before the event is
    // closed.
    big += "x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const HttpResponse put = SendTo(direct, "PUT", direct.url.resolved(QUrl(QStringLiteral("big.ics"))), big,
                                    {{"Content-Type", "text/calendar"}});
    ASSERT_TRUE(put.ok()) << put.status << " " << int(put.failure) << " " << put.body.toStdString();
    ASSERT_TRUE(PutNoteAsPhone(direct, QStringLiteral("0020240302"), QStringLiteral("電話から")).ok());
    device.Set(QStringLiteral("0020240304"), QStringLiteral("四"));
    const SyncOutcome outcome = device.Sync(viaProxy);
    // The status reports the oversized event, yet the checks below want the phone's change
    // downloaded and the new note uploaded in the same sync.
    EXPECT_EQ(outcome.status, SyncStatus::NeedsAttention);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("1 MiB"))) << outcome.message.toStdString();
    EXPECT_EQ(device.Note(QStringLiteral("0020240302")), QStringLiteral("電話から"));
    EXPECT_EQ(ServerNotes(direct).value(QStringLiteral("0020240304")), QStringLiteral("四"));
    // The big event is no note and would belong in this copy; being refused, it must not turn up
    // there.
    EXPECT_TRUE(device.others.objects.isEmpty());
}

TEST_F(FaultTest, AWrongPasswordIsSaidOnceAndNeverShown)
{
    DavAccount wrong = viaProxy;
    wrong.password = QStringLiteral("not-the-Secret-42");
    // Drops the requests of SetUp's successful sync from the count checked at the end.
    proxy->ResetStats();
    const SyncDevice before = device;
    const SyncOutcome outcome = device.Sync(wrong);
    EXPECT_EQ(outcome.status, SyncStatus::NeedsAttention);
    EXPECT_EQ(outcome.message, QStringLiteral("ユーザー名かパスワードが違います"));
    EXPECT_FALSE(outcome.message.contains(wrong.password));
    ExpectUntouched(before);
    // Tried once with the password, not again and again.
    EXPECT_LE(proxy->Stats().value(QStringLiteral("REPORT")).toInt(), 2);
}

TEST_F(FaultTest, CredentialsNeverFollowARedirectToAnotherHost)
{
    // Leads to the same Radicale, so the redirect's target is a working calendar and only the
    // missing credentials can stop the sync there.
    FaultProxy other(server->Port());
    QString error;
    ASSERT_TRUE(other.Start(&error)) << error.toStdString();
    // "localhost" is another host than "127.0.0.1", though the same machine.
    QJsonObject redirect = Fault("REPORT", "redirect", -1);
    redirect.insert(QStringLiteral("location"),
                    QStringLiteral("http://localhost:%1%2").arg(other.Port()).arg(direct.url.path()));
    proxy->AddFault(redirect);
    const SyncOutcome outcome = device.Sync(viaProxy);
    EXPECT_NE(outcome.status, SyncStatus::Done);
    EXPECT_EQ(other.Stats().value(QStringLiteral("auth")).toInt(), 0);
    // Shows that the redirect was in fact followed; without this, the zero above would also hold
    // if no request had arrived.
    EXPECT_GE(other.Stats().value(QStringLiteral("REPORT")).toInt(), 1);

    // A redirect within the same server keeps them.
    proxy->Clear();
    // Count 1, because the target is the very same address: the second request gets through, while
    // a lasting fault would redirect in circles.
    QJsonObject same = Fault("REPORT", "redirect", 1);
    same.insert(QStringLiteral("location"), viaProxy.url.toString());
    proxy->AddFault(same);
    device.Set(QStringLiteral("0020240305"), QStringLiteral("五"));
    const SyncOutcome followed = device.Sync(viaProxy);
    EXPECT_EQ(followed.status, SyncStatus::Done) << followed.message.toStdString();
}

// Adds certificates to the fixture. SetUp still runs over plain HTTP, so the device is already in
// step before a test brings up its own HTTPS proxy.
class TlsFaultTest : public FaultTest {
protected:
    // A self-signed certificate made for the test.
    static bool MakeCertificate(const QString &folder, const QString &name)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-keyout"), folder + QLatin1Char('/') + name + QStringLiteral(".key"),
                       QStringLiteral("-out"), folder + QLatin1Char('/') + name + QStringLiteral(".pem")});
        // False as well when openssl cannot be started or takes over a minute; the tests assert on
        // it before using the files.
        return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    }
    static QString Sha256(const QString &pem)
    {
        // Lowercase hex without separators, the form the outcome's fingerprint is compared in. The
        // file must hold a certificate, since first() needs a non-empty list.
        return QString::fromLatin1(QSslCertificate::fromPath(pem).first().digest(QCryptographicHash::Sha256).toHex());
    }
    QTemporaryDir certificates;
};

TEST_F(TlsFaultTest, AnUntrustedCertificateIsRefusedUntilItsFingerprintIsPinned)
{
    const QString folder = certificates.path();
    ASSERT_TRUE(MakeCertificate(folder, QStringLiteral("a")) && MakeCertificate(folder, QStringLiteral("b")));
    FaultProxy tls(server->Port(), folder + QStringLiteral("/a.pem"), folder + QStringLiteral("/a.key"));
    QString error;
    ASSERT_TRUE(tls.Start(&error)) << error.toStdString();
    DavAccount account = direct;
    account.url = tls.Through(direct.url);

    const SyncDevice before = device;
    SyncOutcome refused = device.Sync(account);
    EXPECT_EQ(refused.status, SyncStatus::NeedsAttention);
    // The refusal carries the fingerprint and the host it belongs to, which is all that is needed
    // to pin the certificate below.
    EXPECT_EQ(refused.certificateSha256, Sha256(folder + QStringLiteral("/a.pem")));
    EXPECT_EQ(refused.certificateHost, HostKey(account.url));
    EXPECT_TRUE(refused.message.contains(FingerprintText(refused.certificateSha256)));
    ExpectUntouched(before);
    // The refusal has to come before the password is sent, not after.
    EXPECT_EQ(tls.Stats().value(QStringLiteral("auth")).toInt(), 0);

    // Pinned: accepted. Another certificate under that pin: refused.
    account.pins.insert(HostKey(account.url), refused.certificateSha256);
    device.Set(QStringLiteral("0020240306"), QStringLiteral("六"));
    EXPECT_EQ(device.Sync(account).status, SyncStatus::Done);
    EXPECT_EQ(ServerNotes(direct).value(QStringLiteral("0020240306")), QStringLiteral("六"));

    FaultProxy impostor(server->Port(), folder + QStringLiteral("/b.pem"), folder + QStringLiteral("/b.key"));
    ASSERT_TRUE(impostor.Start(&error)) << error.toStdString();
    DavAccount moved = account;
    moved.url = impostor.Through(direct.url);
    // The second proxy has a port of its own, so the first certificate's fingerprint is pinned for
    // its address too. The pin then exists and does not match, which differs from having no pin.
    moved.pins.insert(HostKey(moved.url), refused.certificateSha256);
    const SyncOutcome other = device.Sync(moved);
    EXPECT_EQ(other.status, SyncStatus::NeedsAttention);
    // The fingerprint reported is that of the certificate presented, not the pinned one.
    EXPECT_EQ(other.certificateSha256, Sha256(folder + QStringLiteral("/b.pem")));
    EXPECT_EQ(impostor.Stats().value(QStringLiteral("auth")).toInt(), 0);
}

TEST_F(TlsFaultTest, ARedirectFromHttpsToHttpIsNotFollowed)
{
    const QString folder = certificates.path();
    ASSERT_TRUE(MakeCertificate(folder, QStringLiteral("a")));
    FaultProxy tls(server->Port(), folder + QStringLiteral("/a.pem"), folder + QStringLiteral("/a.key"));
    QString error;
    ASSERT_TRUE(tls.Start(&error)) << error.toStdString();
    DavAccount account = direct;
    account.url = tls.Through(direct.url);
    // Pinned from the start, so the certificate is accepted and the redirect is the only thing
    // left to refuse.
    account.pins.insert(HostKey(account.url), Sha256(folder + QStringLiteral("/a.pem")));
    QJsonObject redirect = Fault("REPORT", "redirect", -1);
    // The fixture's plain HTTP proxy, which would answer properly if asked.
    redirect.insert(QStringLiteral("location"), viaProxy.url.toString());
    tls.AddFault(redirect);
    proxy->ResetStats();
    const SyncOutcome outcome = device.Sync(account);
    EXPECT_EQ(outcome.status, SyncStatus::NeedsAttention);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("転送"))) << outcome.message.toStdString();
    // No request reached the target, not even one without credentials; this is stricter than the
    // HTTP redirect to another host, which is followed.
    EXPECT_EQ(proxy->Stats().value(QStringLiteral("REPORT")).toInt(), 0);
}

} // namespace
