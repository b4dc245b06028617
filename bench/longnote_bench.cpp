// A note of 10 M characters on the selected day: one character typed into
// its week editor, as the window takes the key (the note's write-back into
// the notes comes at the next pause, untimed). The note has a line break every 25 characters, or none at all
// (one paragraph, which Qt lays out whole after every change).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "BenchNotes.h"
#include "app/Unit1.h"
#include "data/TextFile.h"

namespace {

struct LongNoteWindow {
    LongNoteWindow(int length, bool lineBreaks)
    {
        const QDate today = QDate::currentDate();
        WriteTextFile(dir.filePath(QStringLiteral("KV_DATA.TXT")),
                      {EntryKey(0, today.year(), today.month(), today.day()) + QLatin1Char('=')
                       + MakeLongNoteText(length, lineBreaks)},
                      TextEncoding::Cp932);
        form = std::make_unique<TKalvoranForm>(dir.filePath(QStringLiteral("Kalvoran")));
        form->show();
        row = form->Model.SelectedWeekIndex();
        while (!form->MainShown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        editor = form->WeekEditors[row];
        editor->setFocus();
    }
    QTemporaryDir dir;
    std::unique_ptr<TKalvoranForm> form;
    int row = 0;
    QPlainTextEdit *editor = nullptr;
};

LongNoteWindow &WindowFor(int length, bool lineBreaks)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<LongNoteWindow>> windows;
    if (windows.empty())
        WidgetBenchTeardowns().push_back([] { windows.clear(); });
    auto &window = windows[{length, lineBreaks}];
    if (!window)
        window = std::make_unique<LongNoteWindow>(length, lineBreaks);
    return *window;
}

void BM_TypeOneCharacterIntoLongNote(benchmark::State &state)
{
    LongNoteWindow &window = WindowFor(static_cast<int>(state.range(0)), state.range(1) != 0);
    TKalvoranForm &form = *window.form;
    form.Model.StoreWeekEdits();
    const qsizetype before = form.Data.DataList.value(0).size();
    qsizetype typed = 0;
    for (auto _ : state) {
        window.editor->insertPlainText(QStringLiteral("x"));
        ++typed;
    }
    // The write-back at the next pause, untimed.
    form.Model.StoreWeekEdits();
    if (form.Data.DataList.size() != 1 || form.Data.DataList.at(0).size() != before + typed)
        state.SkipWithError("the typing did not reach the notes");
}
BENCHMARK(BM_TypeOneCharacterIntoLongNote)
    ->Args({10'000'000, 1})
    ->ArgNames({"length", "lineBreaks"})
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeOneCharacterIntoLongNote)
    ->Args({10'000'000, 0})
    ->ArgNames({"length", "lineBreaks"})
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
