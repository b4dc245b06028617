#include "options/ICalendarOpenDialog.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ICalendarOpenDialog::ICalendarOpenDialog(const QString &path, const QDate &horizon, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ICalOpenDialog"));
    setWindowTitle(QStringLiteral("iCalendarファイル"));
    auto *layout = new QVBoxLayout(this);
    auto *file = new QLabel(this);
    file->setTextFormat(Qt::PlainText);
    file->setText(QStringLiteral("%1\nをどうしますか?").arg(QFileInfo(path).fileName()));
    file->setToolTip(path);
    layout->addWidget(file);

    auto *notesInfo = new QLabel(
        QStringLiteral("ノートに取り込む: 予定を日ごとの予定1に書き込みます。"
                       "もう一度取り込んでも重複せず、更新された予定は書き換えます。"),
        this);
    notesInfo->setWordWrap(true);
    layout->addWidget(notesInfo);
    auto *horizonRow = new QHBoxLayout;
    auto *horizonLabel = new QLabel(QStringLiteral("終わりのない繰り返しを書き込む最後の日:"), this);
    horizonEdit = new QDateEdit(horizon, this);
    horizonEdit->setObjectName(QStringLiteral("ICalHorizonEdit"));
    horizonEdit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    horizonEdit->setCalendarPopup(true);
    horizonEdit->setDateRange(QDate(1900, 1, 1), QDate(2100, 12, 31));
    horizonLabel->setBuddy(horizonEdit);
    horizonRow->addWidget(horizonLabel);
    horizonRow->addWidget(horizonEdit);
    horizonRow->addStretch(1);
    layout->addLayout(horizonRow);
    auto *calendarInfo = new QLabel(
        QStringLiteral("他のカレンダーとして追加: ファイルの写しを読み取り専用のカレンダーとして、"
                       "暦情報に予定を表示します（ノートは変わりません）。"),
        this);
    calendarInfo->setWordWrap(true);
    layout->addWidget(calendarInfo);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *notes = buttons->addButton(QStringLiteral("ノートに取り込む"), QDialogButtonBox::AcceptRole);
    notes->setObjectName(QStringLiteral("ICalToNotesBtn"));
    QPushButton *calendar
        = buttons->addButton(QStringLiteral("他のカレンダーとして追加"), QDialogButtonBox::AcceptRole);
    calendar->setObjectName(QStringLiteral("ICalAsCalendarBtn"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ICalCancelBtn"));
    cancel->setDefault(true);
    connect(notes, &QPushButton::clicked, this, [this] {
        choice = ICalendarChoice::Notes;
        accept();
    });
    connect(calendar, &QPushButton::clicked, this, [this] {
        choice = ICalendarChoice::Calendar;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QDate ICalendarOpenDialog::Horizon() const
{
    return horizonEdit->date();
}
