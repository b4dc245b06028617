// Other calendars of the account and .ics subscriptions, copied read-only;
// and the sync thread, which never makes its caller wait.
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include "DavTestServer.h"
#include "SyncDevice.h"

namespace {

// Refreshes read-only copies of calendars and subscriptions against local servers, directly and
// through SyncRunner. A refresh hands back a calendar only if something changed; the caller stores
// it and passes it to the next refresh, which is compared with it. An empty result therefore means
// "keep what you have", not "no events". With SyncRunner a SyncJob goes in and a SyncJobResult
// comes out, either at once from RunJob or through a callback from Start. The callback needs the
// caller's event loop to run. The last test covers the check on which process owns a port.
const QByteArray kEvent = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\n"
                          "UID:w-1\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240305\r\n"
                          "SUMMARY:出張\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

TEST(RemoteCalendarTest, AnotherCalendarIsCopiedAndFollowedWithFewRequests)
{
    // The scoped trace names the server in a failure message. An ASSERT that fails leaves the
    // whole test, so the second server is then not tried.
    for (ServerKind kind : {ServerKind::Radicale, ServerKind::Xandikos}) {
        SCOPED_TRACE(ServerName(kind));
        DavTestServer server(kind);
        QString error;
        ASSERT_TRUE(server.Start(&error)) << error.toStdString();
        const QUrl work = server.NewCalendar(QStringLiteral("work"));
        const DavAccount account = server.Account(work);
        ASSERT_TRUE(SendTo(account, "PUT", work.resolved(QUrl(QStringLiteral("w1.ics"))), kEvent,
                           {{"Content-Type", "text/calendar"}}).ok());
        // Only the address is set, so the first refresh has nothing to compare with and must bring
        // the whole calendar.
        RemoteCalendar copy;
        copy.url = work.toString();

        DavClient client(account);
        RemoteOutcome first = RefreshRemoteCalendar(client, copy);
        ASSERT_EQ(first.status, SyncStatus::Done) << first.message.toStdString();
        ASSERT_TRUE(first.calendar);
        copy = *first.calendar;
        ASSERT_EQ(copy.objects.size(), 1);
        EXPECT_TRUE(copy.objects.constBegin()->ics.contains("出張"));

        // A new client, so that the request count covers this one refresh and not the first.
        DavClient quiet(account);
        const RemoteOutcome unchanged = RefreshRemoteCalendar(quiet, copy);
        EXPECT_EQ(unchanged.status, SyncStatus::Done);
        EXPECT_FALSE(unchanged.calendar);
        EXPECT_LE(quiet.RequestCount(), 2);

        // The UID stays w-1 and the address stays w1.ics, so this is a change to the known event
        // and not a second one.
        QByteArray moved = kEvent;
        moved.replace("出張", "出張 (中止)");
        SendTo(account, "PUT", work.resolved(QUrl(QStringLiteral("w1.ics"))), moved, {{"Content-Type", "text/calendar"}});
        const RemoteOutcome changed = RefreshRemoteCalendar(client, copy);
        ASSERT_TRUE(changed.calendar);
        copy = *changed.calendar;
        EXPECT_TRUE(copy.objects.constBegin()->ics.contains("中止"));

        SendTo(account, "DELETE", work.resolved(QUrl(QStringLiteral("w1.ics"))));
        // A calendar that became empty still counts as changed: the outcome holds a calendar with
        // no objects, unlike the unchanged case above, which holds none.
        const RemoteOutcome removed = RefreshRemoteCalendar(client, copy);
        ASSERT_TRUE(removed.calendar);
        EXPECT_TRUE(removed.calendar->objects.isEmpty());
    }
}

// A calendar renamed on the server: the copy kept keeps the name it had, and
// the first sync of a run asks again, so the window learns the new name.
TEST(RemoteCalendarTest, ARenamingOnTheServerReachesTheNextRun)
{
    // Held by pointer so that the server can be stopped before the test ends, while the job and
    // its cache folder live on.
    auto server = std::make_unique<DavTestServer>(ServerKind::Radicale);
    QString error;
    ASSERT_TRUE(server->Start(&error)) << error.toStdString();
    const QUrl notes = server->NewCalendar(QStringLiteral("notes"));
    const QUrl work = server->NewCalendar(QStringLiteral("work"), QStringLiteral("仕事"));
    QTemporaryDir cache;
    SyncJob job;
    job.account = server->Account(notes);
    // All fields but the address are empty, so a name that is shown can come only from the server
    // or from the cache folder.
    job.calendars = {RemoteCalendar{work.toString(), {}, {}, {}, {}, {}, {}}};
    job.cacheFolder = cache.path();
    // Runs the job on this thread and returns the name shown for the work calendar. Each call
    // works on a copy of the same job, so whatever one run remembers for the next has to pass
    // through the cache folder. The fallback text makes a missing calendar look different from one
    // with an empty name.
    const auto workName = [&job, &work](bool askNames) {
        SyncJob run = job;
        run.askNames = askNames;
        const SyncJobResult result = SyncRunner::RunJob(run);
        for (const SyncedCalendar &shown : result.shown)
            if (shown.copy.url == work.toString())
                return shown.copy.name;
        return QStringLiteral("(not shown)");
    };
    EXPECT_EQ(workName(true), QStringLiteral("仕事"));
    const HttpResponse renamed = SendTo(
        job.account, "PROPPATCH", work,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propertyupdate xmlns:d=\"DAV:\"><d:set><d:prop>"
        "<d:displayname>会社</d:displayname></d:prop></d:set></d:propertyupdate>",
        {{"Content-Type", "application/xml"}});
    // 207 is WebDAV's Multi-Status and does not by itself say that the property was accepted; the
    // new name read below shows that.
    ASSERT_EQ(renamed.status, 207);
    // The order matters: without asking, the old name stays; asking brings the new one; the run
    // after that, again without asking, shows that the new name was stored.
    EXPECT_EQ(workName(false), QStringLiteral("仕事"));
    EXPECT_EQ(workName(true), QStringLiteral("会社"));
    EXPECT_EQ(workName(false), QStringLiteral("会社"));
    // A run that starts without the server: the name kept is shown.
    server.reset();
    EXPECT_EQ(workName(true), QStringLiteral("会社"));
}

TEST(SubscriptionTest, APublishedFileIsFetchedAgainOnlyWhenItChanged)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("holidays.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kEvent);
    file.close();
    // The web server must be told a port number, so the system picks a free one through port 0.
    // The probe closes before python starts, because both cannot listen on the same port.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess web;
    web.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port), QStringLiteral("--bind"),
               QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), folder.path()});
    ASSERT_TRUE(web.waitForStarted());
    QDeadlineTimer deadline(20000);
    RemoteCalendar subscription;
    subscription.url = QStringLiteral("http://127.0.0.1:%1/holidays.ics").arg(port);
    RemoteOutcome first;
    // A started process does not yet accept connections, so the refresh is repeated for up to 20
    // seconds. The last outcome is kept outside the loop for the failure message.
    do {
        DavClient client{DavAccount()};
        first = RefreshSubscription(client, subscription);
        if (first.status == SyncStatus::Done)
            break;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    ASSERT_EQ(first.status, SyncStatus::Done) << first.message.toStdString();
    ASSERT_TRUE(first.calendar);
    subscription = *first.calendar;
    ASSERT_EQ(subscription.objects.size(), 1);
    EXPECT_EQ(subscription.objects.constBegin()->ics, kEvent);

    DavClient again{DavAccount()};
    const RemoteOutcome unchanged = RefreshSubscription(again, subscription);
    EXPECT_EQ(unchanged.status, SyncStatus::Done);
    EXPECT_FALSE(unchanged.calendar);

    // As the window's job: the events parsed off its thread for the layer,
    // again only when changed or not yet held there (then from the copy kept).
    QTemporaryDir cache;
    SyncJob job;
    job.subscriptions = {RemoteCalendar{subscription.url, {}, {}, {}, {}, {}, {}}};
    job.cacheFolder = cache.path();
    // Three rounds over one cache folder. In the first the events are not held, so they are
    // delivered; in the second they are held and the file is unchanged, so no source comes; in the
    // third they are not held again, and the source must come although the file did not change.
    for (const bool held : {false, true, false}) {
        SCOPED_TRACE(held);
        job.sourcesHeld = held ? QStringList{subscription.url} : QStringList();
        const SyncJobResult result = SyncRunner::RunJob(job);
        ASSERT_EQ(result.shown.size(), 1);
        EXPECT_EQ(result.shown[0].copy.url, subscription.url);
        if (held) {
            EXPECT_FALSE(result.shown[0].source);
            continue;
        }
        ASSERT_TRUE(result.shown[0].source);
        // The day is the event's DTSTART, 20240305.
        EXPECT_EQ(result.shown[0].source->LinesOn({2024, 3, 5}), QStringList{QStringLiteral("出張")});
    }

    // Not a calendar at all: said, and the copy kept.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<html>moved</html>");
    file.close();
    RemoteCalendar stale = subscription;
    // Without the two tags the refresh has no earlier version to refer to, so the outcome rests on
    // the new content.
    stale.ctag.clear();
    stale.etag.clear();
    DavClient broken{DavAccount()};
    const RemoteOutcome refused = RefreshSubscription(broken, stale);
    // The download itself works here; it is the content that is refused. The empty calendar tells
    // the caller to keep its copy.
    EXPECT_EQ(refused.status, SyncStatus::NeedsAttention);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("iCalendar"))) << refused.message.toStdString();
    EXPECT_FALSE(refused.calendar);
    // The web server runs until it is stopped; waiting for its end keeps the QProcess from being
    // destroyed while the child still runs.
    web.kill();
    web.waitForFinished();
}

