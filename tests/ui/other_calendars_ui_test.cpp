// Other calendars on the data page and in the views: adding a file, the
// lines in the calendar information, the mark in the month cells and on the
// day buttons, hiding, renaming, colouring and removing, the search, and
// the list read back at the next start.
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include "UiTestUtil.h"
#include "views/FindResultList.h"
#include "views/MonthView.h"

namespace {

QByteArray TeamCalendar()
{
    return QStringLiteral(
               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nX-WR-CALNAME:チーム\r\n"
               "BEGIN:VEVENT\r\nUID:standup@team\r\nDTSTAMP:20240101T000000Z\r\n"
               "DTSTART:20240304T003000Z\r\nDTEND:20240304T004500Z\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TU\r\n"
               "SUMMARY:朝会\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:review@team\r\nDTSTAMP:20240101T000000Z\r\n"
               "DTSTART;VALUE=DATE:20240320\r\nSUMMARY:四半期レビュー\r\nLOCATION:本社\r\nEND:VEVENT\r\n"
               "END:VCALENDAR\r\n")
        .toUtf8();
}

class OtherCalendarsUiTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Tuesday 2024-03-05: the week from Sunday 03-03, the day in row 2.
        WriteIni(QStringLiteral("[Test]\nDebugTime=2024/03/05 10:00\n"));
        WriteBytes(Path(QStringLiteral("team.ics")), TeamCalendar());
    }
    std::unique_ptr<TKalvoranForm> StartAndAdd()
    {
        auto form = Start();
        form->RzPageControl1->setCurrentWidget(form->OptSheet);
        form->ICalFileDialog = [this](bool, const QString &, const QString &, const QString &) {
            return Path(QStringLiteral("team.ics"));
        };
        form->AddOtherCalBtn->click();
        return form;
    }
    static QString KindThreeText(TKalvoranForm &form, int row)
    {
        form.MemRzTabControl->setCurrentIndex(3);
        return form.WeekEditors[row]->toPlainText();
    }
};

TEST_F(OtherCalendarsUiTest, AnAddedFileShowsItsEventsAsCalendarInformation)
{
    auto form = StartAndAdd();
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].text,
              QStringLiteral("「チーム」を他のカレンダーとして追加しました（2件の予定）\n予定は暦情報に表示されます"));
    ASSERT_EQ(form->OtherCalListBox->count(), 1);
    QListWidgetItem *item = form->OtherCalListBox->item(0);
    EXPECT_EQ(item->text(), QStringLiteral("チーム"));
    EXPECT_EQ(item->checkState(), Qt::Checked);
    // The copy lives beside the settings file.
    EXPECT_EQ(Bytes(Path(QStringLiteral("Calendars/team.ics"))), TeamCalendar());

    // Monday and Tuesday of the week, 09:30 JST; not Wednesday.
    EXPECT_TRUE(KindThreeText(*form, 1).endsWith(QStringLiteral("\n【チーム】09:30～09:45 朝会")))
        << KindThreeText(*form, 1).toStdString();
    EXPECT_TRUE(KindThreeText(*form, 2).contains(QStringLiteral("【チーム】09:30～09:45 朝会")));
    EXPECT_FALSE(KindThreeText(*form, 3).contains(QStringLiteral("チーム")));
    // The mark's place in the month model: the 4th, 5th, 11th and the 20th.
    const int first = form->Model.FirstCellOfMonth(2024, 3);
    for (int day : {4, 5, 11, 20})
        EXPECT_EQ(form->Model.MonthCells[first + day - 1].other_calendar, 0) << day;
    EXPECT_EQ(form->Model.MonthCells[first + 6 - 1].other_calendar, -1);
    // Nothing was written into the notes.
    EXPECT_TRUE(form->Data.DataList.isEmpty());
    EXPECT_FALSE(form->Data.DataModified);
}

