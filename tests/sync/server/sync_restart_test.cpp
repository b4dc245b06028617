// A sync killed between two PUTs (kill -9): the next one converges, and no
// note is lost or doubled.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include "DavTestServer.h"
#include "SyncDevice.h"
#include "data/ScheduleData.h"
#include "data/TextFile.h"
#include "sync/NoteEvent.h"

namespace {

// Runs the sync as a separate program, so that it can be killed for real, and holds back one PUT
// with a proxy to choose the moment. The data file and the server are all that the killed run
// leaves to the next one, which must match its notes with the events already uploaded. A third run
// then shows that nothing is left to do. The program goes through the proxy, while the checks talk
// to the server directly.
constexpr int kNotes = 30;

class RestartTest : public ::testing::TestWithParam<ServerKind> {};

// Uses 28 days a month so that each date exists: 0 gives 0020240101, 27 gives 0020240128 and 28
// gives 0020240201.
QString Key(int i)
{
    return QStringLiteral("002024%1%2")
        .arg(1 + i / 28, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
}

struct DeviceRun {
    // Stays at -1, with no output, when the program does not finish in time, so a timeout cannot
    // pass for success.
    int exitCode = -1;
    QString output;
};

// Runs the device program to its end, for at most two minutes. The password travels in the
// environment, the other settings as arguments. Both output channels are merged so that a failed
// check can print error messages too.
DeviceRun RunDevice(QProcess &process, const QString &dataFile, const DavAccount &account)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KALVORAN_TEST_PASSWORD"), account.password);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(KALVORAN_SYNC_DEVICE), {dataFile, account.url.toString(), account.user});
    DeviceRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

QHash<QString, QString> FileNotes(const QString &dataFile)
{
    return OwnNotes(ReadTextFile(dataFile).lines);
}

TEST_P(RestartTest, KilledBetweenPutsTheNextSyncConvergesWithNothingDoubled)
{
    DavTestServer server(GetParam());
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    const DavAccount direct = server.Account(server.NewCalendar(QStringLiteral("restart")));
    FaultProxy proxy(server.Port());
    ASSERT_TRUE(proxy.Start(&error)) << error.toStdString();
    DavAccount account = direct;
    account.url = proxy.Through(direct.url);

    QTemporaryDir folder;
    const QString dataFile = folder.filePath(QStringLiteral("KV_DATA.TXT"));
    QStringList lines;
    // The text holds a backslash and an n, not a real line break, so each two-line note stays on
    // one line of the file.
    for (int i = 0; i < kNotes; ++i)
        lines.append(Key(i) + QStringLiteral("=予定 %1\\n二行目").arg(i));
    ASSERT_TRUE(WriteTextFile(dataFile, lines, TextEncoding::Utf8Bom));

    // The eleventh PUT never gets its answer; the process dies waiting.
    QJsonObject hang;
    hang.insert(QStringLiteral("method"), QStringLiteral("PUT"));
    hang.insert(QStringLiteral("mode"), QStringLiteral("hang"));
    hang.insert(QStringLiteral("seconds"), 60);
    hang.insert(QStringLiteral("skip"), 10);
    proxy.AddFault(hang);
    // Started by hand because RunDevice would wait for the end, and this run has to be killed
    // halfway.
    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KALVORAN_TEST_PASSWORD"), account.password);
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(KALVORAN_SYNC_DEVICE), {dataFile, account.url.toString(), account.user});
    QDeadlineTimer deadline(60000);
    while (proxy.Stats().value(QStringLiteral("PUT")).toInt() < 11 && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_FALSE(deadline.hasExpired());
    QThread::msleep(300); // the PUTs beside the one held have their answers
    // On Unix this is SIGKILL, which the program cannot catch, so it gets no chance to save or
    // tidy up.
    first.kill();
    first.waitForFinished(10000);
    proxy.Clear();

    const int uploaded = int(ServerUids(direct).size());
    // Ten PUTs were let through before the held one, and others sent beside it may have arrived as
    // well; the held one keeps the total below 30.
    EXPECT_GE(uploaded, 10);
    EXPECT_LT(uploaded, kNotes);
    // With no state file the next run cannot know what was uploaded, although at least ten of its
    // notes are on the server.
    EXPECT_FALSE(QFile::exists(SyncStatePath(dataFile)));
    // Meanwhile a phone changes one of the notes that did go up.
    ASSERT_TRUE(PutNoteAsPhone(direct, Key(0), QStringLiteral("電話で直した")).ok());

    QProcess second;
    const DeviceRun run = RunDevice(second, dataFile, account);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    // One event per note, every note on both sides, the phone's edit kept.
    QStringList expected;
    for (int i = 0; i < kNotes; ++i)
        expected.append(Key(i) + QStringLiteral("@kalvoran"));
    expected.sort();
    // Compared as sorted lists, so a doubled event would show up as an extra entry.
    EXPECT_EQ(ServerUids(direct), expected);
    const QHash<QString, QString> notes = FileNotes(dataFile);
    EXPECT_EQ(notes.size(), kNotes);
    EXPECT_EQ(ServerNotes(direct), notes);
    // Without a saved state nothing tells which text is the newer, so both are kept, this device's
    // first.
    EXPECT_EQ(notes.value(Key(0)),
              MergedText(QStringLiteral("予定 0\\n二行目"), QStringLiteral("電話で直した")));

    // Settled: another run moves nothing.
    QProcess third;
    const DeviceRun again = RunDevice(third, dataFile, account);
    ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_TRUE(again.output.contains(QStringLiteral("uploaded 0 downloaded 0"))) << again.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, RestartTest, ::testing::Values(ServerKind::Radicale, ServerKind::Xandikos),
                         [](const ::testing::TestParamInfo<ServerKind> &info) {
                             return std::string(ServerName(info.param));
                         });

} // namespace
