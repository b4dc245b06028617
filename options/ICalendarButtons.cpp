// The iCalendar buttons of the options page "データ": thin handlers around
// data/ICalendar.
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QPushButton>

#include "app/Unit1.h"
#include "data/DataMaintenance.h"
#include "data/ICalendar.h"

namespace {

const QString kFilter = QStringLiteral("iCalendar (*.ics *.ICS)");

} // namespace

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
    Model.StoreWeekEdits(); // what is typed in the week goes along
    ExportICalendarFile(Data.DataList, chosen, QDateTime::currentDateTimeUtc(), *this,
                        DataFilePath);
}

void TKalvoranForm::ICalImportBtnClick()
{
    const QString title = QStringLiteral("取り込むiCalendarファイルの選択");
    QString chosen;
    if (ICalFileDialog)
        chosen = ICalFileDialog(false, title, DocumentsFolder(), kFilter);
    else
        chosen = QFileDialog::getOpenFileName(this, title, DocumentsFolder(), kFilter);
    if (chosen.isEmpty())
        return;
    Model.StoreWeekEdits();
    const std::optional<int> taken = ImportICalendarFile(Data, chosen, *this);
    if (!taken)
        return;
    if (*taken > 0) {
        // As after a merge: the note index and the year list anew, then the
        // option-change handler rebuilds every cell and repaints.
        Model.NotesChanged();
        SavYearComboBox->clear();
        SavYearComboBox->addItems(SaveYearList(Data.DataList, Model.TodayYear));
        if (SavYearComboBox->count() > 0)
            SavYearComboBox->setCurrentIndex(0);
        OptionChanged();
    }
    ReportICalendarImport(*taken, *this);
}

QString TKalvoranForm::DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}
