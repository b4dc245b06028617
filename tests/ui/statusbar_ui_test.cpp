// The status bar of the real window: its layout, the panes after a date
// change and on the timer, midnight, and double-clicks on the count dates.
#include <QCheckBox>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include "UiTestUtil.h"
#include "calendar/DateUtil.h"
#include "calendar/ProgramClock.h"
#include "model/StatusBar.h"
#include "options/ActionList1.h"

namespace {

class StatusBarWindowTest : public WindowTest {
protected:
    void StartWindow(const QString &debugTime, const QString &options = QString())
    {
        WriteIni(QStringLiteral("[Test]\nDebugTime=%1\n[Option]\n%2").arg(debugTime, options));
        form = Start();
    }

    void Select(int year, int month, int day) { form->SelectDate(*EncodeDate(year, month, day)); }

    CalDate Selected() const
    {
        return {form->Model.SelYear, form->Model.SelMonth, form->Model.SelDay};
    }

    QString Pane(int i) const
    {
        QLabel *panes[] = {form->RzStatusPane1, form->RzStatusPane2, form->RzStatusPane3};
        return panes[i - 1]->text();
    }

    // x in pane 3 of the middle of text's first occurrence.
    int MiddleOf(const QString &text) const
    {
        const QFontMetrics metrics(form->RzStatusPane3->font());
        const QString caption = Pane(3);
        const qsizetype at = caption.indexOf(text);
        EXPECT_GE(at, 0) << text.toStdString();
        return StatusPane3Margin + metrics.horizontalAdvance(caption.left(at))
               + metrics.horizontalAdvance(text) / 2;
    }

    void DoubleClickPane3(int x)
    {
        QTest::mouseDClick(form->RzStatusPane3, Qt::LeftButton, {},
                           QPoint(x, form->RzStatusPane3->height() / 2));
    }

