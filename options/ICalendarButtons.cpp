// The iCalendar buttons of the options page "データ" and .ics files opened
// from the desktop: the question what to do with a file, the import into
// the notes on a thread of its own with a progress dialog, and the export.
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "app/Unit1.h"
#include "data/DataMaintenance.h"
#include "data/ICalendar.h"
#include "calendar/ProgramClock.h"
#include "data/ImportRecord.h"
#include "options/ICalendarOpenDialog.h"
#include "settings/UsrIniFile.h"
#include "views/PaintBox.h"

namespace {

const QString kFilter = QStringLiteral("iCalendar (*.ics *.ICS)");

QDate ToQDate(const CalDate &date)
{
    return QDate(date.year, date.month, date.day);
}

CalDate FromQDate(const QDate &date)
{
    return {uint16_t(date.year()), uint16_t(date.month()), uint16_t(date.day())};
}

} // namespace

std::vector<RoleFile> TKalvoranForm::OwnFileRoles() const
{
    std::vector<RoleFile> roles = {{FileRole::Data, DataFilePath},
                                   {FileRole::Info, InfoFilePath},
                                   {FileRole::Settings, IniFile ? IniFile->FileName() : QString()},
                                   {FileRole::Companion, DataFileLock::LockPathOf(DataFilePath)}};
    for (int page = 0; page < kMemoPageCount; ++page)
        roles.push_back({MemoFileRole(page), Memo.MemoFilePaths[page]});
    for (const CompanionMap *companions : {&Data.Companions, &Data.StaleCompanions})
        for (const auto &companion : *companions)
            roles.push_back({FileRole::Companion, CompanionPath(DataFilePath, companion.first)});
    // Every file a save copies into the backup folder, under its own name.
    if (!BackupDirPath.isEmpty()) {
        const qsizetype saved = qsizetype(roles.size());
        for (qsizetype i = 0; i < saved; ++i)
            if (!roles[size_t(i)].path.isEmpty())
                roles.push_back({FileRole::Backup,
                                 QDir(BackupDirPath).filePath(QFileInfo(roles[size_t(i)].path).fileName())});
    }
    return roles;
}

void TKalvoranForm::ConnectICalendarButtons()
{
    connect(ICalExportBtn, &QPushButton::clicked, this, &TKalvoranForm::ICalExportBtnClick);
    connect(ICalImportBtn, &QPushButton::clicked, this, &TKalvoranForm::ICalImportBtnClick);
}

