// The window without a mouse: which controls take the focus and in which
// order, and what the keys do where the focus is. Keys go through the window
// to the widget that has the focus, shortcuts first, as the desktop delivers
// them.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "UiTestUtil.h"
#include "app/Help.h"
#include "calendar/DateUtil.h"
#include "views/KeyboardNavigation.h"
#include "views/PaintBox.h"

inline void PrintTo(const CalDate &d, std::ostream *os)
{
    *os << d.year << "/" << d.month << "/" << d.day;
}

namespace {

// 3 November 2026 is a Tuesday (文化の日); with the week starting on Sunday
// its month begins in cell 0 and its week runs from the 1st to the 7th.
const QString kSettings = QStringLiteral("[Test]\nDebugTime=2026/11/03 21:00\n");

class KeyboardTest : public WindowTest {
protected:
    void StartWith(const QString &more = QString())
    {
        WriteIni(kSettings + more);
        form = Start();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(WaitFor([this] { return form->CellWidth > 0 && form->WekLayout.WeekRowHeight > 0; }));
    }

    void Select(const CalDate &date)
    {
        form->SelectDate(*EncodeDate(date.year, date.month, date.day));
    }

    CalDate Selected() const { return form->SelectedDate(); }

    static QString FocusName()
    {
        QWidget *focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QStringLiteral("(none)");
    }

    // A key pressed by the user: the window hands it to its focus widget.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->windowHandle(), static_cast<Qt::Key>(key), modifiers);
    }

    void FocusOn(QWidget *widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([widget] { return QApplication::focusWidget() == widget; }))
            << widget->objectName().toStdString() << " has no focus; " << FocusName().toStdString();
    }

    int CellOf(int day) const
    {
        for (int n = 0; n < kMonthCellCount; ++n)
            if (form->Model.MonthCells[n].day == day)
                return n;
        return -1;
    }

    std::unique_ptr<TKalvoranForm> form;
};

TEST_F(KeyboardTest, KeysOnTheFocusedGridMoveTheSelection)
{
    StartWith();
    struct Case {
        CalDate from;
        int key;
        Qt::KeyboardModifiers modifiers;
        CalDate to;
    };
    // The movement commands' steps: a month forward is the next month's 1st,
    // back the previous month's last day; a year keeps month and day (29
    // February becomes the 28th); Home is today, 3 November 2026.
    const Case cases[] = {
        {{2026, 11, 3}, Qt::Key_Right, {}, {2026, 11, 4}},
        {{2026, 11, 1}, Qt::Key_Left, {}, {2026, 10, 31}},
        {{2026, 11, 3}, Qt::Key_Down, {}, {2026, 11, 10}},
        {{2026, 1, 5}, Qt::Key_Up, {}, {2025, 12, 29}},
        {{2026, 12, 31}, Qt::Key_Right, {}, {2027, 1, 1}},
        {{2026, 11, 15}, Qt::Key_PageDown, {}, {2026, 12, 1}},
        {{2026, 3, 15}, Qt::Key_PageUp, {}, {2026, 2, 28}},
        {{2024, 2, 29}, Qt::Key_PageDown, Qt::ControlModifier, {2025, 2, 28}},
        {{2026, 11, 3}, Qt::Key_PageUp, Qt::ControlModifier, {2025, 11, 3}},
        {{2027, 5, 5}, Qt::Key_Home, {}, {2026, 11, 3}},
        {{2026, 11, 30}, Qt::Key_Down, Qt::KeypadModifier, {2026, 12, 7}},
        // Keys the grid does not use leave the day alone.
        {{2026, 11, 3}, Qt::Key_Right, Qt::ControlModifier, {2026, 11, 3}},
        {{2026, 11, 3}, Qt::Key_End, {}, {2026, 11, 3}},
        {{2026, 11, 3}, Qt::Key_A, {}, {2026, 11, 3}},
    };
    for (const Case &c : cases) {
        Select(c.from);
        FocusOn(form->CalPaintBox);
        Press(c.key, c.modifiers);
        EXPECT_EQ(Selected(), c.to) << "from " << c.from.year << "/" << c.from.month << "/"
                                    << c.from.day << " key " << std::hex << c.key;
        // The focus stays on the grid, so that the next key moves on.
        EXPECT_EQ(FocusName(), QStringLiteral("CalPaintBox"));
    }
}

TEST_F(KeyboardTest, ArrowsWalkTheGridFromAClick)
{
    StartWith();
    const QPoint centre = form->CalGeometry().CellRect(CellOf(10)).center();
    QTest::mouseClick(form->CalPaintBox, Qt::LeftButton, {}, centre);
    ASSERT_EQ(Selected(), (CalDate{2026, 11, 10}));
    // The click gave the grid the focus, which it keeps while the day changes.
    ASSERT_EQ(FocusName(), QStringLiteral("CalPaintBox"));
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Right);
    Press(Qt::Key_Up);
    EXPECT_EQ(Selected(), (CalDate{2026, 11, 6}));
    EXPECT_EQ(FocusName(), QStringLiteral("CalPaintBox"));
}

