// The options page "データ": another data file, the calendar information
// file, the backup folder, archiving past years and merging a data file; and
// the file that keeps notes typed over a refused data file.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/Unit1.h"
#include "data/DataFileChoice.h"
#include "data/DataMaintenance.h"
#include "data/FileRoles.h"
#include "options/ActionList1.h"
#include "views/PaintBox.h"

namespace {

const QString kTextFilter = QStringLiteral("テキスト (*.txt *.TXT)");

// Hands the keys of a read-only path field to its handler.
class KeyDownFilter : public QObject {
public:
    KeyDownFilter(QObject *parent, std::function<bool(int)> handler)
        : QObject(parent), handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress
            && handler(static_cast<QKeyEvent *>(event)->key()))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int)> handler;
};

} // namespace

void TKalvoranForm::ConnectDataPage()
{
    connect(RefDataBtn, &QPushButton::clicked, this, &TKalvoranForm::RefDataBtnClick);
    connect(RefInfoBtn, &QPushButton::clicked, this, &TKalvoranForm::RefInfoBtnClick);
    connect(RefBackupBtn, &QPushButton::clicked, this, &TKalvoranForm::RefBackupBtnClick);
    connect(MergeBtn, &QPushButton::clicked, this, &TKalvoranForm::MergeBtnClick);
    OptInfFileEdit->installEventFilter(
        new KeyDownFilter(OptInfFileEdit, [this](int key) { return OptInfFileEditKeyDown(key); }));
    OptBackupDirEdit->installEventFilter(new KeyDownFilter(
        OptBackupDirEdit, [this](int key) { return OptBackupDirEditKeyDown(key); }));

    TAction *datSav = ActionList1->Find(QStringLiteral("DatSavAction"));
    connect(datSav, &QAction::triggered, this, &TKalvoranForm::DatSavExecute);
    connect(datSav, &QAction::changed, DatSavBtn,
            [this, datSav] { DatSavBtn->setEnabled(datSav->isEnabled()); });
    connect(SavYearComboBox, &QComboBox::currentIndexChanged, this,
            &TKalvoranForm::DatSavActionUpdate);
    DatSavActionUpdate();
    DatSavBtn->setEnabled(datSav->isEnabled());
}

QString TKalvoranForm::ChooseDataPageFile(FileChoice mode, const QString &title,
                                          const QString &folder)
{
    if (DataFileDialog)
        return DataFileDialog(mode, title, folder, kTextFilter);
    if (mode == FileChoice::Folder)
        return QFileDialog::getExistingDirectory(this, title, folder, QFileDialog::ShowDirsOnly);
    QFileDialog dialog(this, title, folder, kTextFilter);
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    if (mode == FileChoice::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave); // asks before replacing a file
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile); // a new name starts empty
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool TKalvoranForm::RefuseRoleClash(const QString &path, FileRole role)
{
    std::vector<RoleFile> roles = {{FileRole::Data, DataFilePath}, {FileRole::Info, InfoFilePath}};
    for (int page = 0; page < kMemoPageCount; ++page)
        roles.push_back({MemoFileRole(page), Memo.MemoFilePaths[page]});
    const auto clash = RoleClash(path, role, roles);
    if (clash)
        ErrorMessage(RoleClashText(path, *clash));
    return clash.has_value();
}

void TKalvoranForm::DataFilePathChanged()
{
    Memo.OtherRoles = MemoOtherRoles();
    Data.ReadOnly = DataLock.Acquire(DataFilePath) == DataFileLock::Result::InUse;
    if (Data.ReadOnly)
        WarningMessage(DataFileInUseText(DataFilePath));
    OptDatFileEdit->setText(DataFilePath);
    DatSavActionUpdate();
}

bool TKalvoranForm::KeepRefusedNotes()
{
    CommitComposition();
    Model.StoreWeekEdits();
    return !NotesNeedAnotherFile(Data, DataFilePath) || SaveNotesElsewhere();
}

bool TKalvoranForm::SaveNotesElsewhere()
{
    for (;;) {
        const QString chosen = ChooseDataPageFile(
            FileChoice::Save, QStringLiteral("入力した予定の保存先の選択"), DataDirPath);
        if (chosen.isEmpty())
            return false;
        // A failed save has said why; the user may pick another file.
        if (RefuseRoleClash(chosen, FileRole::Data)
            || !SaveNotesToChosenFile(Data, chosen, SaveOptions(), *this))
            continue;
        DataFilePath = chosen;
        DataDirPath = QFileInfo(chosen).absolutePath();
        DataFilePathChanged();
        Model.NotesChanged();
        return true;
    }
}

