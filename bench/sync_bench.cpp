// Syncing notes with a local Radicale (started by the benchmark on
// 127.0.0.1 as the tests start it, its folder in /dev/shm where there is
// one, so that the disk of a shared machine does not decide): the first
// upload of 1,000 and 2,000 notes, a sync with nothing to do at 10,000
// notes, and a sync of 10 changed notes at 10,000. Each measures the whole
// sync as the sync thread runs it (requests, the server's work, the
// decisions) and applying its result to the notes; client_cpu_s is the
// processor time of this process alone (Radicale runs in its own). Needs
// radicale for /usr/bin/python3. With SYNC_BENCH_SERVER=xandikos the first
// upload runs against Xandikos instead (the others need Radicale's folder).
//
// Radicale 3.1 checks every new event's UID against every event of the
// calendar, so each PUT of a new event costs more the fuller the calendar
// is: the first upload grows with the square of the notes. The 10,000 notes
// of the other two benchmarks are therefore put into its folder directly.
#include <benchmark/benchmark.h>

#include <ctime>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "BenchNotes.h"
#include "calendar/DateUtil.h"
#include "sync/DavXml.h"
#include "sync/NoteEvent.h"
#include "sync/SyncRunner.h"
#include "tests/sync/server/DavTestServer.h"

namespace {

constexpr int kNotes = 10'000;

// count notes on as many different keys: schedules from 2000 on, one in
// ten of the first year's an anniversary, in key order.
QStringList MakeSyncNotes(int count = kNotes)
{
    const auto &texts = BenchNoteTexts();
    QStringList lines;
    DateSerial day = *EncodeDate(2000, 1, 1);
    for (int i = 0; i < count; ++i, day += 1) {
        const CalDate date = DecodeDate(day);
        // Anniversaries in the first year only, so that no two share a day.
        const bool anniversary = i % 10 == 9 && i < 366;
        const unsigned kind = anniversary ? 2 : i % 2;
        lines.append(EntryKey(kind, anniversary ? 0 : date.year, date.month, date.day) + QLatin1Char('=')
                     + texts[i % texts.size()] + QString::number(i));
    }
    SortDataList(lines);
    return lines;
}

struct Device {
    QStringList dataList;
    SyncState state;
    RemoteCalendar others;
    SyncOutcome Sync(const DavAccount &account)
    {
        SyncJob job;
        job.account = account;
        job.state = state;
        job.dataList = dataList;
        job.others = others;
        const SyncJobResult result = SyncRunner::RunJob(job);
        ApplyNoteChanges(dataList, result.notes->changes);
        state = result.notes->state;
        if (result.notes->others)
            others = *result.notes->others;
        return *result.notes;
    }
};

QString Shm()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QString();
}

double CpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

ServerKind BenchServer()
{
    return qEnvironmentVariable("SYNC_BENCH_SERVER").compare(u"xandikos", Qt::CaseInsensitive) == 0
        ? ServerKind::Xandikos
        : ServerKind::Radicale;
}

struct Server {
    Server()
    {
        QString error;
        if (!server.Start(&error))
            qFatal("the server did not start: %s", qPrintable(error));
    }
    DavTestServer server{BenchServer(), Shm()};
    int calendars = 0;
    DavAccount NewCalendar()
    {
        DavAccount account = server.Account(server.NewCalendar(QStringLiteral("bench%1").arg(++calendars)));
        // A server reads a calendar it has not seen before slowly.
        account.transferTimeoutMs = 600000;
        return account;
    }
};

Server &TheServer()
{
    static Server server;
    return server;
}

void BM_FirstUpload(benchmark::State &state)
{
    const QStringList notes = MakeSyncNotes(int(state.range(0)));
    const int count = int(OwnNotes(notes).size());
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const DavAccount account = TheServer().NewCalendar();
        Device device{notes, {}, {}};
        const double start = CpuSeconds();
        state.ResumeTiming();
        const SyncOutcome outcome = device.Sync(account);
        cpu += CpuSeconds() - start;
        if (outcome.status != SyncStatus::Done || outcome.uploaded != count)
            state.SkipWithError(qPrintable(outcome.message));
    }
    state.counters["client_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstUpload)->Arg(1000)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1);

struct Synced {
    Synced()
    {
        account = TheServer().NewCalendar();
        device.dataList = MakeSyncNotes();
        if (BenchServer() != ServerKind::Radicale)
            qFatal("seeding 10,000 events needs Radicale's folder");
        // Into Radicale's folder as the events a first upload makes.
        const QString folder = TheServer().server.CalendarFolder(account.url);
        const QDateTime stamp = QDateTime::currentDateTimeUtc();
        const QHash<QString, QString> notes = OwnNotes(device.dataList);
        for (auto it = notes.constBegin(); it != notes.constEnd(); ++it) {
            QFile file(QDir(folder).filePath(OwnResourceName(it.key())));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write into %s", qPrintable(folder));
            file.write(NoteObject(it.key(), it.value(), stamp));
        }
        const SyncOutcome first = device.Sync(account);
        if (first.status != SyncStatus::Done || !first.changes.isEmpty() || first.uploaded != 0)
            qFatal("the first sync of the seeded calendar: %s", qPrintable(first.message));
    }
    DavAccount account;
    Device device;
};

Synced &TheSynced()
{
    static Synced synced;
    return synced;
}

void BM_NothingToDo10000(benchmark::State &state)
{
    Synced &synced = TheSynced();
    double cpu = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        const SyncOutcome outcome = synced.device.Sync(synced.account);
        cpu += CpuSeconds() - start;
        if (outcome.status != SyncStatus::Done || outcome.uploaded != 0 || !outcome.changes.isEmpty())
            state.SkipWithError("the sync had something to do");
    }
    state.counters["client_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NothingToDo10000)->Unit(benchmark::kMillisecond);

// The reference for the two above, in the same run: the one request a sync
// with nothing to do needs, sent bare (the server's share of the time).
void BM_ServerReportOnly10000(benchmark::State &state)
{
    Synced &synced = TheSynced();
    for (auto _ : state) {
        DavClient client(synced.account);
        HttpRequest request;
        request.method = "REPORT";
        request.url = synced.account.url;
        request.body = SyncCollectionBody(synced.device.state.token);
        request.headers = {{"Depth", "0"}};
        const HttpResponse response = client.Send(request);
        if (response.status != 207)
            state.SkipWithError("the report failed");
    }
}
BENCHMARK(BM_ServerReportOnly10000)->Unit(benchmark::kMillisecond);

void BM_TenChanged10000(benchmark::State &state)
{
    Synced &synced = TheSynced();
    int round = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < 10; ++i) {
            QString &line = synced.device.dataList[(round * 97 + i * 991) % kNotes];
            line += QStringLiteral(" 変更%1").arg(round);
        }
        const double start = CpuSeconds();
        state.ResumeTiming();
        const SyncOutcome outcome = synced.device.Sync(synced.account);
        cpu += CpuSeconds() - start;
        if (outcome.status != SyncStatus::Done || outcome.uploaded != 10)
            state.SkipWithError(qPrintable(QStringLiteral("%1 uploaded: %2").arg(outcome.uploaded).arg(outcome.message)));
    }
    state.counters["client_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TenChanged10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