TEST_F(KeyboardTest, F1AfterAClickOnTheCalendarOpensItsTopic)
{
    StartWith();
    FocusOn(form->WeekEditors[2]);
    QTest::mouseClick(form->CalPaintBox, Qt::LeftButton, {},
                      form->CalGeometry().CellRect(CellOf(12)).center());
    Press(Qt::Key_F1);
    ASSERT_TRUE(form->HelpForm && form->HelpForm->isVisible());
    EXPECT_EQ(form->HelpForm->CurrentPage(), HelpTopicAddress(4));
    form->HelpForm->hide();
}

TEST_F(KeyboardTest, EnterGoesIntoTheDaysWeekEditor)
{
    StartWith();
    Select({2026, 11, 5});
    FocusOn(form->CalPaintBox);
    Press(Qt::Key_Return);
    // Thursday's editor, row 4 of a week starting on Sunday.
    EXPECT_EQ(FocusName(), QStringLiteral("WeekEditor4"));

    // From another page the week page comes first.
    form->RzPageControl1->setCurrentWidget(form->FindSheet);
    FocusOn(form->CalPaintBox);
    Press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form->RzPageControl1->currentWidget(), form->WeekSheet);
    EXPECT_EQ(FocusName(), QStringLiteral("WeekEditor4"));
}

TEST_F(KeyboardTest, MenuKeyOpensTheCalendarMenuAtTheSelectedDay)
{
    StartWith();
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        Select({2026, 11, 18});
        FocusOn(form->CalPaintBox);
        Press(key, modifiers);
        ASSERT_TRUE(WaitFor([this] { return form->CalPopupMenu->isVisible(); })) << key;
        // Refreshed before it opened, and opened at the day, not at the corner.
        EXPECT_TRUE(form->NxtFulMonItem->text().startsWith(QStringLiteral("次の満月(&F) ")));
        const QRect cell = form->CalGeometry().CellRect(CellOf(18));
        const QPoint cellBottom = form->CalPaintBox->mapToGlobal(
            QPoint(cell.left() + cell.width() / 2, cell.bottom()));
        EXPECT_EQ(form->CalPopupMenu->pos(), cellBottom);
        form->CalPopupMenu->hide();
        EXPECT_EQ(Selected(), (CalDate{2026, 11, 18}));
    }
}

TEST_F(KeyboardTest, TabOrderRunsFromTheCalendarToThePageTabs)
{
    StartWith();
    FocusOn(form->CalPaintBox);
    const QStringList expected = {
        "CalPaintBox",    "HelpButton",   "BefYearBtn",  "BefMonBtn",   "TodayBtn",
        "NxtMonBtn",      "NxtYearBtn",   "WekBtnPaintBox", "WeekEditor0", "WeekEditor1",
        "WeekEditor2",    "WeekEditor3",  "WeekEditor4", "WeekEditor5", "WeekEditor6",
        "BefWekBtn",      "TodayBtn2",    "NxtWekBtn",   "MemRzTabControl",
        "qt_tabwidget_tabbar",
    };
    QStringList forward = {FocusName()};
    for (qsizetype i = 1; i <= expected.size(); ++i) {
        Press(Qt::Key_Tab);
        forward << FocusName();
    }
    // Round the window and back to the calendar.
    EXPECT_EQ(forward, expected + QStringList{"CalPaintBox"});

    QStringList backward = {FocusName()};
    for (qsizetype i = 1; i <= expected.size(); ++i) {
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(FocusName());
    }
    EXPECT_EQ(backward, expected + QStringList{"CalPaintBox"});
}

TEST_F(KeyboardTest, TabInAWeekEditorMovesOnAndPastingATabStillWorks)
{
    StartWith();
    QPlainTextEdit *tuesday = form->WeekEditors[2];
    FocusOn(tuesday);
    QTest::keyClicks(tuesday, QStringLiteral("meeting"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), QStringLiteral("WeekEditor3"));
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), QStringLiteral("WeekEditor2"));
    EXPECT_EQ(tuesday->toPlainText(), QStringLiteral("meeting"));

    QApplication::clipboard()->setText(QStringLiteral("\t10:00"));
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(tuesday->toPlainText(), QStringLiteral("meeting\t10:00"));
    EXPECT_EQ(form->Model.WeekCells[2].text[0], QStringLiteral("meeting\t10:00"));

    // Ctrl+Tab still turns the pages.
    const int page = form->RzPageControl1->currentIndex();
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(form->RzPageControl1->currentIndex(), page);
}

