// Date selection with a large note list: into another month (42 + 7 cells,
// every text, moon values, calendar information with the old calendar) and
// within one week.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "BenchNotes.h"
#include "calendar/Holiday.h"
#include "calendar/Koyomi.h"
#include "model/DayModel.h"

namespace {

struct Fixture {
    QStringList notes = MakeBenchNotes(100'000, 42);
    HolidayTable holidays;
    KoyomiUnit koyomi;
    DayModel model;
    Fixture()
    {
        model.DataList = &notes;
        model.Sources.holidays = &holidays;
        model.Sources.koyomi = &koyomi;
        model.Sources.showKoyomi = true;
        model.Init(CalDate{2024, 3, 15});
        model.ForceRebuild = true;
        model.SelectDate(*EncodeDate(2024, 3, 15));
    }
};

Fixture &SharedFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_SelectDateOtherMonth(benchmark::State &state)
{
    Fixture &f = SharedFixture();
    if (!f.koyomi.Ready)
        state.SetLabel("without old calendar");
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        f.model.SelectDate(*EncodeDate(2024, toggle ? 4 : 3, 15));
    }
}
BENCHMARK(BM_SelectDateOtherMonth)->Unit(benchmark::kMicrosecond);

void BM_SelectDateSameWeek(benchmark::State &state)
{
    Fixture &f = SharedFixture();
    f.model.SelectDate(*EncodeDate(2024, 3, 11));
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        f.model.SelectDate(*EncodeDate(2024, 3, toggle ? 12 : 13));
    }
}
BENCHMARK(BM_SelectDateSameWeek)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // KoyomiUnit finds the library beside the program
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