TEST(SyncRunnerTest, RunsOffTheCallersThreadAndCanBeCanceled)
{
    DavTestServer server(ServerKind::Radicale);
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    const DavAccount direct = server.Account(server.NewCalendar(QStringLiteral("cal")));
    FaultProxy proxy(server.Port());
    ASSERT_TRUE(proxy.Start(&error)) << error.toStdString();

    SyncRunner runner;
    SyncJob job;
    job.account = direct;
    job.dataList = {QStringLiteral("0020240305=a")};
    job.generation = 7;
    bool done = false;
    SyncJobResult result;
    QThread *calledOn = nullptr;
    // The callback writes to locals by reference, so they must outlive the run. It also records
    // its thread, to prove that the result arrives on the caller's.
    ASSERT_TRUE(runner.Start(job, [&](const SyncJobResult &r) {
        result = r;
        calledOn = QThread::currentThread();
        done = true;
    }));
    // No events have been processed since Start, so the result cannot have been delivered yet,
    // however fast the sync was. A second job is turned down meanwhile, not queued.
    EXPECT_TRUE(runner.Busy());
    EXPECT_FALSE(runner.Start(job, [](const SyncJobResult &) {}));
    QDeadlineTimer deadline(30000);
    // The result is delivered through this thread's event loop; merely sleeping here would wait in
    // vain.
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(done);
    EXPECT_EQ(calledOn, QThread::currentThread());
    EXPECT_EQ(result.generation, 7u);
    ASSERT_TRUE(result.notes);
    EXPECT_EQ(result.notes->uploaded, 1);
    EXPECT_FALSE(runner.Busy());

    // A server that does not answer: canceled, the caller hears of it soon.
    QJsonObject hang;
    hang.insert(QStringLiteral("mode"), QStringLiteral("hang"));
    // Far longer than the 5 seconds allowed below, so waiting out the server cannot make the test
    // pass; the cancel has to end the run.
    hang.insert(QStringLiteral("seconds"), 60);
    hang.insert(QStringLiteral("count"), -1);
    proxy.AddFault(hang);
    job.account.url = proxy.Through(direct.url);
    job.state = result.notes->state;
    done = false;
    ASSERT_TRUE(runner.Start(job, [&](const SyncJobResult &r) {
        result = r;
        done = true;
    }));
    // Gives the run time to reach the request that hangs, so that the cancel meets a sync already
    // waiting for an answer.
    QThread::msleep(300);
    runner.Cancel();
    deadline.setRemainingTime(5000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(done);
    EXPECT_EQ(result.notes->status, SyncStatus::Canceled);
    // A canceled run brings no note changes for the caller to apply.
    EXPECT_TRUE(result.notes->changes.isEmpty());
}

} // namespace

namespace {

// A test server counts as started only when its own process listens: the
// port picked for it may meanwhile be taken by another test's server.
TEST(TestServerHarnessTest, APortCountsOnlyForTheProcessListeningOnIt)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const quint16 port = listener.serverPort();
    EXPECT_TRUE(ListensOn(QCoreApplication::applicationPid(), port));
    // The sleeping process only provides a live process id that listens nowhere. The port is in
    // use at that moment, so a check that merely tried to connect would wrongly say yes.
    QProcess other;
    other.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    EXPECT_FALSE(ListensOn(other.processId(), port));
    other.kill();
    other.waitForFinished();
    listener.close();
    EXPECT_FALSE(ListensOn(QCoreApplication::applicationPid(), port));
}

} // namespace