TEST_F(KeyboardTest, DayButtonsTakeTheFocusAndSelectWithEnter)
{
    StartWith();
    FocusOn(form->WekBtnPaintBox);
    // The keyboard starts on the selected day, Tuesday in row 2.
    EXPECT_EQ(form->WekFocusRow, 2);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(Selected(), (CalDate{2026, 11, 3})); // moving selects nothing yet
    Press(Qt::Key_Return);
    EXPECT_EQ(Selected(), (CalDate{2026, 11, 5}));
    EXPECT_EQ(FocusName(), QStringLiteral("WekBtnPaintBox"));

    // Space on the selected day zooms its editor, as a click does, and back.
    Press(Qt::Key_Space);
    EXPECT_TRUE(form->WeekZoomed);
    EXPECT_TRUE(form->WeekEditors[4]->isVisibleTo(form.get()));
    EXPECT_FALSE(form->WeekEditors[3]->isVisibleTo(form.get()));
    EXPECT_EQ(FocusName(), QStringLiteral("WekBtnPaintBox"));
    Press(Qt::Key_Space);
    EXPECT_FALSE(form->WeekZoomed);

    // Enter on the selected day goes into its editor.
    Press(Qt::Key_Return);
    EXPECT_EQ(FocusName(), QStringLiteral("WeekEditor4"));

    // The menu key selects the day it is on before the menu opens.
    FocusOn(form->WekBtnPaintBox);
    Press(Qt::Key_Home);
    EXPECT_EQ(form->WekFocusRow, 0);
    Press(Qt::Key_Up);
    EXPECT_EQ(form->WekFocusRow, 0);
    Press(Qt::Key_Menu);
    EXPECT_EQ(Selected(), (CalDate{2026, 11, 1}));
    ASSERT_TRUE(WaitFor([this] { return form->CalPopupMenu->isVisible(); }));
    form->CalPopupMenu->hide();
    Press(Qt::Key_End);
    EXPECT_EQ(form->WekFocusRow, 6);
}

TEST_F(KeyboardTest, KindTabsSwitchWithArrows)
{
    StartWith();
    // Reached from Saturday's editor past the three week buttons.
    FocusOn(form->WeekEditors[6]);
    for (int i = 0; i < 4; ++i)
        Press(Qt::Key_Tab);
    ASSERT_EQ(FocusName(), QStringLiteral("MemRzTabControl"));
    Press(Qt::Key_Right);
    EXPECT_EQ(form->MemRzTabControl->currentIndex(), 1);
    EXPECT_EQ(form->Model.CurrentKind, 1);
    Press(Qt::Key_Left);
    EXPECT_EQ(form->Model.CurrentKind, 0);
    EXPECT_EQ(FocusName(), QStringLiteral("MemRzTabControl"));
}

TEST_F(KeyboardTest, NavigationButtonsKeepTheKeyboardButNotTheMouse)
{
    StartWith();
    // Reached from the grid past "?" and "<<".
    FocusOn(form->CalPaintBox);
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Tab);
    ASSERT_EQ(FocusName(), QStringLiteral("BefMonBtn"));
    Press(Qt::Key_Space);
    EXPECT_EQ(Selected(), (CalDate{2026, 10, 31}));
    EXPECT_EQ(FocusName(), QStringLiteral("BefMonBtn"));
    Press(Qt::Key_Space);
    EXPECT_EQ(Selected(), (CalDate{2026, 9, 30}));

    // A click leaves the typing where it was: in the selected day's editor.
    FocusOn(form->WeekEditors[3]);
    QTest::mouseClick(form->NxtWekBtn, Qt::LeftButton);
    EXPECT_EQ(Selected(), (CalDate{2026, 10, 7}));
    EXPECT_EQ(FocusName(), QStringLiteral("WeekEditor3"));
}

TEST_F(KeyboardTest, TheGridsKeysDoNotTakeTheUsersShortcutsElsewhere)
{
    // The user gave Right to "previous day" and Ctrl+N to "next month".
    StartWith(QStringLiteral("[ShortCut]\nBefDayAction=Right\nNxtMonAction=Ctrl+N\n"));
    FocusOn(form->CalPaintBox);
    Press(Qt::Key_Right);
    EXPECT_EQ(Selected(), (CalDate{2026, 11, 4}));
    Press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (CalDate{2026, 12, 1}));
    // Where the focus is on a control without arrow keys, Right is the user's.
    FocusOn(form->TodayBtn);
    Press(Qt::Key_Right);
    EXPECT_EQ(Selected(), (CalDate{2026, 11, 30}));
}

TEST_F(KeyboardTest, TheFocusedDayShowsAFrame)
{
    StartWith();
    const QColor frame = FocusFrameColor();
    const auto framePixels = [this, &frame](QWidget *box, const QRect &rect) {
        const QImage image = box->grab().toImage();
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += image.pixelColor(x, y).rgb() == frame.rgb();
        return count;
    };
    const QRect cell = form->CalGeometry().CellRect(CellOf(3));
    FocusOn(form->WeekEditors[2]);
    EXPECT_EQ(framePixels(form->CalPaintBox, cell), 0);
    FocusOn(form->CalPaintBox);
    // Two pixels all round the selected day.
    EXPECT_EQ(framePixels(form->CalPaintBox, cell),
              2 * (cell.width() + cell.height()) * 2 - 16);

    const QRect row = form->WeekButtonRect(2);
    EXPECT_EQ(framePixels(form->WekBtnPaintBox, row), 0);
    FocusOn(form->WekBtnPaintBox);
    EXPECT_EQ(framePixels(form->WekBtnPaintBox, row), 2 * (row.width() + row.height()) * 2 - 16);
}

} // namespace
