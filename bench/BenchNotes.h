#pragma once
// Shared by the benchmarks: a note list of realistic shape, and the main of
// the programs that need a QApplication.
#include <array>
#include <benchmark/benchmark.h>

#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include <QApplication>
#include <QStringList>

#include "app/Userfunc.h"
#include "data/EntryKey.h"
#include "data/MessageSink.h"
#include "data/ScheduleData.h"

// Answers every message box of a benchmark; Yes to every question.
class SilentSink : public MessageSink {
public:
    void ErrorMessage(const QString &) override { ++count; }
    void WarningMessage(const QString &) override { ++count; }
    void InfoMessage(const QString &) override { ++count; }
    bool ConfirmMessage(const QString &) override { return true; }
    int count = 0;
};

// The texts the benchmark notes are made of, as users write them.
inline const std::array<QString, 6> &BenchNoteTexts()
{
    static const std::array<QString, 6> texts = {
        QStringLiteral("会議 10:00\\n資料を準備する"), QStringLiteral("通院"),
        QStringLiteral("Meeting with the team = weekly"), QStringLiteral("誕生日のお祝い"),
        QStringLiteral("ゴミ出し（燃えるゴミ）"), QStringLiteral("出張: 大阪\\n新幹線 8:03"),
    };
    return texts;
}

// count notes of kinds 0..2 (one in ten an anniversary) over 1996..2025, in
// key order as a shutdown save leaves them; some days hold two notes of one
// kind. About one note in a thousand also holds "稟議", and one in six is
// "通院".
inline QStringList MakeBenchNotes(int count, unsigned seed)
{
    std::mt19937 random(seed);
    const auto &texts = BenchNoteTexts();
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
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

// One long note of at least length characters: a line of 25 characters
// over and over, each ended by a stored line break, or without any line
// break, one paragraph.
inline QString MakeLongNoteText(int length, bool lineBreaks)
{
    const QString line = lineBreaks ? QStringLiteral("長いメモの行です。abc 0123456789\\n")
                                    : QStringLiteral("長いメモの行です。abc 0123456789");
    QString text;
    text.reserve(length + line.size());
    while (text.size() < length)
        text += line;
    return text;
}

// What RunWidgetBenchmarks takes down before its QApplication goes.
inline std::vector<std::function<void()>> &WidgetBenchTeardowns()
{
    static std::vector<std::function<void()>> teardowns;
    return teardowns;
}

// A fixture made at its first use and kept for every later benchmark of the
// program. Windows must not outlive the application object, which a plain
// function-local static would.
template <class Fixture>
Fixture &KeptWidgetFixture()
{
    static std::unique_ptr<Fixture> fixture;
    if (!fixture) {
        fixture = std::make_unique<Fixture>();
        WidgetBenchTeardowns().push_back([] { fixture.reset(); });
    }
    return *fixture;
}

// For benchmarks of widgets: offscreen unless a platform is chosen, every
// message box answered Yes.
inline int RunWidgetBenchmarks(int argc, char **argv)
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
    for (auto &teardown : WidgetBenchTeardowns())
        teardown();
    WidgetBenchTeardowns().clear();
    return 0;
}
