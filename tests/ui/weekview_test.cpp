// The week page: typing into the day editors, the day buttons with their
// marks and zoom, the kind tabs, page switching and the input method.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

#include "UiTestUtil.h"
#include "calendar/DateUtil.h"
#include "options/ActionList1.h"
#include "views/InputMethod.h"
#include "views/PaintBox.h"
#include "views/Painting.h"

namespace {

// 14 December 2026 is a Monday; with the week starting on Sunday its week
// runs from the 13th (row 0) to the 19th (row 6), Wednesday the 16th in row 3.
const QString kMonday = QStringLiteral("[Test]\nDebugTime=2026/12/14 09:36\n");
constexpr int kWednesday = 3;

class WeekViewTest : public WindowTest {
protected:
    // Left or right click in the middle of a day button.
    static void ClickRow(TKalvoranForm &form, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        const int height = form.WekLayout.WeekRowHeight;
        QTest::mouseClick(form.WekBtnPaintBox, button, {},
                          QPoint(form.WekBtnPaintBox->width() / 2, row * height + height / 2));
    }

    // Pixels of exactly colour in the rectangle of the painted day buttons.
    static int CountPixels(TKalvoranForm &form, const PixelRect &r, QRgb colour)
    {
        const QImage image = form.WekBtnPaintBox->grab().toImage();
        int count = 0;
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return count;
    }
};

// On a small screen (a 1280 x 900 screen at 200 % leaves 640 x 450) the four
// kind tabs go on a line of their own rather than behind scroll arrows.
TEST_F(WeekViewTest, KindTabsAreNeverCut)
{
    WriteIni(kMonday);
    auto form = Start();
    for (const QSize size : {QSize(720, 540), QSize(640, 450), QSize(560, 450)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        form->resize(size);
        ASSERT_TRUE(WaitFor([&] { return form->size() == size; }));
        QCoreApplication::processEvents();
        QTabBar *tabs = form->MemRzTabControl;
        const QRect bar(tabs->mapTo(form->WekBottomPanel, QPoint(0, 0)), tabs->size());
        EXPECT_TRUE(form->WekBottomPanel->rect().contains(bar));
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = tabs->tabRect(i);
            EXPECT_GE(tab.left(), 0) << i;
            EXPECT_LE(tab.right(), tabs->width() - 1) << i;
            // The whole caption, not shortened.
            EXPECT_GE(tab.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i))) << i;
        }
        for (const QWidget *arrow : tabs->findChildren<QWidget *>())
            EXPECT_FALSE(arrow->isVisible()) << arrow->metaObject()->className();
        // The week buttons keep their place under the day buttons.
        EXPECT_EQ(form->WekNavPanel->width(), form->WekMemPanel->x());
    }
}

TEST_F(WeekViewTest, TypingInWednesdayMarksOnlyWednesdayAndSurvivesAKindSwitch)
{
    // Mark1 pure green, so that its pixels are told from everything else.
    WriteIni(kMonday + QStringLiteral("[Color]\nMark1=65280\n"));
    auto form = Start();
    ClickRow(*form, kWednesday);
    ASSERT_EQ(form->Model.SelDay, 16);
    QPlainTextEdit *editor = form->WeekEditors[kWednesday];
    ASSERT_EQ(form->focusWidget(), editor);

    const PixelRect mark = WeekMarkInvalidRect(form->WekLayout, kWednesday, true, 0);
    EXPECT_EQ(CountPixels(*form, mark, 0x00FF00), 0);
    QTest::keyClicks(editor, QStringLiteral("meeting"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("room 4"));

    const calinf_rec &cell = form->Model.WeekCells[kWednesday];
    EXPECT_EQ(cell.text[0], QStringLiteral("meeting\\nroom 4"));
    EXPECT_TRUE(cell.edited);
    EXPECT_TRUE(form->Data.DataModified);
    for (int i = 0; i < 7; ++i) {
        if (i != kWednesday)
            EXPECT_TRUE(form->Model.WeekCells[i].text[0].isEmpty()) << i;
    }
    EXPECT_GT(CountPixels(*form, mark, 0x00FF00), 0);
    // The same rows' marks of the other kinds stay empty.
    EXPECT_EQ(CountPixels(*form, WeekMarkInvalidRect(form->WekLayout, kWednesday - 1, false, 0),
                          0x00FF00),
              0);

    form->MemRzTabControl->setCurrentIndex(1);
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    EXPECT_TRUE(form->Data.DataList.contains(QStringLiteral("0020261216=meeting\\nroom 4")));
    form->MemRzTabControl->setCurrentIndex(0);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("meeting\nroom 4"));

    // Deleting the text takes the mark away again.
    editor->setFocus();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_TRUE(form->Model.WeekCells[kWednesday].text[0].isEmpty());
    EXPECT_EQ(CountPixels(*form, mark, 0x00FF00), 0);
}

