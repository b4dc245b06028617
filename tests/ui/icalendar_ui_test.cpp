// The iCalendar buttons of the options page "データ": the file choosers,
// the week edits going along, the views after an import and the messages.
#include <QComboBox>
#include <QDir>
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
    };
    // Answers the file dialog with path (empty: cancelled) and notes the call.
    void Choose(TKalvoranForm &form, const QString &path)
    {
        form.ICalFileDialog = [this, path](bool save, const QString &title, const QString &,
                                           const QString &filter) {
            choices.append({save, title});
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
    EXPECT_EQ(recorder.Texts(),
              QStringList{QStringLiteral("2件の予定を取り込みました\n新しく書き込んだメモ: 2日分")});
    // The typed note was stored first and the imported one went below it;
    // the week shows it at once.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("自分の\n健診"));
    EXPECT_TRUE(form->Data.DataList.contains(QStringLiteral("0020240305=自分の\\n健診")));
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

TEST_F(ICalendarUiTest, ExportNeverWritesOntoTheProgramsOwnFiles)
{
    const QString backup = Path(QStringLiteral("backup"));
    ASSERT_TRUE(QDir().mkpath(backup));
    WriteIni(QStringLiteral("[Test]\nDebugTime=2024/03/05 10:00\n[General]\nBackupDir=%1\n"
                            "MemoTitle2=二\n")
                 .arg(backup));
    const QByteArray notes = "0020240305=mine\r\n";
    WriteBytes(Path(QStringLiteral("KV_DATA.TXT")), notes);
    WriteBytes(QDir(backup).filePath(QStringLiteral("KV_DATA.TXT")), notes);
    const QByteArray memo = "memo\r\n";
    WriteBytes(Path(QStringLiteral("KV_MEMO2.TXT")), memo);
    auto form = Start();
    const QByteArray settings = Bytes(IniPath());
    struct Row {
        QString path;
        QByteArray before;
    };
    const Row rows[] = {
        {Path(QStringLiteral("KV_DATA.TXT")), notes},
        {QDir(backup).filePath(QStringLiteral("KV_DATA.TXT")), notes},
        {Path(QStringLiteral("KV_MEMO2.TXT")), memo},
        {IniPath(), settings},
    };
    for (const Row &r : rows) {
        recorder.messages.clear();
        Choose(*form, r.path);
        form->ICalExportBtn->click();
        EXPECT_EQ(Bytes(r.path), r.before) << r.path.toStdString();
        ASSERT_EQ(recorder.messages.size(), 1) << r.path.toStdString();
        EXPECT_EQ(recorder.messages[0].kind, MessageKind::Error) << r.path.toStdString();
    }
}

} // namespace
