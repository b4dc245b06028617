// The search page as the user meets it: StartFindActionExecute over 100,000
// and 1,000,000 notes, from the button press to the filled result list and history, for a
// rare word and for a word in every fourth note; the common word at a million notes
// also on small pages, for comparison.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QThread>
#include <QTemporaryDir>

#include "BenchNotes.h"
#include "app/Unit1.h"
#include "app/Userfunc.h"
#include "data/EntryKey.h"
#include "data/LargePages.h"
#include "data/ScheduleData.h"
#include "data/TextFile.h"
#include "views/FindResultList.h"

namespace {

struct FindWindow {
    FindWindow()
    {
        form = std::make_unique<TKalvoranForm>(dir.filePath(QStringLiteral("Kalvoran")));
        form->show();
        while (!form->MainShown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        form->RzPageControl1->setCurrentWidget(form->FindSheet);
    }
    void UseNotes(int count, bool largePages)
    {
        if (form->Data.DataList.size() == count && largePages == onLargePages)
            return;
        // As LoadDataFile leaves them: read in order, so that the texts lie in
        // memory in list order.
        form->Data.DataList.clear();
        form->Data.DataList = DecodeTextLines(
            EncodeTextLines(MakeBenchNotes(count, 11), TextEncoding::Utf8Bom));
        onLargePages = largePages;
        if (largePages) {
            MoveLinesToLargePages(form->Data.DataList);
            // The move runs only while nothing else does: time for it here.
            QThread::sleep(3);
        }
        form->Model.NotesChanged();
    }
    QTemporaryDir dir;
    std::unique_ptr<TKalvoranForm> form;
    bool onLargePages = false;
};

// range(0) notes; range(1) 1: on the 2 MiB pages LoadDataFile asks for,
// 0: on the small pages the notes are made on.
void Find(benchmark::State &state, const QString &word)
{
    FindWindow &window = KeptWidgetFixture<FindWindow>();
    window.UseNotes(static_cast<int>(state.range(0)), state.range(1) != 0);
    TKalvoranForm &form = *window.form;
    for (auto _ : state) {
        form.FindStrComboBox->setEditText(word);
        form.StartFindActionExecute();
        // The list paints its visible rows before the user sees the hits.
        form.FindListBox->repaint();
        // What the window does after the list is on screen (letting go of
        // the previous hits) is not waited for, but must not pile up.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["hits"] = form.FindListBox->count();
    if (form.FindListBox->count() == 0)
        state.SkipWithError("nothing found");
}

void BM_FindPageRareWord(benchmark::State &state)
{
    Find(state, QStringLiteral("稟議"));
}
BENCHMARK(BM_FindPageRareWord)->Args({100'000, 1})->Args({1'000'000, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

void BM_FindPageCommonWord(benchmark::State &state)
{
    Find(state, QStringLiteral("通院"));
}
BENCHMARK(BM_FindPageCommonWord)->Args({100'000, 1})->Args({1'000'000, 0})->Args({1'000'000, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
