// Options take effect the moment they change: OptionChanged and the wiring
// of the controls that run it.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include "app/Unit1.h"
#include "model/CountDateEntry.h"
#include "options/ActionList1.h"
#include "views/PaintBox.h"

namespace {

struct CountDateControls {
    QLineEdit *year;
    QLineEdit *month;
    QLineEdit *day;
    QAction *menuItem;
    TAction *action;
};

// judge: the user has left the fields or pressed Enter, so a date that
// cannot be is emptied; while typing it only stays unset ("0" on the way to
// "01" is no mistake yet).
void ApplyCountDateEntry(CountDateRec &countDate, const CountDateControls &controls, bool judge)
{
    const CountDateEntry entry = ReadCountDateEntry(
        controls.year->text(), controls.month->text(), controls.day->text(), countDate);
    countDate = entry.date;
    if (entry.clearFields && judge) {
        // Emptied edits would only report an unset date again.
        for (QLineEdit *edit : {controls.year, controls.month, controls.day}) {
            const QSignalBlocker blocker(edit);
            edit->clear();
        }
    }
    if (!countDate.IsSet())
        return;
    controls.menuItem->setText(CountDateMenuText(countDate));
    controls.action->Tag = static_cast<int>(countDate.serial);
}

} // namespace

QList<QWidget *> TKalvoranForm::OptionChangeControls() const
{
    return {SaveUtf8CheckBox, MsgShowCheckBox,  OnceCheckBox,       Chk1CheckBox,
            Chk2CheckBox,     Chk3CheckBox,     Chk4CheckBox,       NoChkCheckBox,
            Mark1Edit,        Mark2Edit,        Mark3Edit,          CntYear1Edit,
            CntMon1Edit,      CntDay1Edit,      CntYear2Edit,       CntMon2Edit,
            CntDay2Edit,      CntCurPosCheckBox, StrWkComboBox,     MonTimComboBox,
            SttMoonInfCheckBox, KoyomiCheckBox};
}

void TKalvoranForm::ConnectOptionPages()
{
    CreateTabStyles();
    ConnectShortCutPage();
    const QList<QLineEdit *> countDateEdits = {CntYear1Edit, CntMon1Edit, CntDay1Edit,
                                               CntYear2Edit, CntMon2Edit, CntDay2Edit};
    for (QWidget *control : OptionChangeControls()) {
        if (auto *box = qobject_cast<QCheckBox *>(control)) {
            connect(box, &QCheckBox::toggled, this, [this, box] { OptionChanged(box); });
        } else if (auto *edit = qobject_cast<QLineEdit *>(control);
                   edit && countDateEdits.contains(edit)) {
            connect(edit, &QLineEdit::textChanged, this, [this, edit] {
                CountDateTyping = true;
                OptionChanged(edit);
                CountDateTyping = false;
            });
            connect(edit, &QLineEdit::editingFinished, this, [this, edit] { OptionChanged(edit); });
        } else if (edit) {
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { OptionChanged(edit); });
        } else if (auto *list = qobject_cast<QComboBox *>(control)) {
            connect(list, &QComboBox::currentIndexChanged, this,
                    [this, list] { OptionChanged(list); });
        }
    }
}

void TKalvoranForm::DisconnectOptionPages()
{
    for (QWidget *control : OptionChangeControls())
        control->disconnect(this);
    TabStyle1ComboBox->disconnect(this);
    TabStyle2ComboBox->disconnect(this);
    DisconnectShortCutPage();
}

void TKalvoranForm::OptionChanged(QObject *sender)
{
    Q_UNUSED(sender);
    // Start-up fills the controls before the window is shown; code elsewhere
    // may change them while another page is in front.
    if (!isVisible() || RzPageControl1->currentWidget() != OptSheet)
        return;

    if (MonTimComboBox->currentIndex() >= 0)
        Model.MoonHour = static_cast<uint16_t>(MonTimComboBox->currentIndex());

    ApplyCountDateEntry(CountDate1, {CntYear1Edit, CntMon1Edit, CntDay1Edit, MovCntDay1Item,
                                     ActionList1->Find(QStringLiteral("CntDay1Action"))},
                        !CountDateTyping);
    ApplyCountDateEntry(CountDate2, {CntYear2Edit, CntMon2Edit, CntDay2Edit, MovCntDay2Item,
                                     ActionList1->Find(QStringLiteral("CntDay2Action"))},
                        !CountDateTyping);

    if (StrWkComboBox->currentIndex() >= 0)
        Model.WeekStart = StrWkComboBox->currentIndex();
    Model.Sources.showKoyomi = KoyomiCheckBox->isChecked();

    // Switching to this page stored the week edits; storing again keeps any
    // edit made since, before the week is rebuilt from the notes.
    Model.StoreWeekEdits();
    Model.WeekRow = Model.RowOfDay(Model.SelYear, Model.SelMonth, Model.SelDay);
    Model.ForceRebuild = true;
    Model.DayChanged();
    MemRzTabControlChange(MemRzTabControl->currentIndex());
    CalendarViewsChanged();
    // The status bar's count dates and moon pane follow at once, not at the
    // next tick.
    Timer1Timer();
}
