// The other calendars on the options page "データ": the list with name,
// colour and shown or not, adding an iCalendar file, its colour and removing
// it. The layer itself is the core's (data/OtherCalendars.h).
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/Unit1.h"
#include "sync/SyncedCalendars.h"
#include "views/MonthView.h"
#include "views/PaintBox.h"
#include "views/Painting.h"

namespace {

// Both spellings are listed for file dialogs that match names case-sensitively.
const QString kFilter = QStringLiteral("iCalendar (*.ics *.ICS)");

// For size 16 the colour covers 14 by 14 pixels inside a grey outline of one pixel. The border
// keeps a colour close to the list's background visible.
QIcon Swatch(const QColor &color, int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(1, 1, size - 2, size - 2, color);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // An outline drawn with a one-pixel pen extends one pixel past the given width and height,
    // hence size - 1.
    painter.drawRect(0, 0, size - 1, size - 1);
    return QIcon(pixmap);
}

} // namespace

// Call it once, after setupOptionPages has created the controls; a second call would connect
// everything twice and run each handler twice per click.
void TKalvoranForm::ConnectOtherCalendarsPage()
{
    connect(AddOtherCalBtn, &QPushButton::clicked, this, &TKalvoranForm::AddOtherCalBtnClick);
    connect(OtherCalColorBtn, &QPushButton::clicked, this, &TKalvoranForm::OtherCalColorBtnClick);
    connect(DelOtherCalBtn, &QPushButton::clicked, this, &TKalvoranForm::DelOtherCalBtnClick);
    connect(OtherCalListBox, &QListWidget::itemDoubleClicked, OtherCalListBox,
            qOverload<QListWidgetItem *>(&QListWidget::editItem));
    // A tick shows or hides a calendar, an edited text renames it.
    connect(OtherCalListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // Rows of the list box and entries of Others.list correspond by index, which is how an
        // item finds its calendar.
        const int row = OtherCalListBox->row(item);
        if (row < 0 || size_t(row) >= Others.list.size())
            return;
        OtherCalendar &calendar = Others.list[size_t(row)];
        // A name of blanks only is not stored. The refill that follows then puts the old name back
        // into the list.
        const QString name = item->text().trimmed();
        calendar.visible = item->checkState() == Qt::Checked;
        if (!name.isEmpty())
            calendar.name = name;
        OtherCalendarsChanged();
    });
    connect(OtherCalListBox, &QListWidget::currentRowChanged, this, &TKalvoranForm::EnableOtherCalendarButtons);
    // A new mark or mark colour shows at once.
    connect(Mark4Edit, &QLineEdit::textChanged, CalPaintBox, qOverload<>(&QWidget::update));
    connect(Mark4Edit, &QLineEdit::textChanged, WekBtnPaintBox, qOverload<>(&QWidget::update));
}

QColor TKalvoranForm::OtherCalendarColor(const OtherCalendar &calendar) const
{
    // A calendar without a colour of its own follows the Mark4 slot, so a change of that slot
    // shows in all such calendars.
    return SlotColor(calendar.color ? *calendar.color : ColorSlots[ColorSlot::Mark4]);
}

void TKalvoranForm::FillOtherCalendarList()
{
    // Filling the items would otherwise emit itemChanged, whose handler calls back into this
    // function through OtherCalendarsChanged.
    const QSignalBlocker blocker(OtherCalListBox);
    const int current = OtherCalListBox->currentRow();
    OtherCalListBox->clear();
    const int swatch = OtherCalListBox->fontMetrics().height();
    for (const OtherCalendar &calendar : Others.list) {
        auto *item = new QListWidgetItem(calendar.name, OtherCalListBox);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                       | Qt::ItemIsEditable);
        item->setCheckState(calendar.visible ? Qt::Checked : Qt::Unchecked);
        item->setIcon(Swatch(OtherCalendarColor(calendar), swatch));
        const QString events = calendar.source
            ? QStringLiteral("%1件の予定").arg(calendar.source->EventCount())
            : QStringLiteral("読み込めません");
        // A sync's calendar comes and goes with the sync's settings, not here.
        const QString synced = IsSyncedCalendar(calendar)
            ? QStringLiteral("\n同期で届くカレンダーです（外すには「同期」の設定で）")
            : QString();
        // The form of arg with several strings replaces all places in one pass, so a percent sign
        // in the origin is not taken for a placeholder.
        item->setToolTip(QStringLiteral("%1\n%2%3").arg(calendar.origin, events, synced));
    }
    // Keeps the selected row where possible: with row 2 selected and two entries left, row 1 is
    // chosen. An empty list gives -1, no selection.
    OtherCalListBox->setCurrentRow(std::min(current, OtherCalListBox->count() - 1));
    // The blocker also silences currentRowChanged, so the buttons are updated by hand.
    EnableOtherCalendarButtons(OtherCalListBox->currentRow());
}

