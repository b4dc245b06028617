// What assistive technology reads from the window: the month grid as a table
// of named days with the focused and selected one, the heading, the buttons,
// the day buttons, the week editors, the status bar and the option lists.
// The events a screen reader follows need a platform that sends them: the
// desktop test (tests/desktop/accessibility_test.py) listens for them.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

#include "UiTestUtil.h"
#include "calendar/DateUtil.h"
#include "model/AccessibleNames.h"
#include "model/StatusBar.h"
#include "views/MonthView.h"
#include "views/PaintBox.h"
#include "views/Painting.h"

namespace {

// 3 November 2026, Tuesday, 文化の日; notes of kinds 0 and 2 on that day, of
// kind 1 on the 4th.
const QString kSettings = QStringLiteral("[Test]\nDebugTime=2026/11/03 21:00\n");

class AccessibilityTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        WriteBytes(Path(QStringLiteral("KV_DATA.TXT")),
                   Utf8Bom() + QStringLiteral("0020261103=歯医者\r\n0120261104=ごみ\r\n"
                                              "0200001103=記念日\r\n").toUtf8());
    }

    void StartWith(const QString &more = QString())
    {
        WriteIni(kSettings + more);
        form = Start();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(WaitFor([this] { return form->CellWidth > 0; }));
    }

    static QAccessibleInterface *Of(QObject *object)
    {
        return QAccessible::queryAccessibleInterface(object);
    }

    static QString Name(QAccessibleInterface *iface)
    {
        return iface ? iface->text(QAccessible::Name) : QStringLiteral("(none)");
    }

    // The moon of a month cell as the status bar names it.
    QString Moon(int n) const
    {
        const calinf_rec &cell = form->Model.MonthCells[n];
        return MoonReadingText(cell.moon_age, cell.moon_lit, cell.moon_phase);
    }

    int CellOf(int day) const
    {
        for (int n = 0; n < kMonthCellCount; ++n)
            if (form->Model.MonthCells[n].day == day)
                return n;
        return -1;
    }

    QAccessibleInterface *FocusedCell() const
    {
        QAccessibleInterface *grid = Of(form->CalPaintBox);
        for (int i = 0; i < grid->childCount(); ++i) {
            if (grid->child(i)->state().focused)
                return grid->child(i);
        }
        return nullptr;
    }

    std::unique_ptr<TKalvoranForm> form;
};

TEST_F(AccessibilityTest, TheMonthGridIsATableOfNamedDays)
{
    StartWith();
    QAccessibleInterface *grid = Of(form->CalPaintBox);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(Name(grid), QStringLiteral("2026年11月"));
    ASSERT_EQ(grid->childCount(), 42);
    QAccessibleTableInterface *table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 6);
    EXPECT_EQ(table->columnCount(), 7);

    struct Case {
        int day;
        QString name; // the moon follows
        QString kinds;
    };
    // November 2026 starts on a Sunday; the 3rd is 文化の日. Kinds in the
    // order of the tabs.
    const Case cases[] = {
        {1, QStringLiteral("2026年11月1日 日曜日"), QString()},
        {3, QStringLiteral("2026年11月3日 火曜日 文化の日"), QStringLiteral(" 予定1 記念日")},
        {4, QStringLiteral("2026年11月4日 水曜日"), QStringLiteral(" 予定2")},
        {23, QStringLiteral("2026年11月23日 月曜日 勤労感謝の日"), QString()},
        {30, QStringLiteral("2026年11月30日 月曜日"), QString()},
    };
    for (const Case &c : cases) {
        const int n = CellOf(c.day);
        ASSERT_GE(n, 0) << c.day;
        QAccessibleInterface *cell = table->cellAt(n / 7, n % 7);
        ASSERT_EQ(cell, grid->child(n));
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(Name(cell), c.name + QLatin1Char(' ') + Moon(n) + c.kinds) << c.day;
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), n / 7);
        EXPECT_EQ(cell->tableCellInterface()->columnIndex(), n % 7);
        EXPECT_EQ(grid->indexOfChild(cell), n);
        // The same item every time it is asked for.
        EXPECT_EQ(QAccessible::uniqueId(cell), QAccessible::uniqueId(grid->child(n)));
    }
    // Cells after the 30th hold no day.
    EXPECT_EQ(Name(grid->child(41)), QString());
    EXPECT_TRUE(grid->child(41)->state().disabled);
    EXPECT_EQ(Name(table->cellAt(6, 0)), QStringLiteral("(none)"));

    // The selected day (today) is selected; today is told as the status bar does.
    QAccessibleInterface *today = grid->child(CellOf(3));
    EXPECT_TRUE(today->state().selected);
    EXPECT_EQ(today->text(QAccessible::Description), QStringLiteral("本日"));
    EXPECT_EQ(grid->child(CellOf(5))->text(QAccessible::Description), QStringLiteral("2日後"));
    EXPECT_FALSE(grid->child(CellOf(4))->state().selected);
    EXPECT_EQ(table->selectedCells(), QList<QAccessibleInterface *>{today});
    // A cell's place on the screen is its painted rectangle.
    const QRect painted = form->CalGeometry().CellRect(CellOf(3));
    EXPECT_EQ(today->rect(), QRect(form->CalPaintBox->mapToGlobal(painted.topLeft()), painted.size()));
    EXPECT_EQ(grid->childAt(today->rect().center().x(), today->rect().center().y()), today);
}

