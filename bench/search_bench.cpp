// Searching 100,000 stored notes, as StartFindActionExecute does: a rare
// word, a word in every sixth note and a month written as digits.
#include <benchmark/benchmark.h>


#include <QStringList>

#include "BenchNotes.h"
#include "data/EntryKey.h"
#include "data/TextFile.h"
#include "model/Search.h"

namespace {


// As LoadDataFile leaves them: read from the file in order, so that the
// texts lie in memory in list order.
const QStringList &LoadedNotes()
{
    static const QStringList notes =
        DecodeTextLines(EncodeTextLines(MakeBenchNotes(100'000, 7), TextEncoding::Utf8Bom));
    return notes;
}

// After a sort in memory (a merge, or a long session): the same lines, their
// texts scattered over the heap in the order they were made.
const QStringList &SortedInMemoryNotes()
{
    static const QStringList notes = MakeBenchNotes(100'000, 7);
    return notes;
}

void Search(benchmark::State &state, const QStringList &notes, const QString &word)
{
    qsizetype hits = 0;
    for (auto _ : state) {
        const QStringList results = FindNotes(notes, word);
        hits = results.size();
        benchmark::DoNotOptimize(results.constData());
    }
    state.counters["hits"] = double(hits);
}

void BM_SearchRareWord(benchmark::State &state)
{
    Search(state, LoadedNotes(), QStringLiteral("稟議"));
}

void BM_SearchCommonWord(benchmark::State &state)
{
    Search(state, LoadedNotes(), QStringLiteral("会議"));
}

void BM_SearchMonthDigits(benchmark::State &state)
{
    Search(state, LoadedNotes(), QStringLiteral("202403"));
}

void BM_SearchRareWordSortedInMemory(benchmark::State &state)
{
    Search(state, SortedInMemoryNotes(), QStringLiteral("稟議"));
}

BENCHMARK(BM_SearchRareWord)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK(BM_SearchCommonWord)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK(BM_SearchMonthDigits)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK(BM_SearchRareWordSortedInMemory)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
