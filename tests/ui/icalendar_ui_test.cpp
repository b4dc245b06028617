// The iCalendar buttons of the options page "データ": the file choosers,
// the week edits going along, the views after an import and the messages.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "UiTestUtil.h"

namespace {

class ICalendarUiTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Tuesday 2024-03-05: the week from Sunday 03-03, the day in row 2.
        WriteIni(QStringLiteral("[Test]\nDebugTime=2024/03/05 10:00\n"));
    }
    struct Choice {
        bool save = false;
        QString title;
        QString folder;
    };
    // Answers the file dialog with path (empty: cancelled) and notes the call.
    void Choose(TKalvoranForm &form, const QString &path)
    {
        form.ICalFileDialog = [this, path](bool save, const QString &title, const QString &folder,
                                           const QString &filter) {
            choices.append({save, title, folder});
            EXPECT_TRUE(filter.contains(QStringLiteral("*.ics")));
            return path;
        };
    }
    QList<Choice> choices;
};

TEST_F(ICalendarUiTest, ButtonsBesideTheMerge)
{
    auto form = Start();
    auto *exportButton = form->findChild<QPushButton *>(QStringLiteral("ICalExportBtn"));
    auto *importButton = form->findChild<QPushButton *>(QStringLiteral("ICalImportBtn"));
    ASSERT_NE(exportButton, nullptr);
    ASSERT_NE(importButton, nullptr);
    EXPECT_EQ(exportButton->text(), QStringLiteral("iCalendar書き出し..."));
    EXPECT_EQ(importButton->text(), QStringLiteral("iCalendar取り込み..."));
    EXPECT_EQ(exportButton->parentWidget(), form->MergeBtn->parentWidget());
}

TEST_F(ICalendarUiTest, ExportTakesWhatIsTypedInTheWeek)
{
    auto form = Start();
    const QString file = Path(QStringLiteral("out.ics"));
    QPlainTextEdit *editor = form->WeekEditors[2];
    editor->setFocus();
    editor->insertPlainText(QStringLiteral("歯医者"));

    Choose(*form, QString());
    form->ICalExportBtn->click(); // cancelled: nothing written
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(recorder.messages.isEmpty());
    // The dialog opens among the user's documents, not in the notes' folder.
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices[0].folder, TKalvoranForm::DocumentsFolder());
    EXPECT_NE(choices[0].folder, form->DataDirPath);

    Choose(*form, file);
    form->ICalExportBtn->click();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_TRUE(choices[1].save);
    EXPECT_EQ(choices[1].title, QStringLiteral("iCalendarファイルへ書き出し"));
    const QByteArray bytes = Bytes(file);
    EXPECT_TRUE(bytes.contains("UID:0020240305@kalvoran")) << bytes.constData();
    EXPECT_TRUE(bytes.contains(QStringLiteral("SUMMARY:歯医者").toUtf8()));
    EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("1個の項目を書き出しました")});
}

TEST_F(ICalendarUiTest, ImportShowsTheNotesAtOnce)
{
    const QString file = Path(QStringLiteral("in.ics"));
    WriteBytes(file, QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
                                    "BEGIN:VEVENT\r\nUID:a@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
                                    "DTSTART;VALUE=DATE:20240305\r\nSUMMARY:健診\r\nEND:VEVENT\r\n"
                                    "BEGIN:VEVENT\r\nUID:b@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
                                    "DTSTART;VALUE=DATE:20200101\r\nSUMMARY:昔の予定\r\nEND:VEVENT\r\n"
                                    "END:VCALENDAR\r\n")
                         .toUtf8());
    auto form = Start();
    EXPECT_EQ(form->SavYearComboBox->count(), 0);
    QPlainTextEdit *editor = form->WeekEditors[2];
    editor->setFocus();
    editor->insertPlainText(QStringLiteral("自分の"));

    // The buttons live on the options page.
    form->RzPageControl1->setCurrentWidget(form->OptSheet);
    Choose(*form, file);
    form->ICalImportBtn->click();
    ASSERT_EQ(choices.size(), 1);
    EXPECT_FALSE(choices[0].save);
    EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("2個の項目を取り込みました")});
    // The typed note was stored first and joined with the imported one; the
    // week shows it at once.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("健診\n自分の"));
    EXPECT_TRUE(form->Data.DataList.contains(QStringLiteral("0020240305=健診\\n自分の")));
    EXPECT_TRUE(form->Data.DataList.contains(QStringLiteral("0020200101=昔の予定")));
    EXPECT_TRUE(form->Data.DataModified);
    // The year list now reaches back to the imported past note.
    ASSERT_GT(form->SavYearComboBox->count(), 0);
    EXPECT_EQ(form->SavYearComboBox->itemText(form->SavYearComboBox->count() - 1), QStringLiteral("2020"));
}

TEST_F(ICalendarUiTest, RefusedFileChangesNothing)
{
    const QString file = Path(QStringLiteral("bad.ics"));
    WriteBytes(file, QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\n"));
    auto form = Start();
    Choose(*form, file);
    form->ICalImportBtn->click();
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(form->Data.DataList.isEmpty());
    EXPECT_FALSE(form->Data.DataModified);
}

} // namespace