TEST_F(WeekViewTest, TypedNoteReachesTheFileAndComesBackAfterARestart)
{
    WriteIni(kMonday + QStringLiteral("[Option]\nSaveUTF8=1\n"));
    {
        auto form = Start();
        QPlainTextEdit *editor = form->WeekEditors[form->Model.SelectedWeekIndex()];
        ASSERT_EQ(form->focusWidget(), editor);
        // Japanese arrives from the desktop's input method as a commit.
        QInputMethodEvent preedit(QStringLiteral("はいしゃ"), {});
        QCoreApplication::sendEvent(editor, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("歯医者"));
        QCoreApplication::sendEvent(editor, &commit);
        // Moving to the next week writes the note back first.
        form->SelectDate(*EncodeDate(2026, 12, 21));
        EXPECT_TRUE(form->Data.DataList.contains(QStringLiteral("0020261214=歯医者")));
        ASSERT_TRUE(form->close());
    }
    EXPECT_EQ(Lines(Path(QStringLiteral("KV_DATA.TXT"))),
              QStringList{QStringLiteral("0020261214=歯医者")});
    auto again = Start();
    EXPECT_EQ(again->WeekEditors[1]->toPlainText(), QStringLiteral("歯医者"));
}

TEST_F(WeekViewTest, ReloadsAreNoEditButTextDroppedWithoutFocusIs)
{
    WriteIni(kMonday);
    auto form = Start();
    // The program's own reloads (another week and back) change nothing.
    form->SelectDate(*EncodeDate(2026, 12, 21));
    form->SelectDate(*EncodeDate(2026, 12, 14));
    EXPECT_FALSE(form->Data.DataModified);

    // A drop lands in an editor that does not hold the focus (from another
    // program the window is not even active); it is the user's text all the same.
    form->FindStrComboBox->setFocus();
    form->WeekEditors[2]->insertPlainText(QStringLiteral("dropped note"));
    EXPECT_EQ(form->Model.WeekCells[2].text[0], QStringLiteral("dropped note"));
    EXPECT_TRUE(form->Model.WeekCells[2].edited);
    EXPECT_TRUE(form->Data.DataModified);
}

TEST_F(WeekViewTest, CalendarInformationIsReadOnlyAndTheOtherKindsTakeTyping)
{
    WriteIni(kMonday + QStringLiteral("[Color]\nMemoBg4=255\nMemoFg4=16777215\n"));
    auto form = Start();
    form->MemRzTabControl->setCurrentIndex(3);
    for (QPlainTextEdit *editor : form->WeekEditors) {
        EXPECT_TRUE(editor->isReadOnly());
        EXPECT_TRUE(editor->toPlainText().startsWith(QStringLiteral("月齢 ")));
        // Colours of kind 3: red background (TColor 255), white text.
        EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(255, 0, 0));
        EXPECT_EQ(editor->palette().color(QPalette::Text), QColor(255, 255, 255));
    }
    QPlainTextEdit *editor = form->WeekEditors[1];
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("x"));
    EXPECT_FALSE(form->Data.DataModified);

    form->MemRzTabControl->setCurrentIndex(0);
    for (QPlainTextEdit *week : form->WeekEditors) {
        EXPECT_FALSE(week->isReadOnly());
        // Japanese typing goes through Qt's input-method support.
        EXPECT_TRUE(week->testAttribute(Qt::WA_InputMethodEnabled));
        EXPECT_NE(week->palette().color(QPalette::Base), QColor(255, 0, 0));
    }
}

