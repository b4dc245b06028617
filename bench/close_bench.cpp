// Closing the main window after one typed character, with 100,000 and
// 1,000,000 notes and a backup folder: the edit is written back, the notes
// are saved to the data file and copied to the backup, and the window goes.
// The notes sort by Japanese collation, as on the desktops of the users.
#include <benchmark/benchmark.h>

#include <memory>

#include <sys/xattr.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "BenchNotes.h"
#include "app/Unit1.h"
#include "app/Userfunc.h"
#include "data/TextFile.h"
#include "settings/UsrIniFile.h"

namespace {

struct CloseFolder {
    explicit CloseFolder(int count)
    {
        QDir(dir.path()).mkdir(QStringLiteral("backup"));
        WriteTextFile(dir.filePath(QStringLiteral("KV_DATA.TXT")), MakeBenchNotes(count, 42),
                      TextEncoding::Cp932);
        // One run writes the settings (the backup folder is set in them) and
        // saves the notes after an edit, as the sessions before did.
        auto form = std::make_unique<TKalvoranForm>(Executable());
        form->show();
        form->BackupDirPath = dir.filePath(QStringLiteral("backup"));
        form->WeekEditors[form->Model.SelectedWeekIndex()]->insertPlainText(QStringLiteral("x"));
        form->close();
    }
    QString Executable() const { return dir.filePath(QStringLiteral("Kalvoran")); }
    QTemporaryDir dir;
};

// Args: notes; 0 = the data file as the program saved it, 1 = a file that
// does not say it is in order (written by an older version, or on a file
// system without extended attributes): the first save checks the whole
// order by collation.
void BM_CloseWithSaveAfterOneEdit(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const bool unmarked = state.range(1) != 0;
    CloseFolder folder(count);
    const QByteArray dataFile = QFile::encodeName(folder.dir.filePath(QStringLiteral("KV_DATA.TXT")));
    for (auto _ : state) {
        state.PauseTiming();
        if (unmarked)
            ::removexattr(dataFile.constData(), "user.kalvoran.order");
        auto form = std::make_unique<TKalvoranForm>(folder.Executable());
        form->show();
        while (!form->MainShown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        form->BackupDirPath = folder.dir.filePath(QStringLiteral("backup"));
        QPlainTextEdit *editor = form->WeekEditors[form->Model.SelectedWeekIndex()];
        editor->setFocus();
        editor->insertPlainText(QStringLiteral("x"));
        const bool modified = form->Data.DataModified;
        state.ResumeTiming();
        const bool closed = form->close();
        state.PauseTiming();
        if (!modified || !closed || form->Data.DataList.size() < count) {
            state.SkipWithError("the edit was not saved as expected");
            break;
        }
        form.reset();
        state.ResumeTiming();
    }
    const QString backup = QDir(folder.dir.filePath(QStringLiteral("backup")))
                               .filePath(QStringLiteral("KV_DATA.TXT"));
    if (!QFileInfo::exists(backup))
        state.SkipWithError("no backup copy was written");
}
BENCHMARK(BM_CloseWithSaveAfterOneEdit)
    ->ArgNames({"notes", "unmarked"})
    ->Args({100'000, 0})
    ->Args({1'000'000, 0})
    ->Args({100'000, 1})
    ->Args({1'000'000, 1})
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // As on the desktops of its users: the notes sort by Japanese collation.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    return RunWidgetBenchmarks(argc, argv);
}
