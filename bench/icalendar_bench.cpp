// iCalendar export and import of 100,000 notes, one event each: every day
// of 1900..2100 in kind 0 and the first 26,586 of them in kind 1, texts of
// the shapes the other benchmarks use (line breaks, "=", Japanese). Then
// files of other programs: 10,000 ordinary events, and the hostile file of
// 20,000 events of 1,000 occurrences each, up to its refusal.
#include <benchmark/benchmark.h>

#include <functional>

#include <QDate>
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

QByteArray Events(int count, const std::function<QByteArray(int)> &event)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//Bench//EN\r\n";
    for (int i = 0; i < count; ++i)
        text += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i) + "@bench\r\nDTSTAMP:20240101T000000Z\r\n"
            + event(i) + "END:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

// Files as other programs write them, on disk.
struct OtherFiles {
    OtherFiles()
    {
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        ordinary = Write(QStringLiteral("ordinary.ics"), Events(10'000, [](int i) {
            const QByteArray day = QDate(2024, 1, 1).addDays(i % 730).toString(u"yyyyMMdd").toLatin1();
            return "DTSTART:" + day + "T0" + QByteArray::number(i % 9) + "0000Z\r\nDTEND:" + day + "T0"
                + QByteArray::number(i % 9) + "3000Z\r\n"
                + QStringLiteral("SUMMARY:会議 %1\r\nLOCATION:会議室B\r\nDESCRIPTION:資料を持参\\n議事録は後で\r\n")
                      .arg(i)
                      .toUtf8();
        }));
        hostile = Write(QStringLiteral("hostile.ics"), Events(20'000, [](int) {
            return QByteArray("DTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=DAILY;COUNT=1000\r\nSUMMARY:x\r\n");
        }));
    }
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    QString ordinary;
    QString hostile;
};

OtherFiles &Files()
{
    static OtherFiles files;
    return files;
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
        const auto taken = ImportICalendarFile(data, f.file, sink);
        if (!taken || taken->events != f.events)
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

// 10,000 timed events with place and description into an empty note list.
void BM_ImportTenThousandEvents(benchmark::State &state)
{
    OtherFiles &f = Files();
    SilentSink sink;
    ICalendarImportOptions options;
    options.horizon = {2026, 12, 31};
    for (auto _ : state) {
        ScheduleData data;
        const auto taken = ImportICalendarFile(data, f.ordinary, sink, options);
        if (!taken || taken->events != 10'000)
            state.SkipWithError("import did not take every event");
        benchmark::DoNotOptimize(data.DataList.size());
    }
}
BENCHMARK(BM_ImportTenThousandEvents)->Unit(benchmark::kMillisecond);

// 20,000 events of 1,000 occurrences each (2.8 MB): read, parse and expand
// until the limit refuses the file.
void BM_RefuseTwentyThousandTimesThousand(benchmark::State &state)
{
    OtherFiles &f = Files();
    SilentSink sink;
    for (auto _ : state) {
        ScheduleData data;
        if (ImportICalendarFile(data, f.hostile, sink))
            state.SkipWithError("the file was not refused");
    }
}
BENCHMARK(BM_RefuseTwentyThousandTimesThousand)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
