// A colour change on the colour page up to the repainted window, and one
// tick of the eyedropper reading the screen.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include "BenchNotes.h"
#include "app/Unit1.h"
#include "options/Eyedropper.h"

namespace {

struct ShownWindow {
    ShownWindow()
    {
        const QString library
            = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libkoyomi.so"));
        QFile::copy(library, dir.filePath(QStringLiteral("libkoyomi.so")));
        form = std::make_unique<TKalvoranForm>(dir.filePath(QStringLiteral("Kalvoran")));
        form->show();
        while (!form->MainShown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        form->RzPageControl1->setCurrentWidget(form->OptSheet);
        form->RzPageControl2->setCurrentWidget(form->Opt2TabSheet);
    }
    QTemporaryDir dir;
    std::unique_ptr<TKalvoranForm> form;
};

ShownWindow &Window()
{
    return KeptWidgetFixture<ShownWindow>();
}

// A new BackGr: window, tabs, glyphs and status bar, then the calendar's
// rebuild, up to the repainted window.
void BM_NewBackgroundToRepaint(benchmark::State &state)
{
    TKalvoranForm &form = *Window().form;
    form.OptColListBox->setCurrentRow(0);
    TColor colors[2] = {0x00800000, 0x00404040};
    int i = 0;
    for (auto _ : state) {
        form.ColorChooser = [&](TColor) { return std::optional<TColor>(colors[i++ % 2]); };
        form.RefColBtnClick();
        form.repaint();
    }
}
BENCHMARK(BM_NewBackgroundToRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every colour slot on the controls, as at start-up and after an import.
void BM_ApplyAllColors(benchmark::State &state)
{
    TKalvoranForm &form = *Window().form;
    for (auto _ : state)
        form.ApplyColor(-1, 0);
}
BENCHMARK(BM_ApplyAllColors)->Unit(benchmark::kMillisecond)->UseRealTime();

// One eyedropper tick: the pixel under the cursor.
void BM_ScreenPixel(benchmark::State &state)
{
    TKalvoranForm &form = *Window().form;
    const QPoint point = form.RzStatusBar1->mapToGlobal(QPoint(form.RzStatusBar1->width() - 4, 4));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScreenPixelAt(point));
}
BENCHMARK(BM_ScreenPixel)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