void TKalvoranForm::EnableOtherCalendarButtons(int row)
{
    // The sign is tested before the cast, since -1 as size_t would be huge. A synced calendar can
    // be recoloured but not removed.
    const bool chosen = row >= 0 && size_t(row) < Others.list.size();
    OtherCalColorBtn->setEnabled(chosen);
    DelOtherCalBtn->setEnabled(chosen && !IsSyncedCalendar(Others.list[size_t(row)]));
}

// The common last step after an entry is added, removed, renamed, recoloured, shown or hidden:
// first the list, then the days that display its events.
void TKalvoranForm::OtherCalendarsChanged()
{
    FillOtherCalendarList();
    RebuildDayModel();
}

bool TKalvoranForm::AddOtherCalendarFile(const QString &path)
{
    // Has to be looked up before AddCalendarFile changes the list. It only decides whether the
    // message says updated or added.
    const bool known = std::any_of(Others.list.begin(), Others.list.end(), [&path](const OtherCalendar &c) {
        return !c.copyPath.isEmpty() && c.origin == QFileInfo(path).absoluteFilePath();
    });
    const std::optional<int> index = AddCalendarFile(Others, path, OtherCalendarsDir, *this);
    if (!index)
        return false;
    OtherCalListBox->setCurrentRow(*index);
    OtherCalendarsChanged();
    const OtherCalendar &calendar = Others.list[size_t(*index)];
    InfoMessage(QStringLiteral("「%1」を他のカレンダーとして%2しました（%3件の予定）\n"
                               "予定は暦情報に表示されます")
                    .arg(calendar.name, known ? QStringLiteral("更新") : QStringLiteral("追加"))
                    .arg(calendar.source->EventCount()));
    return true;
}

void TKalvoranForm::AddOtherCalBtnClick()
{
    const QString title = QStringLiteral("他のカレンダーとして追加するiCalendarファイルの選択");
    const QString chosen = ICalFileDialog
        ? ICalFileDialog(false, title, DataDirPath, kFilter)
        : QFileDialog::getOpenFileName(this, title, DataDirPath, kFilter);
    // An empty name means the dialog was cancelled.
    if (!chosen.isEmpty())
        AddOtherCalendarFile(chosen);
}

void TKalvoranForm::OtherCalColorBtnClick()
{
    const int row = OtherCalListBox->currentRow();
    if (row < 0 || size_t(row) >= Others.list.size())
        return;
    OtherCalendar &calendar = Others.list[size_t(row)];
    const TColor current = calendar.color ? *calendar.color : ColorSlots[ColorSlot::Mark4];
    // Stays empty when the user cancels; QColorDialog reports that with an invalid colour.
    std::optional<TColor> chosen;
    if (ColorChooser) {
        chosen = ColorChooser(current);
    } else {
        const QColor color = QColorDialog::getColor(SlotColor(current), this);
        if (color.isValid())
            chosen = ArgbToTColor(color.rgb());
    }
    if (!chosen)
        return;
    // From now on the calendar has its own colour and no longer follows Mark4, even if the chosen
    // one is the same.
    calendar.color = *chosen;
    OtherCalendarsChanged();
}

void TKalvoranForm::DelOtherCalBtnClick()
{
    const int row = OtherCalListBox->currentRow();
    // Applies the same conditions as EnableOtherCalendarButtons, so a synced calendar is kept even
    // if this is called while the button is disabled.
    if (row < 0 || size_t(row) >= Others.list.size() || IsSyncedCalendar(Others.list[size_t(row)]))
        return;
    if (!ConfirmMessage(QStringLiteral("他のカレンダー「%1」を削除しますか?\n（ノートは変わりません）")
                            .arg(Others.list[size_t(row)].name)))
        return;
    RemoveCalendar(Others, row);
    OtherCalendarsChanged();
}
