// Date selection with a large note list: into another month (42 + 7 cells,
// every text, moon values, calendar information with the old calendar) and
// within one week.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include "calendar/Holiday.h"
#include "calendar/Koyomi.h"
#include "model/DayModel.h"

namespace {

QStringList MakeNotes(int count)
{
    QRandomGenerator random(42);
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int kind = random.bounded(3);
        const int year = kind == 2 ? 0 : 1995 + random.bounded(30);
        lines.append(QStringLiteral("%1%2%3%4=note %5 with some words\\nsecond line")
                         .arg(kind, 2, 10, QLatin1Char('0'))
                         .arg(year, 4, 10, QLatin1Char('0'))
                         .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                         .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'))
                         .arg(i));
    }
    return lines;
}

struct Fixture {
    QStringList notes = MakeNotes(100000);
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