TEST_F(AccessibilityTest, TheFocusedCellFollowsTheKeys)
{
    StartWith();
    QAccessibleInterface *grid = Of(form->CalPaintBox);
    EXPECT_EQ(FocusedCell(), nullptr);
    form->CalPaintBox->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([this] { return form->CalPaintBox->hasFocus(); }));
    ASSERT_NE(FocusedCell(), nullptr);
    EXPECT_EQ(FocusedCell(), grid->child(CellOf(3)));
    EXPECT_EQ(grid->focusChild(), FocusedCell());

    QTest::keyClick(form->windowHandle(), Qt::Key_Right);
    ASSERT_NE(FocusedCell(), nullptr);
    EXPECT_TRUE(Name(FocusedCell()).startsWith(QStringLiteral("2026年11月4日 水曜日 ")));
    EXPECT_TRUE(FocusedCell()->state().selected);
    EXPECT_FALSE(grid->child(CellOf(3))->state().selected);
    EXPECT_FALSE(grid->child(CellOf(3))->state().focused);

    // Another month: the grid's name and its cells' names change with it.
    QTest::keyClick(form->windowHandle(), Qt::Key_PageDown);
    EXPECT_EQ(Name(grid), QStringLiteral("2026年12月"));
    EXPECT_EQ(Name(Of(form->HeaderPaintBox)), QStringLiteral("2026年12月"));
    EXPECT_TRUE(Name(FocusedCell()).startsWith(QStringLiteral("2026年12月1日 火曜日 ")));
    EXPECT_EQ(FocusedCell(), grid->child(CellOf(1)));
    EXPECT_TRUE(Name(grid->child(CellOf(3))).startsWith(QStringLiteral("2026年12月3日 木曜日 ")));

    // Focus elsewhere: no cell is focused, the selection stays.
    form->WeekEditors[0]->setFocus();
    ASSERT_TRUE(WaitFor([this] { return !form->CalPaintBox->hasFocus(); }));
    EXPECT_EQ(FocusedCell(), nullptr);
    EXPECT_TRUE(grid->child(CellOf(1))->state().selected);
}

TEST_F(AccessibilityTest, TypingANoteRenamesItsDay)
{
    StartWith();
    QAccessibleInterface *grid = Of(form->CalPaintBox);
    QAccessibleInterface *friday = grid->child(CellOf(6));
    ASSERT_FALSE(Name(friday).contains(QStringLiteral("予定1")));
    form->WeekEditors[5]->setFocus();
    QTest::keyClicks(form->WeekEditors[5], QStringLiteral("x"));
    // Before the day is left: the selected week's notes follow the typing.
    EXPECT_TRUE(Name(friday).endsWith(QStringLiteral(" 予定1"))) << Name(friday).toStdString();
    QTest::keyClick(form->WeekEditors[5], Qt::Key_Backspace);
    EXPECT_FALSE(Name(friday).contains(QStringLiteral("予定1"))) << Name(friday).toStdString();
}

