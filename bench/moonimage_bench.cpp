// The moons of one month grid: 42 pictures of about 100 pixels, as a
// 1920 x 1080 window paints them.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "views/MoonImage.h"

namespace {

constexpr int kCells = 42;
constexpr int kMoonSize = 102; // 3/4 of a 137-pixel cell
const QColor kLit(255, 255, 160);
const QColor kDark(60, 60, 80);
const QColor kBack(240, 240, 230);

// One phase per day, a synodic month of 29.53 days.
double PhaseOfCell(int n, int month)
{
    return std::fmod(0.02 + month * 0.03 + n / 29.53, 1.0);
}

void PaintMonth(QPainter &painter, int month)
{
    for (int n = 0; n < kCells; ++n)
        DrawMoonImage(painter, (n % 7) * 137 + 17, (n / 7) * 150 + 60, kMoonSize, PhaseOfCell(n, month),
                      kLit, kDark, kBack);
}

// A repaint of the same month: the pictures come from the cache.
void BM_MonthMoonsRepaint(benchmark::State &state)
{
    QImage surface(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    surface.fill(kBack);
    QPainter painter(&surface);
    ClearMoonImageCache();
    PaintMonth(painter, 0);
    for (auto _ : state) {
        PaintMonth(painter, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MonthMoonsRepaint)->Unit(benchmark::kMillisecond);

// The first paint after moving to another month: every picture is made.
void BM_MonthMoonsFirstPaint(benchmark::State &state)
{
    QImage surface(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    surface.fill(kBack);
    QPainter painter(&surface);
    int month = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearMoonImageCache();
        state.ResumeTiming();
        PaintMonth(painter, ++month % 12);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MonthMoonsFirstPaint)->Unit(benchmark::kMillisecond);

void BM_RenderOneMoon(benchmark::State &state)
{
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderMoonImage(size, 0.37, kLit.rgb(), kDark.rgb(), kBack.rgb()));
}
BENCHMARK(BM_RenderOneMoon)->Arg(26)->Arg(102)->Unit(benchmark::kMicrosecond);

void BM_ScaleBitmapHalf(benchmark::State &state)
{
    QImage source(204, 204, QImage::Format_RGB32);
    source.fill(kBack);
    const int filter = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QImage out;
        benchmark::DoNotOptimize(ScaleBitmap(source, out, 0, 102, 102, filter));
    }
}
BENCHMARK(BM_ScaleBitmapHalf)
    ->Arg(ScaleNearest)
    ->Arg(ScaleLinear)
    ->Arg(ScaleCubic)
    ->Arg(ScaleFant)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