    std::unique_ptr<TKalvoranForm> form;
};

TEST_F(StatusBarWindowTest, LayoutFromTheStatusBarFont)
{
    StartWindow(QStringLiteral("2027/01/22 21:05"));
    const QFontMetrics metrics(form->RzStatusBar1->font());
    EXPECT_EQ(form->RzStatusBar1->height(), metrics.height() + 4);
    EXPECT_EQ(form->RzStatusPane1->width(), metrics.horizontalAdvance(StatusPane1Sample));
    EXPECT_EQ(form->RzStatusPane2->width(), metrics.horizontalAdvance(StatusPane2Sample));
    EXPECT_GT(form->RzStatusPane3->width(), 100);
    EXPECT_TRUE(form->Timer1->isActive());
}

struct PaneCase {
    CalDate selected;
    const char *pane2;
    const char *pane3;
};

// Today 22 Jan 2027; count dates 1 Feb 2027 and 1 Dec 2026, counted from
// today: 10 days to go and 52 days past, whatever is selected.
const PaneCase kFromToday[] = {
    {{2027, 1, 22}, " 本日", "<27/02/01> まで10日   <26/12/01> から52日"},
    {{2027, 1, 25}, "3日後", "<27/02/01> まで10日   <26/12/01> から52日"},
    {{2026, 1, 22}, "365日前", "<27/02/01> まで10日   <26/12/01> から52日"},
};

TEST_F(StatusBarWindowTest, PanesAfterEverySelection)
{
    StartWindow(QStringLiteral("2027/01/22 21:05"),
                QStringLiteral("CountDate=2027/02/01\nCountDate2=2026/12/01\n"));
    for (const PaneCase &c : kFromToday) {
        SCOPED_TRACE(c.pane2);
        Select(c.selected.year, c.selected.month, c.selected.day);
        EXPECT_TRUE(Pane(1).startsWith(QStringLiteral("21:05  月齢 "))) << Pane(1).toStdString();
        EXPECT_EQ(Pane(2), QString::fromUtf8(c.pane2));
        EXPECT_EQ(Pane(3), QString::fromUtf8(c.pane3));
    }

    // Counted from the selection: on count date 1 it reads 当日! after the
    // pattern's blank.
    form->CntCurPosCheckBox->setChecked(true);
    Select(2027, 2, 1);
    EXPECT_EQ(Pane(3), QStringLiteral("<27/02/01>  当日!   <26/12/01> から62日"));
}

TEST_F(StatusBarWindowTest, OnlyTheSecondCountDate)
{
    StartWindow(QStringLiteral("2027/01/22 21:05"), QStringLiteral("CountDate2=2027/01/01\n"));
    EXPECT_EQ(Pane(3), QStringLiteral("<27/01/01> から21日"));
}

TEST_F(StatusBarWindowTest, SelectedDayMoonFollowsTheSelectionAtOnce)
{
    // 21:05 on 22 Jan 2027 is minutes before the full moon (21:17): still
    // waxing; ten days later the moon is waning.
    StartWindow(QStringLiteral("2027/01/22 21:05"), QStringLiteral("SttMoonInf=1\n"));
    const QString today = Pane(1);
    EXPECT_TRUE(today.endsWith(QStringLiteral("↑)"))) << today.toStdString();
    Select(2027, 2, 1);
    const QString later = Pane(1);
    EXPECT_TRUE(later.endsWith(QStringLiteral("↓)"))) << later.toStdString();
    // The clock time stays the current one.
    EXPECT_TRUE(later.startsWith(QStringLiteral("21:05  月齢 "))) << later.toStdString();
    MoonInfo moon;
    moon.time = *EncodeDate(2027, 2, 1) + EncodeTime(21, 5, 0, 0);
    ComputeMoonInfo(moon);
    EXPECT_EQ(later, MoonPaneText(21, 5, moon));

    // Without the option pane 1 shows the moon of now, whatever is selected.
    form->SttMoonInfCheckBox->setChecked(false);
    Select(2027, 3, 1);
    MoonInfo now;
    now.time = *EncodeDate(2027, 1, 22) + EncodeTime(21, 5, 0, 0);
    ComputeMoonInfo(now);
    EXPECT_EQ(Pane(1), MoonPaneText(21, 5, now));
}

TEST_F(StatusBarWindowTest, MidnightMovesTodayOn)
{
    StartWindow(QStringLiteral("2027/01/22 23:59:58"),
                QStringLiteral("CountDate=2027/02/01\n"));
    ASSERT_EQ(Pane(2), QStringLiteral(" 本日"));
    EXPECT_EQ(Pane(3), QStringLiteral("<27/02/01> まで10日"));
    SetDebugTime(QStringLiteral("2027/01/23 00:00:01"));
    // The running one-second timer notices the new day.
    ASSERT_TRUE(WaitFor([this] { return Pane(2) == QStringLiteral("1日前"); }, 3000));
    EXPECT_EQ(Pane(3), QStringLiteral("<27/02/01> まで9日"));
    EXPECT_TRUE(Pane(1).startsWith(QStringLiteral("00:00  "))) << Pane(1).toStdString();
    EXPECT_EQ(form->Clock.Today(), (CalDate{2027, 1, 23}));
    EXPECT_EQ(form->Model.TodayDay, 23);
    EXPECT_EQ(form->Model.TodayWday, 7);
    EXPECT_EQ(form->Clock.TodayWday, 7);
    // The selection itself stays.
    EXPECT_EQ(Selected(), (CalDate{2027, 1, 22}));
    // Today's button goes to the new day.
    form->ActionList1->Find(QStringLiteral("TodayAction"))->trigger();
    EXPECT_EQ(Selected(), (CalDate{2027, 1, 23}));
    SetDebugTime(QString());
}

TEST_F(StatusBarWindowTest, DoubleClickOnACountDateSelectsIt)
{
    StartWindow(QStringLiteral("2027/01/22 21:05"),
                QStringLiteral("CountDate=2027/02/01\nCountDate2=2026/12/01\n"));
    ASSERT_EQ(Pane(3), QStringLiteral("<27/02/01> まで10日   <26/12/01> から52日"));

    DoubleClickPane3(MiddleOf(QStringLiteral("<26/12/01>")));
    EXPECT_EQ(Selected(), (CalDate{2026, 12, 1}));

    DoubleClickPane3(MiddleOf(QStringLiteral("<27/02/01>")));
    EXPECT_EQ(Selected(), (CalDate{2027, 2, 1}));

    // Date 1 reaches from the left edge; its day count words do not count.
    Select(2027, 1, 5);
    DoubleClickPane3(1);
    EXPECT_EQ(Selected(), (CalDate{2027, 2, 1}));

    Select(2027, 1, 5);
    DoubleClickPane3(MiddleOf(QStringLiteral("から52日")));
    DoubleClickPane3(MiddleOf(QStringLiteral("まで10日")));
    const QFontMetrics metrics(form->RzStatusPane3->font());
    DoubleClickPane3(StatusPane3Margin + metrics.horizontalAdvance(Pane(3)) + 20);
    EXPECT_EQ(Selected(), (CalDate{2027, 1, 5}));
}

} // namespace
