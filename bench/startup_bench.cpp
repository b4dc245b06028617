// Start-up as the user meets it: the real program started as a process in a
// folder of its own (executable, libkoyomi.so, settings of an earlier run
// and a data file), timed up to its first painted main window. The program
// says when that is on its standard output under KALVORAN_REPORT_FIRST_PAINT,
// which only this benchmark sets. No data file, data files of 100,000 and
// 1,000,000 notes, and one with a single note of 10 MB on today's date, with
// line breaks and without.
//
// Each iteration also starts, just before, a bare Qt Widgets window with one
// label of Japanese text (bare_qt_window, built beside the program) and,
// for the cases with notes, the program without a data file: the counters
// x_bare and x_empty are the program's start as a ratio to those, measured
// in the same minute, so they mean the same on a busy or a quiet machine.
// Without a data file it also starts first_window_floor, the first window's
// widgets alone: x_floor is the program's start as a ratio to that floor.
#include <benchmark/benchmark.h>

#include <csignal>
#include <map>
#include <string>
#include <tuple>
#include <memory>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchNotes.h"
#include "data/EntryKey.h"
#include "data/TextFile.h"

namespace {

// The large note has a line break every 25 characters; the long paragraph
// is the same note without any.
enum NotesShape : int { kManyNotes = 0, kOneLargeNote = 1, kOneLongParagraph = 2 };

class StartFolder {
public:
    // program: a file beside the benchmark; count 0: no data file.
    StartFolder(int count, NotesShape shape, const char *program = "Kalvoran")
        : program_(QLatin1String(program))
    {
        QDir(dir.path()).mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        if (count > 0) {
            QStringList lines;
            if (shape == kManyNotes) {
                lines = MakeBenchNotes(count, 42);
            } else {
                const QDate today = QDate::currentDate();
                lines.append(EntryKey(0, today.year(), today.month(), today.day())
                             + QLatin1Char('=') + MakeLongNoteText(count, shape == kOneLargeNote));
            }
            WriteTextFile(dir.filePath(QStringLiteral("KV_DATA.TXT")), lines, TextEncoding::Cp932);
        }
        const QDir bin(QCoreApplication::applicationDirPath());
        for (const QString &file : {program_, QStringLiteral("libkoyomi.so")})
            QFile::copy(bin.filePath(file), dir.filePath(file));
        // One run writes the settings the later starts read.
        Start();
        Stop();
    }

    // Starts the program; false when it did not paint its window.
    bool Start()
    {
        process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KALVORAN_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        // As on the desktops of its users.
        environment.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8"));
        environment.remove(QStringLiteral("LC_ALL"));
        // A copy the user (or another benchmark) runs must not answer instead.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(dir.path());
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(dir.filePath(program_), {});
        if (!process->waitForStarted(10'000))
            return false;
        QByteArray output;
        while (!output.contains("first-paint\n")) {
            if (!process->waitForReadyRead(60'000))
                return false;
            output += process->readAllStandardOutput();
        }
        return true;
    }

    // Ends the program as a log-out does; it saves nothing, nothing changed.
    void Stop()
    {
        if (!process)
            return;
        if (process->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
            if (!process->waitForFinished(60'000))
                process->kill();
        }
        process->waitForFinished();
        process.reset();
    }

    // Milliseconds from the start to the first paint; negative when the
    // program did not paint.
    double TimedStart()
    {
        QElapsedTimer timer;
        timer.start();
        const bool painted = Start();
        const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        Stop();
        return painted ? milliseconds : -1;
    }

private:
    QString program_;
    QTemporaryDir dir;
    std::unique_ptr<QProcess> process;
};

StartFolder &Folder(int count, NotesShape shape, const char *program = "Kalvoran")
{
    static std::map<std::tuple<int, int, std::string>, std::unique_ptr<StartFolder>> folders;
    auto &folder = folders[{count, shape, program}];
    if (!folder)
        folder = std::make_unique<StartFolder>(count, shape, program);
    return *folder;
}

void BM_ProcessStartToFirstPaint(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const auto shape = static_cast<NotesShape>(state.range(1));
    StartFolder &bare = Folder(0, kManyNotes, "bare_qt_window");
    StartFolder &empty = Folder(0, kManyNotes);
    StartFolder &floor = Folder(0, kManyNotes, "first_window_floor");
    StartFolder &folder = Folder(count, shape);
    double bareSum = 0, floorSum = 0, emptySum = 0, programSum = 0;
    for (auto _ : state) {
        const double bareMs = bare.TimedStart();
        const double floorMs = count == 0 ? floor.TimedStart() : 0;
        const double emptyMs = count > 0 ? empty.TimedStart() : 0;
        const double programMs = folder.TimedStart();
        if (bareMs < 0 || floorMs < 0 || emptyMs < 0 || programMs < 0) {
            state.SkipWithError("a program did not paint its window");
            break;
        }
        state.SetIterationTime(programMs / 1000);
        bareSum += bareMs;
        floorSum += floorMs;
        emptySum += emptyMs;
        programSum += programMs;
    }
    state.counters["bare_ms"] = benchmark::Counter(bareSum, benchmark::Counter::kAvgIterations);
    state.counters["x_bare"] = bareSum > 0 ? programSum / bareSum : 0;
    if (count == 0)
        state.counters["x_floor"] = floorSum > 0 ? programSum / floorSum : 0;
    if (count > 0)
        state.counters["x_empty"] = emptySum > 0 ? programSum / emptySum : 0;
    state.SetLabel(count == 0              ? "no data file"
                   : shape == kManyNotes    ? "notes"
                   : shape == kOneLargeNote ? "characters in one note"
                                            : "characters in one paragraph");
}
BENCHMARK(BM_ProcessStartToFirstPaint)
    ->Args({0, kManyNotes})
    ->Args({100'000, kManyNotes})
    ->Args({1'000'000, kManyNotes})
    ->Args({10'000'000, kOneLargeNote})
    ->Args({10'000'000, kOneLongParagraph})
    ->ArgNames({"count", "oneNote"})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // finds the program beside the benchmark
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