void TKalvoranForm::RefDataBtnClick()
{
    const QString chosen = ChooseDataPageFile(
        FileChoice::Open, QStringLiteral("予定データファイルの選択"), DataDirPath);
    if (chosen.isEmpty() || RefuseUnreadableChoice(chosen, *this)
        || RefuseRoleClash(chosen, FileRole::Data))
        return;
    // The notes in memory must be on disk before another file replaces them.
    if (!KeepRefusedNotes())
        return;
    if (!DataFilePath.isEmpty()) {
        Model.StoreWeekEdits();
        const QByteArray state = SyncStateBytes();
        if (SaveDataForSwitch(Data, DataFilePath, SaveOptions(), *this))
            SyncStateSaved(state);
        else if (!SaveNotesElsewhere())
            return;
        Model.NotesChanged();
    }
    // A sync of the old file's notes must not reach the new file's.
    SyncLeaveDataFile();
    const QString previous = DataFilePath;
    const bool wasReadOnly = Data.ReadOnly;
    DataFilePath = chosen;
    DataDirPath = QFileInfo(chosen).absolutePath();
    // The lock moves with the file; a file another program holds opens read-only.
    LockDataFile();
    if (LoadDataFile(Data, DataFilePath, *this)) {
        SeparateKnownOrder(Data);
        SyncDataFileLoaded();
        Memo.OtherRoles = MemoOtherRoles();
        OptDatFileEdit->setText(DataFilePath);
        Model.NotesChanged();
    } else {
        DataFilePath = previous;
        Data.ReadOnly = DataLock.Acquire(DataFilePath) == DataFileLock::Result::InUse
                        || wasReadOnly;
    }
    DatSavActionUpdate();
    OptionChanged();
}

void TKalvoranForm::RefInfoBtnClick()
{
    const QString chosen
        = ChooseDataPageFile(FileChoice::Open, QStringLiteral("拡張情報ファイルの選択"), DataDirPath);
    if (chosen.isEmpty())
        return;
    if (!RefuseRoleClash(chosen, FileRole::Info)
        && ChooseInfoFile(InfoList, InfoFilePath, chosen, *this)) {
        OptInfFileEdit->setText(InfoFilePath);
        Memo.OtherRoles = MemoOtherRoles();
    }
    OptionChanged();
}

bool TKalvoranForm::OptInfFileEditKeyDown(int key)
{
    if (key != Qt::Key_Delete)
        return false;
    InfoFilePath.clear();
    OptInfFileEdit->clear();
    OptInfFileEdit->repaint();
    InfoList.Clear();
    Memo.OtherRoles = MemoOtherRoles();
    OptionChanged();
    return true;
}

void TKalvoranForm::RefBackupBtnClick()
{
    const QString chosen = ChooseDataPageFile(
        FileChoice::Folder, QStringLiteral("バックアップ先の選択"), BackupDirPath);
    if (ChooseBackupFolder(BackupDirPath, chosen, *this))
        OptBackupDirEdit->setText(BackupDirPath);
}

bool TKalvoranForm::OptBackupDirEditKeyDown(int key)
{
    if (key != Qt::Key_Delete)
        return false;
    BackupDirPath.clear();
    OptBackupDirEdit->clear();
    OptBackupDirEdit->repaint();
    return true;
}

void TKalvoranForm::UpdateSaveYearList()
{
    SavYearComboBox->clear();
    SavYearComboBox->addItems(SaveYearList(Data.DataList, Model.TodayYear));
    if (SavYearComboBox->count() > 0)
        SavYearComboBox->setCurrentIndex(0);
    DatSavActionUpdate();
}

void TKalvoranForm::DatSavActionUpdate()
{
    ActionList1->Find(QStringLiteral("DatSavAction"))
        ->setEnabled(!DataFilePath.isEmpty() && SavYearComboBox->currentIndex() >= 0);
}

void TKalvoranForm::DatSavExecute()
{
    DatSavActionUpdate();
    if (!ActionList1->Find(QStringLiteral("DatSavAction"))->isEnabled())
        return;
    const QString chosen = ChooseDataPageFile(
        FileChoice::Save, QStringLiteral("今年以前のデータを整理して保存"), DataDirPath);
    // The data file itself has its own message below.
    if (chosen.isEmpty()
        || (!IsSameFile(chosen, DataFilePath) && RefuseRoleClash(chosen, FileRole::Archive)))
        return;
    Model.StoreWeekEdits();
    // What the button says: the chosen year and those before it.
    const int throughYear = SavYearComboBox->currentText().toInt();
    if (ArchivePastYears(Data, chosen, DataFilePath, throughYear, SaveUtf8CheckBox->isChecked(),
                         *this)) {
        Model.NotesChanged();
        UpdateSaveYearList();
        SyncEditsSince = true;
    }
}

void TKalvoranForm::MergeBtnClick()
{
    const QString chosen = ChooseDataPageFile(
        FileChoice::Open, QStringLiteral("マージするデータファイルの選択"), DataDirPath);
    if (chosen.isEmpty())
        return;
    Model.StoreWeekEdits();
    const int count = MergeChosenFile(Data, chosen, DataFilePath, *this);
    if (count < 0)
        return;
    if (count > 0) {
        Model.NotesChanged();
        SyncEditsSince = true;
        UpdateSaveYearList();
        OptionChanged();
    }
    ReportMergeResult(count, *this);
}
