// The search page as the user meets it: StartFindActionExecute over 100,000
// notes, from the button press to the filled result list and history, for a
// rare word and for a word in every fourth note.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/Unit1.h"
#include "app/Userfunc.h"
#include "data/EntryKey.h"
#include "data/ScheduleData.h"

namespace {

// 100,000 notes of kinds 0..2 over 1996..2025 in key order; "稟議" occurs in
// about one note in a thousand, "通院" in about one in four.
QStringList MakeNotes()
{
    std::mt19937 random(11);
    const QString texts[] = {
        QStringLiteral("会議 10:00\\n資料を準備する"), QStringLiteral("通院"),
        QStringLiteral("誕生日のお祝い"), QStringLiteral("出張: 大阪\\n新幹線 8:03"),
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
    SortDataList(lines);
    return lines;
}

struct FindWindow {
    FindWindow()
    {
        form = std::make_unique<TKalvoranForm>(dir.filePath(QStringLiteral("Kalvoran")));
        form->show();
        while (!form->MainShown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        form->Data.DataList = MakeNotes();
        form->Model.NotesChanged();
        form->RzPageControl1->setCurrentWidget(form->FindSheet);
    }
    QTemporaryDir dir;
    std::unique_ptr<TKalvoranForm> form;
};

void Find(benchmark::State &state, const QString &word)
{
    static FindWindow window;
    TKalvoranForm &form = *window.form;
    for (auto _ : state) {
        form.FindStrComboBox->setEditText(word);
        form.StartFindActionExecute();
        // The list paints its visible rows before the user sees the hits.
        form.FindListBox->repaint();
    }
    state.counters["hits"] = form.FindListBox->count();
    if (form.FindListBox->count() == 0)
        state.SkipWithError("nothing found");
}

void BM_FindPageRareWord(benchmark::State &state)
{
    Find(state, QStringLiteral("稟議"));
}
BENCHMARK(BM_FindPageRareWord)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9);

void BM_FindPageCommonWord(benchmark::State &state)
{
    Find(state, QStringLiteral("通院"));
}
BENCHMARK(BM_FindPageCommonWord)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageAnswerer([](MessageKind, const QString &, const QString &) { return true; });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
