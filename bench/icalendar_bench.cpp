// iCalendar export and import of 100,000 notes, one event each: every day
// of 1900..2100 in kind 0 and the first 26,586 of them in kind 1, texts of
// the shapes the other benchmarks use (line breaks, "=", Japanese).
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "BenchNotes.h"
#include "calendar/DateUtil.h"
#include "data/EntryKey.h"
#include "data/ICalendar.h"

namespace {

QStringList MakeDistinctNotes(int count)
{
    const auto &texts = BenchNoteTexts();
    QStringList lines;
    lines.reserve(count);
    for (unsigned kind = 0; kind < 2; ++kind)
        for (int year = 1900; year <= 2100; ++year)
            for (int month = 1; month <= 12; ++month)
                for (int day = 1; day <= MonthDays(year, month); ++day) {
                    if (lines.size() == count)
                        return lines;
                    lines.append(EntryKey(kind, unsigned(year), unsigned(month), unsigned(day))
                                 + QLatin1Char('=') + texts[size_t(lines.size()) % texts.size()]
                                 + QString::number(lines.size()));
                }
    return lines;
}

struct Fixture {
    Fixture()
    {
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        notes = MakeDistinctNotes(100'000);
        file = dir.filePath(QStringLiteral("notes.ics"));
        const ICalendarExport exported = ExportICalendar(notes, stamp);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(exported.text);
        events = exported.count;
    }
    QTemporaryDir dir;
    QStringList notes;
    QString file;
    int events = 0;
    const QDateTime stamp = QDateTime::currentDateTimeUtc();
};

Fixture &Data()
{
    static Fixture fixture;
    return fixture;
}

// From the note list to the file on disk, as the export button does it.
void BM_ExportFile(benchmark::State &state)
{
    Fixture &f = Data();
    SilentSink sink;
    const QString target = f.dir.filePath(QStringLiteral("export.ics"));
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportICalendarFile(f.notes, target, f.stamp, sink));
    state.counters["events"] = f.events;
}
BENCHMARK(BM_ExportFile)->Unit(benchmark::kMillisecond);

// From the file into an empty note list: read, sort and join.
void BM_ImportFileIntoEmpty(benchmark::State &state)
{
    Fixture &f = Data();
    SilentSink sink;
    for (auto _ : state) {
        ScheduleData data;
        const std::optional<int> taken = ImportICalendarFile(data, f.file, sink);
        if (!taken || *taken != f.events)
            state.SkipWithError("import did not take every event");
        benchmark::DoNotOptimize(data.DataList.size());
    }
    state.counters["events"] = f.events;
}
BENCHMARK(BM_ImportFileIntoEmpty)->Unit(benchmark::kMillisecond);

// Into a list that already holds the same notes: every day joins.
void BM_ImportFileIntoFull(benchmark::State &state)
{
    Fixture &f = Data();
    SilentSink sink;
    for (auto _ : state) {
        ScheduleData data;
        data.DataList = f.notes;
        benchmark::DoNotOptimize(ImportICalendarFile(data, f.file, sink));
    }
}
BENCHMARK(BM_ImportFileIntoFull)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
