// Start-up of the main window up to its first painted showing, with a data
// file of 100,000 notes, the old-calendar library and a settings file
// written by an earlier run. The QApplication exists already, as it does
// before the window is created.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "app/Unit1.h"
#include "app/Userfunc.h"
#include "data/EntryKey.h"
#include "data/ScheduleData.h"
#include "data/TextFile.h"

namespace {

// 100,000 notes of kinds 0..2 over 1996..2025 in key order, in CP932 as the
// default settings save them.
QStringList MakeNotes(int count)
{
    std::mt19937 random(42);
    const QString texts[] = {
        QStringLiteral("会議 10:00\\n資料を準備する"), QStringLiteral("通院"),
        QStringLiteral("誕生日のお祝い"), QStringLiteral("出張: 大阪\\n新幹線 8:03"),
    };
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const unsigned kind = random() % 10 == 0 ? 2 : random() % 2;
        const unsigned year = kind == 2 ? 0 : 1996 + random() % 30;
        lines.append(EntryKey(kind, year, 1 + random() % 12, 1 + random() % 28) + QLatin1Char('=')
                     + texts[random() % std::size(texts)] + QString::number(i));
    }
    SortDataList(lines);
    return lines;
}

struct StartFolder {
    StartFolder()
    {
        WriteTextFile(dir.filePath(QStringLiteral("KV_DATA.TXT")), MakeNotes(100'000),
                      TextEncoding::Cp932);
        WriteTextFile(dir.filePath(QStringLiteral("KV_MEMO.TXT")),
                      {QStringLiteral("買い物リスト"), QStringLiteral("牛乳")},
                      TextEncoding::Cp932);
        const QString library
            = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libkoyomi.so"));
        QFile::copy(library, dir.filePath(QStringLiteral("libkoyomi.so")));
        // One run without files writes the settings the later starts read.
        auto form = std::make_unique<TKalvoranForm>(Executable());
        form->show();
        form->close();
    }
    QString Executable() const { return dir.filePath(QStringLiteral("Kalvoran")); }
    QTemporaryDir dir;
};

void BM_StartupToFirstPaint(benchmark::State &state)
{
    static StartFolder folder;
    for (auto _ : state) {
        auto form = std::make_unique<TKalvoranForm>(folder.Executable());
        form->show();
        // The deferred start-up message repaints the window: the first paint.
        while (!form->MainShown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.PauseTiming();
        if (form->Data.DataList.size() < 90'000)
            state.SkipWithError("the data file was not loaded");
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageAnswerer([](MessageKind, const QString &, const QString &) { return true; });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