TEST_F(WeekViewTest, SelectedDayButtonZoomsItsEditorAndAnotherDayKeepsTheZoom)
{
    WriteIni(kMonday);
    auto form = Start();
    const int selected = form->Model.SelectedWeekIndex();
    ASSERT_EQ(selected, 1);

    ClickRow(*form, selected);
    EXPECT_TRUE(form->WeekZoomed);
    EXPECT_EQ(form->WeekEditors[selected]->geometry(), form->WekMemPanel->rect());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(form->WeekEditors[i]->isVisible(), i == selected) << i;

    // Another day while zoomed: its editor fills the panel, the day is selected.
    ClickRow(*form, 5);
    EXPECT_TRUE(form->WeekZoomed);
    EXPECT_EQ(form->Model.SelDay, 18);
    EXPECT_EQ(form->WeekEditors[5]->geometry(), form->WekMemPanel->rect());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(form->WeekEditors[i]->isVisible(), i == 5) << i;
    EXPECT_EQ(form->focusWidget(), form->WeekEditors[5]);

    // The zoomed editor follows the panel's size.
    form->resize(form->width() + 40, form->height() + 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->WeekEditors[5]->geometry(), form->WekMemPanel->rect());

    // A day of the week picked in the month grid takes the zoom over, and
    // keeps it through the next resize.
    const int cell = form->Model.WeekRow * 7 + 3;
    ASSERT_NE(form->Model.MonthCells[cell].day, 0);
    QTest::mouseClick(form->CalPaintBox, Qt::LeftButton, {},
                      form->CalGeometry().CellRect(cell).center());
    EXPECT_EQ(form->Model.SelDay, form->Model.MonthCells[cell].day);
    form->resize(form->width() - 40, form->height() - 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->WeekEditors[3]->geometry(), form->WekMemPanel->rect());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(form->WeekEditors[i]->isVisible(), i == 3) << i;
    ClickRow(*form, 5);
    ASSERT_TRUE(form->WeekZoomed);

    ClickRow(*form, 5);
    EXPECT_FALSE(form->WeekZoomed);
    const int height = form->WekLayout.WeekRowHeight;
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(form->WeekEditors[i]->isVisible()) << i;
        EXPECT_EQ(form->WeekEditors[i]->geometry(),
                  QRect(0, i * height, form->WekMemPanel->width(), height));
    }
}

TEST_F(WeekViewTest, RightClickSelectsAnotherDayButNeverZooms)
{
    WriteIni(kMonday);
    auto form = Start();
    ClickRow(*form, 1, Qt::RightButton); // the selected day
    EXPECT_FALSE(form->WeekZoomed);
    EXPECT_EQ(form->Model.SelDay, 14);
    ClickRow(*form, 6, Qt::RightButton);
    EXPECT_EQ(form->Model.SelDay, 19);
    EXPECT_FALSE(form->WeekZoomed);
    // Below the seven rows there is no day.
    const int below = 7 * form->WekLayout.WeekRowHeight;
    if (below < form->WekBtnPaintBox->height()) {
        QTest::mouseClick(form->WekBtnPaintBox, Qt::LeftButton, {}, QPoint(10, below));
        EXPECT_EQ(form->Model.SelDay, 19);
    }
}

TEST_F(WeekViewTest, SwitchActionsChooseKindAndPageButNeverAHiddenPage)
{
    WriteIni(kMonday);
    auto form = Start();
    TActionList &actions = *form->ActionList1;
    actions.Find(QStringLiteral("ChgFindAction"))->trigger();
    EXPECT_EQ(form->RzPageControl1->currentWidget(), form->FindSheet);

    actions.Find(QStringLiteral("ChgMemo3Action"))->trigger();
    EXPECT_EQ(form->RzPageControl1->currentWidget(), form->WeekSheet);
    EXPECT_EQ(form->MemRzTabControl->currentIndex(), 2);
    EXPECT_EQ(form->Model.CurrentKind, 2);

    actions.Find(QStringLiteral("ChgMemoAction"))->trigger();
    EXPECT_EQ(form->RzPageControl1->currentWidget(), form->Memo1Sheet);
    // Memo page 2 has no title and stays hidden.
    actions.Find(QStringLiteral("ChgMemoYAction"))->trigger();
    EXPECT_EQ(form->RzPageControl1->currentWidget(), form->Memo1Sheet);

    // Back on the week page the selected day's editor has the focus.
    actions.Find(QStringLiteral("ChgWeekAction"))->trigger();
    EXPECT_EQ(form->RzPageControl1->currentWidget(), form->WeekSheet);
    EXPECT_EQ(form->focusWidget(), form->WeekEditors[form->Model.SelectedWeekIndex()]);
}

TEST_F(WeekViewTest, KindActionReloadsEvenWhenTheKindStaysTheSame)
{
    WriteIni(kMonday);
    auto form = Start();
    QPlainTextEdit *editor = form->WeekEditors[1];
    ASSERT_EQ(form->focusWidget(), editor);
    QTest::keyClicks(editor, QStringLiteral("kept"));
    form->ActionList1->Find(QStringLiteral("ChgMemo1Action"))->trigger();
    EXPECT_TRUE(form->Data.DataList.contains(QStringLiteral("0020261214=kept")));
    EXPECT_FALSE(form->Model.WeekCells[1].edited);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("kept"));
}

TEST_F(WeekViewTest, PageSwitchWritesTheEditsBack)
{
    WriteIni(kMonday);
    auto form = Start();
    QTest::keyClicks(form->WeekEditors[1], QStringLiteral("note"));
    form->RzPageControl1->setCurrentWidget(form->FindSheet);
    EXPECT_TRUE(form->Data.DataList.contains(QStringLiteral("0020261214=note")));
}

