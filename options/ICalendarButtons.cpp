// The iCalendar buttons of the options page "データ": thin handlers around
// data/ICalendar.
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QPushButton>

#include "app/Unit1.h"
#include "data/DataMaintenance.h"
#include "data/ICalendar.h"
#include "settings/UsrIniFile.h"

namespace {

const QString kFilter = QStringLiteral("iCalendar (*.ics *.ICS)");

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
        chosen = ICalFileDialog(true, title, DataDirPath, kFilter);
    } else {
        QFileDialog dialog(this, title, DataDirPath, kFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave); // asks before overwriting
        dialog.setDefaultSuffix(QStringLiteral("ics"));
        dialog.selectFile(QStringLiteral("Kalvoran.ics"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return;
    Model.StoreWeekEdits(); // what is typed in the week goes along
    ExportICalendarFile(Data.DataList, chosen, QDateTime::currentDateTimeUtc(), *this,
                        OwnFileRoles());
}

void TKalvoranForm::ICalImportBtnClick()
{
    const QString title = QStringLiteral("取り込むiCalendarファイルの選択");
    QString chosen;
    if (ICalFileDialog)
        chosen = ICalFileDialog(false, title, DataDirPath, kFilter);
    else
        chosen = QFileDialog::getOpenFileName(this, title, DataDirPath, kFilter);
    if (chosen.isEmpty())
        return;
    Model.StoreWeekEdits();
    const std::optional<ICalendarImportPlan> imported = ImportICalendarFile(Data, chosen, *this);
    if (imported && imported->Changed()) {
        // As after a merge: the note index and the year list anew, then the
        // option-change handler rebuilds every cell and repaints.
        Model.NotesChanged();
        UpdateSaveYearList();
        OptionChanged();
    }
}
