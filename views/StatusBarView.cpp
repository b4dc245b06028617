// The status bar of the main window and its one-second tick. The pane texts
// and the clock state are in model/StatusBar.h.
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QStatusBar>

#include "app/Unit1.h"
#include "calendar/ProgramClock.h"
#include "views/PaintBox.h"
#include "views/Painting.h"

void TKalvoranForm::LayoutStatusBar()
{
    const QFont barFont = SlotFont(FontSlots[FontSlot::SttBarFont], font());
    RzStatusBar1->setFont(barFont);
    RzStatusBar1->setSizeGripEnabled(false);
    ApplyStatusBarColors();

    const QFontMetrics metrics(barFont);
    RzStatusBar1->setFixedHeight(QFontMetrics(barFont).height() + 4);
    for (QLabel *pane : {RzStatusPane1, RzStatusPane2, RzStatusPane3}) {
        pane->setTextFormat(Qt::PlainText);
        pane->setContentsMargins(0, 0, 0, 0);
        pane->setMargin(0);
    }
    RzStatusPane1->setFixedWidth(metrics.horizontalAdvance(StatusPane1Sample));
    RzStatusPane2->setFixedWidth(metrics.horizontalAdvance(StatusPane2Sample));
    RzStatusPane3->setIndent(StatusPane3Margin);
}

void TKalvoranForm::Timer1Timer(QObject *sender)
{
    const bool forced = sender == nullptr;
    const StatusBarClock::TickResult tick
        = Clock.Timer1Timer(CurrentDateTime(), SelectedDate(), forced);
    // The day model's today follows the clock's, so that the grid's today
    // colour and the day counts move on together at midnight.
    const CalDate today = Clock.Today();
    if (tick.todayChanged
        || !(today == CalDate{Model.TodayYear, Model.TodayMonth, Model.TodayDay})) {
        Model.SetToday(today);
        CalendarViewsChanged();
    }
    const StatusPaneTexts texts
        = StatusPanes(Clock, SelectedDate(), SttMoonInfCheckBox->isChecked(),
                      CntCurPosCheckBox->isChecked(), CountDate1, CountDate2);
    RzStatusPane1->setText(texts.pane1);
    RzStatusPane2->setText(texts.pane2);
    RzStatusPane3->setText(texts.pane3);
}

void TKalvoranForm::RzStatusPane3DblClick(int x)
{
    const QString caption = RzStatusPane3->text();
    if (caption.isEmpty())
        return;
    const QFontMetrics metrics(RzStatusPane3->font());
    const std::optional<DateSerial> target
        = CountDateAtX(caption, x, CountDate1, CountDate2,
                       [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
    if (target)
        SelectDate(*target);
}