TEST_F(OtherCalendarsUiTest, TheMarkIsDrawnInTheCalendarsColour)
{
    auto form = StartAndAdd();
    form->ColorChooser = [](TColor) { return std::optional<TColor>(0x00FF00FF); }; // magenta
    form->OtherCalListBox->setCurrentRow(0);
    form->OtherCalColorBtn->click();
    EXPECT_EQ(form->Others.list[0].color, 0x00FF00FFu);
    MonthGridInput input = form->MonthGrid();
    ASSERT_EQ(input.otherColors.size(), 1u);
    EXPECT_EQ(input.otherColors[0], QColor(Qt::magenta));
    EXPECT_EQ(input.marks[3], QStringLiteral("◆"));
    // The grid as painted: magenta in the cell of the 20th, none in the 21st's.
    const MonthGridGeometry geometry = MonthGridGeometry::FromClient(280, 360);
    QImage image(280, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintMonthGrid(painter, 280, 360, geometry, input);
    painter.end();
    auto magentaIn = [&](int n) {
        const QRect cell = geometry.CellRect(n);
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                count += image.pixelColor(x, y) == QColor(Qt::magenta);
        return count;
    };
    const int first = form->Model.FirstCellOfMonth(2024, 3);
    EXPECT_GT(magentaIn(first + 19), 0);
    EXPECT_EQ(magentaIn(first + 20), 0);
    // A mark emptied on the options page draws nothing.
    form->Mark4Edit->setText(QString());
    input = form->MonthGrid();
    image.fill(Qt::black);
    painter.begin(&image);
    PaintMonthGrid(painter, 280, 360, geometry, input);
    painter.end();
    EXPECT_EQ(magentaIn(first + 19), 0);
}

TEST_F(OtherCalendarsUiTest, HiddenRenamedAndRemovedAtOnce)
{
    auto form = StartAndAdd();
    QListWidgetItem *item = form->OtherCalListBox->item(0);
    item->setText(QStringLiteral("仕事"));
    EXPECT_TRUE(KindThreeText(*form, 1).contains(QStringLiteral("【仕事】09:30～09:45 朝会")));
    form->MemRzTabControl->setCurrentIndex(0);
    form->OtherCalListBox->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(KindThreeText(*form, 1).contains(QStringLiteral("朝会")));
    EXPECT_EQ(form->Model.MonthCells[form->Model.FirstCellOfMonth(2024, 3) + 3].other_calendar, -1);

    recorder.confirmAnswers = {false, true};
    form->OtherCalListBox->setCurrentRow(0);
    form->DelOtherCalBtn->click(); // No: kept
    EXPECT_EQ(form->OtherCalListBox->count(), 1);
    form->DelOtherCalBtn->click();
    EXPECT_EQ(form->OtherCalListBox->count(), 0);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Calendars/team.ics"))));
}

TEST_F(OtherCalendarsUiTest, TheListIsThereAgainAtTheNextStart)
{
    {
        auto form = StartAndAdd();
        form->OtherCalListBox->item(0)->setText(QStringLiteral("仕事"));
        ASSERT_TRUE(form->close());
    }
    auto form = Start();
    ASSERT_EQ(form->OtherCalListBox->count(), 1);
    EXPECT_EQ(form->OtherCalListBox->item(0)->text(), QStringLiteral("仕事"));
    EXPECT_TRUE(KindThreeText(*form, 1).contains(QStringLiteral("【仕事】09:30～09:45 朝会")));
}

// The swatch of a calendar without a colour of its own is the mark's colour
// slot, also at the next start and after the slot changes.
TEST_F(OtherCalendarsUiTest, TheSwatchFollowsTheMarksColourSlot)
{
    {
        auto form = StartAndAdd();
        ASSERT_TRUE(form->close());
    }
    auto form = Start();
    ASSERT_EQ(form->OtherCalListBox->count(), 1);
    auto swatchColour = [&form] {
        const QIcon icon = form->OtherCalListBox->item(0)->icon();
        const QImage image = icon.pixmap(icon.availableSizes().value(0, QSize(16, 16))).toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    EXPECT_EQ(swatchColour(), QColor(Qt::cyan));
    form->ApplyColor(ColorSlot::Mark4, 0x000000FF); // red
    EXPECT_EQ(swatchColour(), QColor(Qt::red));
}

TEST_F(OtherCalendarsUiTest, SearchFindsEventsAndOpensTheirCalendarInformation)
{
    auto form = StartAndAdd();
    form->RzPageControl1->setCurrentWidget(form->FindSheet);
    form->FindStrComboBox->setEditText(QStringLiteral("レビュー"));
    form->FindBtn->click();
    ASSERT_EQ(form->FindListBox->count(), 1);
    EXPECT_EQ(form->FindListBox->text(0), QStringLiteral("03 2024/03/20 【チーム】四半期レビュー @本社"));
    form->FindListBox->setCurrentRow(0);
    form->FindListBoxDblClick();
    EXPECT_EQ(form->MemRzTabControl->currentIndex(), 3);
    EXPECT_EQ(form->Model.SelDay, 20);
    EXPECT_EQ(form->RzPageControl1->currentWidget(), form->FindSheet);
}

TEST_F(OtherCalendarsUiTest, TheQuestionForADesktopFileCanAddItAsACalendar)
{
    auto form = Start();
    form->ICalChoiceDialog = [](const QString &, CalDate &) { return ICalendarChoice::Calendar; };
    form->OpenICalendarFile(Path(QStringLiteral("team.ics")));
    ASSERT_EQ(form->Others.list.size(), 1u);
    EXPECT_TRUE(form->Data.DataList.isEmpty());
    // Once more, the same file: updated, not added twice.
    recorder.messages.clear();
    form->OpenICalendarFile(Path(QStringLiteral("team.ics")));
    EXPECT_EQ(form->Others.list.size(), 1u);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains(QStringLiteral("更新しました")));
}

} // namespace
