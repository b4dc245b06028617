// Searching 100,000 stored notes, as StartFindActionExecute does: a rare
// word, a word in every sixth note and a month written as digits.
#include <benchmark/benchmark.h>

#include <random>

#include <QStringList>

#include "data/EntryKey.h"
#include "data/TextFile.h"
#include "model/Search.h"

namespace {

// 100,000 notes of kinds 0..2 over 1996..2025 in key order, as a shutdown
// save leaves them; "稟議" occurs in about one note in a thousand.
QStringList SortedNotes()
{
    std::mt19937 random(7);
    const QString texts[] = {
        QStringLiteral("会議 10:00\\n資料を準備する"), QStringLiteral("通院"),
        QStringLiteral("Meeting with the team = weekly"), QStringLiteral("誕生日のお祝い"),
        QStringLiteral("ゴミ出し（燃えるゴミ）"), QStringLiteral("出張: 大阪\\n新幹線 8:03"),
    };
    QStringList lines;
    lines.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
        const unsigned kind = random() % 10 == 0 ? 2 : random() % 2;
        const unsigned year = kind == 2 ? 0 : 1996 + random() % 30;
        QString text = texts[random() % std::size(texts)];
        if (random() % 1000 == 0)
            text += QStringLiteral("\\n稟議書の提出");
        lines.append(EntryKey(kind, year, 1 + random() % 12, 1 + random() % 28)
                     + QLatin1Char('=') + text + QString::number(i));
    }
    lines.sort();
    return lines;
}

// As LoadDataFile leaves them: read from the file in order, so that the
// texts lie in memory in list order.
const QStringList &LoadedNotes()
{
    static const QStringList notes =
        DecodeTextLines(EncodeTextLines(SortedNotes(), TextEncoding::Utf8Bom));
    return notes;
}

// After a sort in memory (a merge, or a long session): the same lines, their
// texts scattered over the heap in the order they were made.
const QStringList &SortedInMemoryNotes()
{
    static const QStringList notes = SortedNotes();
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
