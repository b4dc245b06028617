// One month view's moons: the 42 days of a six-week grid at the default hour 21.
#include <benchmark/benchmark.h>

#include "calendar/DateUtil.h"
#include "calendar/Moonage.h"

namespace {

void MonthGridMoons(benchmark::State &state)
{
    // March 2024 starts on a Friday; a Sunday-first grid begins on 2024-02-25.
    const DateSerial firstCell = *EncodeDate(2024, 2, 25) + EncodeTime(21, 0, 0, 0);
    MoonInfo cells[42];
    for (auto _ : state) {
        for (int i = 0; i < 42; ++i) {
            cells[i].time = IncDay(firstCell, i);
            ComputeMoonInfo(cells[i]);
        }
        benchmark::DoNotOptimize(cells);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MonthGridMoons)->Unit(benchmark::kMicrosecond);

void SingleMoonLongitude(benchmark::State &state)
{
    long double mjd = 60370.5L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MoonLongitude(mjd));
        mjd += 0.01L;
    }
}
BENCHMARK(SingleMoonLongitude);

} // namespace

BENCHMARK_MAIN();