TEST_F(AccessibilityTest, ButtonsDayButtonsAndEditorsHaveNames)
{
    StartWith();
    EXPECT_EQ(Name(Of(form->HeaderPaintBox)), QStringLiteral("2026年11月"));
    EXPECT_EQ(Of(form->HeaderPaintBox)->role(), QAccessible::Heading);
    const std::pair<QToolButton *, const char *> buttons[] = {
        {form->HelpButton, "ヘルプ"}, {form->BefYearBtn, "前の年"}, {form->BefMonBtn, "前の月"},
        {form->TodayBtn, "今日"},     {form->NxtMonBtn, "次の月"},  {form->NxtYearBtn, "次の年"},
        {form->BefWekBtn, "前の週"},  {form->TodayBtn2, "今日"},    {form->NxtWekBtn, "次の週"},
    };
    for (const auto &[button, name] : buttons) {
        QAccessibleInterface *iface = Of(button);
        EXPECT_EQ(iface->role(), QAccessible::Button) << name;
        EXPECT_EQ(Name(iface), QString::fromUtf8(name));
        // The hint stays what a tooltip says.
        EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty()) << name;
    }

    QAccessibleInterface *week = Of(form->WekBtnPaintBox);
    EXPECT_EQ(week->role(), QAccessible::List);
    ASSERT_EQ(week->childCount(), 7);
    const char *days[] = {"11月1日 日曜日", "11月2日 月曜日", "11月3日 火曜日 文化の日",
                          "11月4日 水曜日", "11月5日 木曜日", "11月6日 金曜日", "11月7日 土曜日"};
    const char *editors[] = {"11月1日(日) 予定1", "11月2日(月) 予定1", "11月3日(火) 予定1",
                             "11月4日(水) 予定1", "11月5日(木) 予定1", "11月6日(金) 予定1",
                             "11月7日(土) 予定1"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(week->child(i)->role(), QAccessible::ListItem);
        EXPECT_EQ(Name(week->child(i)), QString::fromUtf8(days[i]));
        EXPECT_EQ(week->child(i)->state().selected, i == 2) << i;
        EXPECT_EQ(Name(Of(form->WeekEditors[i])), QString::fromUtf8(editors[i]));
    }
    // The editors follow the kind and its caption.
    form->MemRzTabControl->setCurrentIndex(2);
    EXPECT_EQ(Name(Of(form->WeekEditors[2])), QStringLiteral("11月3日(火) 記念日"));
    form->TabStrEdits[2]->setText(QStringLiteral("誕生日"));
    EXPECT_EQ(Name(Of(form->WeekEditors[2])), QStringLiteral("11月3日(火) 誕生日"));
    EXPECT_TRUE(Name(Of(form->CalPaintBox)->child(CellOf(3))).endsWith(QStringLiteral(" 予定1 誕生日")));
    // The kind tabs are named without the blanks that widen them.
    QAccessibleInterface *kinds = Of(form->MemRzTabControl);
    QStringList tabs;
    for (int i = 0; i < kinds->childCount(); ++i) {
        if (kinds->child(i)->role() == QAccessible::PageTab)
            tabs << Name(kinds->child(i));
    }
    EXPECT_EQ(tabs, (QStringList{"予定1", "予定2", "誕生日", "暦情報"}));
}

TEST_F(AccessibilityTest, StatusBarPanesAndOptionListsReadAsShown)
{
    StartWith(QStringLiteral("[Option]\nSttMoonInf=1\n"));
    for (QLabel *pane : {form->RzStatusPane1, form->RzStatusPane2}) {
        ASSERT_FALSE(pane->text().isEmpty());
        EXPECT_EQ(Name(Of(pane)), pane->text());
    }
    // The selected day's moon at the calendar's hour: the status bar's
    // reading and the day's name say the same.
    const QString pane = form->RzStatusPane1->text();
    EXPECT_TRUE(pane.startsWith(QStringLiteral("21:00  ")));
    EXPECT_TRUE(Name(Of(form->CalPaintBox)->child(CellOf(3))).contains(pane.mid(7)))
        << pane.toStdString();

    QAccessibleInterface *colours = Of(form->OptColListBox);
    ASSERT_NE(colours, nullptr);
    QStringList names;
    for (int i = 0; i < colours->childCount(); ++i) {
        QAccessibleInterface *child = colours->child(i);
        if (child->role() == QAccessible::ListItem)
            names << Name(child);
    }
    ASSERT_EQ(names.size(), form->OptColListBox->count());
    for (const QString &name : names)
        EXPECT_FALSE(name.contains(QLatin1Char('|'))) << name.toStdString();
    EXPECT_EQ(names[2], QStringLiteral("月の輝面"));

    QAccessibleInterface *fonts = Of(form->OptFontListBox);
    QAccessibleInterface *first = nullptr;
    for (int i = 0; i < fonts->childCount() && !first; ++i) {
        if (fonts->child(i)->role() == QAccessible::ListItem)
            first = fonts->child(i);
    }
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Name(first).startsWith(form->OptFontListBox->item(0)->text() + QLatin1Char(' ')));
    EXPECT_TRUE(Name(first).endsWith(QLatin1Char(' ') + SlotFont(form->FontSlots[0], form->font()).family()))
        << Name(first).toStdString();
}

} // namespace