TEST_F(WeekViewTest, InputMethodOpensOnEnteringWritableEditorsOnlyWithTheOption)
{
    QList<bool> requests;
    const InputMethodSwitcher previous = SetInputMethodSwitcher([&requests](bool open) {
        requests.append(open);
        return true;
    });
    WriteIni(kMonday + QStringLiteral("[Option]\nIME_AutoOn=1\n"));
    {
        auto form = Start();
        requests.clear();
        form->WeekEditors[4]->setFocus();
        EXPECT_EQ(requests, QList<bool>{true});
        // Leaving a week editor leaves the input method alone.
        requests.clear();
        form->ActionList1->Find(QStringLiteral("ChgMemoAction"))->trigger();
        form->ToDoMemo1->setFocus();
        EXPECT_EQ(requests, QList<bool>{true});
        requests.clear();
        form->FindStrComboBox->setFocus();
        EXPECT_EQ(requests, QList<bool>{false});

        // Read-only editors are not opened.
        form->ActionList1->Find(QStringLiteral("ChgMemo4Action"))->trigger();
        requests.clear();
        form->WeekEditors[2]->setFocus();
        EXPECT_TRUE(requests.isEmpty());

        form->IMECheckBox->setChecked(false);
        form->ActionList1->Find(QStringLiteral("ChgMemo1Action"))->trigger();
        requests.clear();
        form->WeekEditors[3]->setFocus();
        EXPECT_TRUE(requests.isEmpty());
        form->close();
    }
    SetInputMethodSwitcher(previous);
}

// 23 November 2026 (Monday) is 勤労感謝の日 (Labour Thanksgiving Day).
TEST_F(WeekViewTest, HolidayNameAndMoonNeedRoomInTheButtonColumn)
{
    // HoliDay pure blue, Moon and Shadow pure green and magenta; today's
    // button white, so that the blue name is drawn as chosen.
    const QString colours = QStringLiteral(
        "[Color]\nHoliDay=16711680\nMoon=65280\nShadow=16711935\nTodayBtn=16777215\n");
    for (const int width : {120, 400}) {
        WriteIni(QStringLiteral("[Test]\nDebugTime=2026/11/23 09:00\n[General]\nWekBtnWidth=%1\n")
                     .arg(width)
                 + colours);
        auto form = Start();
        const WeekLayout layout = form->WekLayout;
        ASSERT_GE(layout.WeekRowHeight, 40);
        const int row = form->Model.SelectedWeekIndex();
        ASSERT_TRUE(form->Model.WeekCells[row].holiday);
        const int boxWidth = form->WekBtnPaintBox->width();
        const PixelRect whole{0, row * layout.WeekRowHeight, boxWidth,
                              (row + 1) * layout.WeekRowHeight};
        const bool moonExpected
            = std::min(layout.WeekRowHeight * 4 / 5, boxWidth - layout.WeekDateWidth * 5 / 4 - 1)
              >= kSmallestMoon;
        const int moonPixels
            = CountPixels(*form, whole, 0x00FF00) + CountPixels(*form, whole, 0xFF00FF);
        EXPECT_EQ(moonPixels > 0, moonExpected) << width;
        // The name goes beside the date or below the marks when it fits; the
        // date, also in the holiday colour, stays left of the name and above the marks.
        const QFont dateFont = FontWithHeight(
            SlotFont(form->FontSlots[FontSlot::DateFont], form->font()), layout.WeekMarkFontHeight);
        const int sample = QFontMetrics(dateFont).horizontalAdvance(QStringLiteral("勤労感謝の日"));
        const WeekButtonGeometry g = WeekButtonAt(layout, row, true, boxWidth, 0, sample);
        const PixelRect date{0, whole.top, g.dateRight + 3, g.markTop};
        const int namePixels
            = CountPixels(*form, whole, 0x0000FF) - CountPixels(*form, date, 0x0000FF);
        EXPECT_EQ(namePixels > 0, g.holidayPlace != WeekButtonGeometry::HolidayPlace::None)
            << width;
        if (width == 400)
            EXPECT_EQ(g.holidayPlace, WeekButtonGeometry::HolidayPlace::Beside);
        form->close();
        QFile::remove(IniPath());
    }
}

TEST_F(WeekViewTest, KindTabsStartUnderTheEditors)
{
    WriteIni(kMonday + QStringLiteral("[General]\nWekBtnWidth=230\n"));
    auto form = Start();
    EXPECT_EQ(form->WekNavPanel->width(), form->WekMemPanel->x());
    const QList<int> sizes = form->WekSplitter->sizes();
    form->WekSplitter->setSizes({sizes[0] - 50, sizes[1] + 50});
    QCoreApplication::processEvents();
    EXPECT_EQ(form->WekNavPanel->width(), form->WekMemPanel->x());
}

} // namespace
