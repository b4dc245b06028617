// What the user waits for after a date change: SelectDate of the real
// window (the model, the week editors) and the repaint of what it changed
// (heading, month grid, day buttons, the editors of a new week), over 0,
// 100,000 and 1,000,000 notes. The next day (the same week), the next week
// of the month, the next month; and the next day right after a typed
// character. The window's next paint is done at once: the posted update
// requests paint what the change marked, into the window's backing store.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include <QEvent>
#include <QTemporaryDir>

#include "BenchNotes.h"
#include "app/Unit1.h"
#include "calendar/DateUtil.h"
#include "data/TextFile.h"
#include "views/PaintBox.h"

namespace {

// Counts the paints of a widget: a date change that paints nothing has not
// been measured.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

struct DateWindow {
    explicit DateWindow(int count)
    {
        form = std::make_unique<TKalvoranForm>(dir.filePath(QStringLiteral("Kalvoran")));
        form->resize(960, 720);
        form->show();
        while (!form->MainShown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // As LoadDataFile leaves them: read in order, so that the texts lie
        // in memory in list order.
        form->Data.DataList
            = DecodeTextLines(EncodeTextLines(MakeBenchNotes(count, 7), TextEncoding::Utf8Bom));
        form->Model.NotesChanged();
        SeparateKnownOrder(form->Data);
        form->CalPaintBox->installEventFilter(&calendarPaints);
        Select(2024, 3, 12);
    }

    void Select(int year, int month, int day)
    {
        form->SelectDate(*EncodeDate(year, month, day));
        // What the date change marked for repainting, painted now.
        QCoreApplication::sendPostedEvents();
    }

    QTemporaryDir dir;
    std::unique_ptr<TKalvoranForm> form;
    PaintCounter calendarPaints;
};

DateWindow &WindowWith(int count)
{
    static std::map<int, std::unique_ptr<DateWindow>> windows;
    if (windows.empty())
        WidgetBenchTeardowns().push_back([] { windows.clear(); });
    auto &window = windows[count];
    if (!window)
        window = std::make_unique<DateWindow>(count);
    return *window;
}

// Back and forth between two dates, each change timed with its repaint.
void Alternate(benchmark::State &state, CalDate first, CalDate second, bool typeFirst = false)
{
    DateWindow &window = WindowWith(static_cast<int>(state.range(0)));
    TKalvoranForm &form = *window.form;
    window.Select(first.year, first.month, first.day);
    bool toSecond = true;
    const int paintsBefore = window.calendarPaints.paints;
    for (auto _ : state) {
        if (typeFirst) {
            state.PauseTiming();
            QPlainTextEdit *editor = form.WeekEditors[form.Model.SelectedWeekIndex()];
            editor->setFocus();
            editor->insertPlainText(QStringLiteral("x"));
            state.ResumeTiming();
        }
        const CalDate &to = toSecond ? second : first;
        window.Select(to.year, to.month, to.day);
        toSecond = !toSecond;
    }
    state.counters["notes"] = static_cast<double>(form.Data.DataList.size());
    if (window.calendarPaints.paints == paintsBefore)
        state.SkipWithError("the calendar was not repainted");
}

void BM_NextDay(benchmark::State &state)
{
    Alternate(state, CalDate{2024, 3, 12}, CalDate{2024, 3, 13});
}
void BM_NextWeek(benchmark::State &state)
{
    Alternate(state, CalDate{2024, 3, 12}, CalDate{2024, 3, 19});
}
void BM_NextMonth(benchmark::State &state)
{
    Alternate(state, CalDate{2024, 3, 12}, CalDate{2024, 4, 12});
}
void BM_NextDayAfterTyping(benchmark::State &state)
{
    Alternate(state, CalDate{2024, 3, 12}, CalDate{2024, 3, 13}, true);
}

#define DATE_CHANGE_BENCHMARK(name)                                                            \
    BENCHMARK(name)                                                                            \
        ->Arg(0)                                                                               \
        ->Arg(100'000)                                                                         \
        ->Arg(1'000'000)                                                                       \
        ->Unit(benchmark::kMillisecond)                                                        \
        ->UseRealTime()                                                                        \
        ->Repetitions(5)                                                                       \
        ->ReportAggregatesOnly(true)
DATE_CHANGE_BENCHMARK(BM_NextDay);
DATE_CHANGE_BENCHMARK(BM_NextWeek);
DATE_CHANGE_BENCHMARK(BM_NextMonth);
DATE_CHANGE_BENCHMARK(BM_NextDayAfterTyping);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
