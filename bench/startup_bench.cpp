// Start-up of the main window up to its first painted showing, with a data
// file of 100,000 notes, the old-calendar library and a settings file
// written by an earlier run. The QApplication exists already, as it does
// before the window is created.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "BenchNotes.h"
#include "app/Unit1.h"
#include "app/Userfunc.h"
#include "data/EntryKey.h"
#include "data/ScheduleData.h"
#include "data/TextFile.h"

namespace {


struct StartFolder {
    StartFolder()
    {
        WriteTextFile(dir.filePath(QStringLiteral("KV_DATA.TXT")), MakeBenchNotes(100'000, 42),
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
    return RunWidgetBenchmarks(argc, argv);
}