void TKalvoranForm::ICalExportBtnClick()
{
    const QString title = QStringLiteral("iCalendarファイルへ書き出し");
    QString chosen;
    if (ICalFileDialog) {
        chosen = ICalFileDialog(true, title, DocumentsFolder(), kFilter);
    } else {
        QFileDialog dialog(this, title, DocumentsFolder(), kFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave); // asks before overwriting
        dialog.setDefaultSuffix(QStringLiteral("ics"));
        dialog.selectFile(QStringLiteral("Kalvoran.ics"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return;
    CommitComposition();
    Model.StoreWeekEdits(); // what is typed in the week goes along
    ExportICalendarFile(Data.DataList, chosen, QDateTime::currentDateTimeUtc(), *this,
                        DataFilePath, OwnFileRoles());
}

void TKalvoranForm::ICalImportBtnClick()
{
    const QString title = QStringLiteral("取り込むiCalendarファイルの選択");
    QString chosen;
    if (ICalFileDialog)
        chosen = ICalFileDialog(false, title, DocumentsFolder(), kFilter);
    else
        chosen = QFileDialog::getOpenFileName(this, title, DocumentsFolder(), kFilter);
    if (!chosen.isEmpty())
        OpenICalendarFile(chosen);
}

void TKalvoranForm::RebuildDayModel()
{
    Model.StoreWeekEdits();
    Model.WeekRow = Model.RowOfDay(Model.SelYear, Model.SelMonth, Model.SelDay);
    Model.ForceRebuild = true;
    Model.DayChanged();
    MemRzTabControlChange(MemRzTabControl->currentIndex());
    HeaderPaintBox->update();
    CalPaintBox->update();
    WekBtnPaintBox->update();
}

void TKalvoranForm::OpenICalendarFile(const QString &path)
{
    FinishNotesLoad(); // another copy's request comes without a key
    if (ICalImportProgress)
        return; // one at a time
    // A path that is no readable file is told before anything is asked.
    if (const QString problem = PathProblemText(path); !problem.isEmpty()) {
        ErrorMessage(problem);
        return;
    }
    CalDate horizon = DefaultImportHorizon(Model.TodayYear == 0
                                               ? DecodeDate(CurrentDateTime())
                                               : CalDate{Model.TodayYear, Model.TodayMonth, Model.TodayDay});
    ICalendarChoice choice = ICalendarChoice::Cancel;
    if (ICalChoiceDialog) {
        choice = ICalChoiceDialog(path, horizon);
    } else {
        ICalendarOpenDialog dialog(path, ToQDate(horizon), this);
        dialog.exec();
        choice = dialog.Choice();
        horizon = FromQDate(dialog.Horizon());
    }
    if (choice == ICalendarChoice::Notes)
        ImportICalendarIntoNotes(path, horizon);
    else if (choice == ICalendarChoice::Calendar)
        AddOtherCalendarFile(path);
}

bool TKalvoranForm::ImportICalendarIntoNotes(const QString &path, const CalDate &horizon)
{
    CommitComposition();
    Model.StoreWeekEdits();
    std::optional<QByteArray> bytes = ReadICalendarFile(path, *this);
    if (!bytes)
        return false;
    ICalendarImportOptions options;
    options.horizon = horizon;
    const auto record = Data.Companions.find(kImportRecordCompanion);
    const QByteArray recordBytes = record == Data.Companions.end() ? QByteArray() : record->second;

    // The plan is worked out on a thread of its own from a copy (sharing
    // its strings); the window takes no input meanwhile but keeps painting.
    auto progress = std::make_shared<WorkProgress>();
    auto plan = std::make_shared<ICalendarImportPlan>();
    const QStringList basis = Data.DataList;
    const QByteArray fileBytes = *bytes; // shared, not copied
    QThread *worker = QThread::create([fileBytes, basis, recordBytes, options, progress, plan] {
        *plan = PlanICalendarImport(fileBytes, basis, recordBytes, options, progress.get());
    });
    ICalImportProgress = progress;
    QProgressDialog dialog(QStringLiteral("%1 を取り込んでいます…").arg(QFileInfo(path).fileName()),
                           QStringLiteral("キャンセル"), 0, 1000, this);
    dialog.setObjectName(QStringLiteral("ICalProgressDialog"));
    dialog.setWindowTitle(QStringLiteral("iCalendar取り込み"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(300);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    connect(&dialog, &QProgressDialog::canceled, this, [progress] { progress->cancel = true; });
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, &dialog, [&dialog, progress] {
        const int64_t total = progress->total.load();
        if (total > 0)
            dialog.setValue(int(std::min<int64_t>(999, progress->done.load() * 1000 / total)));
    });
    ticker.start(50);
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    if (ICalImportStarted)
        ICalImportStarted(*progress);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    ticker.stop();
    dialog.reset();
    ICalImportProgress.reset();

    if (plan->outcome != ICalendarImportPlan::Outcome::Done) {
        ReportICalendarImport(*plan, path, *this);
        return false;
    }
    // Nothing may have touched the notes meanwhile; should something have,
    // the plan is made again from them as they are now.
    if (Data.DataList.constData() != basis.constData() || Data.DataList.size() != basis.size())
        *plan = PlanICalendarImport(fileBytes, Data.DataList, recordBytes, options);
    const ICalendarImportPlan report = *plan;
    ApplyICalendarImport(Data, std::move(*plan));
    if (report.Changed()) {
        // As after a merge: the note index and the year list anew, every
        // cell rebuilt, whatever page is in front.
        Model.NotesChanged();
        SyncEditsSince = true;
        UpdateSaveYearList();
        RebuildDayModel();
        ScheduleAutoSave();
    } else if (Data.DataModified) {
        ScheduleAutoSave(); // the record alone changed
    }
    ReportICalendarImport(report, path, *this);
    return report.Changed();
}

QString TKalvoranForm::DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}
