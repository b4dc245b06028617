// Loading and saving a schedule data file of 100,000 notes over 30 years.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include <QDir>
#include <QTemporaryDir>

#include "BenchNotes.h"
#include "data/DataMaintenance.h"
#include "data/EntryKey.h"
#include "data/ScheduleData.h"
#include "data/TextFile.h"

namespace {


struct Fixture {
    Fixture()
    {
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        notes = MakeBenchNotes(100'000, 42);
        dataFile = dir.filePath(QStringLiteral("KV_DATA.TXT"));
        backupDir = dir.filePath(QStringLiteral("backup"));
        QDir(dir.path()).mkdir(QStringLiteral("backup"));
        WriteTextFile(dataFile, notes, TextEncoding::Cp932);
        WriteTextFile(dir.filePath(QStringLiteral("utf8.txt")), notes, TextEncoding::Utf8Bom);
    }
    QTemporaryDir dir;
    QStringList notes;
    QString dataFile;
    QString backupDir;
};

Fixture &Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_LoadDataFile(benchmark::State &state, const char *name)
{
    const QString path = name ? Data().dir.filePath(QString::fromLatin1(name)) : Data().dataFile;
    SilentSink sink;
    for (auto _ : state) {
        ScheduleData data;
        if (!LoadDataFile(data, path, sink) || data.DataList.size() != Data().notes.size())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(data.DataList.size());
    }
}
BENCHMARK_CAPTURE(BM_LoadDataFile, cp932, nullptr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadDataFile, utf8, "utf8.txt")->Unit(benchmark::kMillisecond);

// The shutdown save after a session's edits: notes typed this run are at
// the end of DataList, a few lines were removed; filter, sort, encode, write
// the file and its backup copy.
void BM_ShutdownSave(benchmark::State &state)
{
    const bool utf8 = state.range(0) != 0;
    SilentSink sink;
    const QString target = Data().dir.filePath(QStringLiteral("save.txt"));
    for (auto _ : state) {
        state.PauseTiming();
        ScheduleData data;
        data.DataList = Data().notes;
        for (int i = 0; i < 50; ++i) {
            data.DataList.removeAt(i * 1000);
            data.DataList.append(EntryKey(0, 2025, 1 + i % 12, 1 + i % 28)
                                 + QStringLiteral("=今日の予定 %1").arg(i));
        }
        data.DataModified = true;
        state.ResumeTiming();
        if (!SaveDataAtShutdown(data, target, {utf8, Data().backupDir}, sink))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_ShutdownSave)->Arg(0)->Arg(1)->ArgNames({"utf8"})->Unit(benchmark::kMillisecond);

// One autosave after a note was typed: the data file as loaded is checked
// (its fingerprint), the sorted copy written with its backup, the new
// fingerprint taken.
void BM_AutoSave(benchmark::State &state)
{
    SilentSink sink;
    const QString target = Data().dir.filePath(QStringLiteral("auto.txt"));
    WriteTextFile(target, Data().notes, TextEncoding::Cp932);
    ScheduleData data;
    LoadDataFile(data, target, sink);
    int round = 0;
    for (auto _ : state) {
        SetDayText(data.DataList, 0, 2025, 1, 1, QStringLiteral("typed %1").arg(++round));
        data.DataModified = true;
        if (!AutoSaveData(data, target, {false, Data().backupDir}, sink))
            state.SkipWithError("autosave failed");
    }
}
BENCHMARK(BM_AutoSave)->Unit(benchmark::kMillisecond);

// The on-disk check alone: size, time and SHA-256 of the 100,000 notes.
void BM_Fingerprint(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TakeFingerprint(Data().dataFile).hash);
}
BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMillisecond);

// Sorting alone, from a fully shuffled list (worst case for the order).
void BM_SortShuffled(benchmark::State &state)
{
    std::mt19937 random(7);
    QStringList shuffled = Data().notes;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (auto _ : state) {
        state.PauseTiming();
        QStringList lines = shuffled;
        state.ResumeTiming();
        SortDataList(lines);
        benchmark::DoNotOptimize(lines.constData());
    }
}
BENCHMARK(BM_SortShuffled)->Unit(benchmark::kMillisecond);

// Merging a file of 10,000 notes into the 100,000 (sort and join pass).
void BM_MergeDataFile(benchmark::State &state)
{
    const QString mergeFile = Data().dir.filePath(QStringLiteral("merge.txt"));
    WriteTextFile(mergeFile, Data().notes.mid(0, 100'000).sliced(0, 10'000), TextEncoding::Cp932);
    for (auto _ : state) {
        state.PauseTiming();
        ScheduleData data;
        data.DataList = Data().notes;
        state.ResumeTiming();
        if (MergeDataFile(data, mergeFile) != 10'000)
            state.SkipWithError("merge failed");
    }
}
BENCHMARK(BM_MergeDataFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
