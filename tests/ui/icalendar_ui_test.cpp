// The iCalendar buttons of the options page "データ": the file choosers,
// the week edits going along, the views after an import and the messages.
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>

#include "UiTestUtil.h"

namespace {

// Runs the iCalendar commands without real dialogs: Choose puts functions in their place that
// record each call and return prepared answers. The functions read answer and answerHorizon when
// they are called, so a test may change these between clicks. The path is copied into the
// function, so another path needs another Choose.
class ICalendarUiTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The settings go in after the base has prepared itself and before a test calls Start. A
        // test that writes settings of its own repeats the time, as the dates below depend on it.
        WindowTest::SetUp();
        // Tuesday 2024-03-05: the week from Sunday 03-03, the day in row 2.
        WriteIni(QStringLiteral("[Test]\nDebugTime=2024/03/05 10:00\n"));
    }
    // One call of the file dialog; save is true for an export and false for an import.
    struct Choice {
        bool save = false;
        QString title;
        QString folder;
    };
    // Answers the file dialog with path (empty: cancelled) and notes the
    // call; the question what to do with the file is answered with answer
    // (and horizon, when set).
    void Choose(TKalvoranForm &form, const QString &path)
    {
        form.ICalFileDialog = [this, path](bool save, const QString &title, const QString &folder,
                                           const QString &filter) {
            choices.append({save, title, folder});
            EXPECT_TRUE(filter.contains(QStringLiteral("*.ics")));
            return path;
        };
        form.ICalChoiceDialog = [this](const QString &asked, CalDate &horizon) {
            askedFiles.append(asked);
            // horizon comes in holding the offered day and goes out holding the chosen one, so the
            // offer is noted before it is overwritten. A year of 0 in answerHorizon leaves the
            // offer as it is.
            offeredHorizons.append(horizon);
            if (answerHorizon.year != 0)
                horizon = answerHorizon;
            return answer;
        };
    }
    QList<Choice> choices;
    QStringList askedFiles;
    QList<CalDate> offeredHorizons;
    ICalendarChoice answer = ICalendarChoice::Notes;
    CalDate answerHorizon;
};

// One event repeating every Tuesday from 2024-03-05 with neither COUNT nor UNTIL. Only the horizon
// limits how many notes it can give.
QByteArray WeeklyWithoutEnd()
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
                          "BEGIN:VEVENT\r\nUID:w@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
                          "DTSTART;VALUE=DATE:20240305\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:ゴミ出し\r\n"
                          "END:VEVENT\r\nEND:VCALENDAR\r\n")
        .toUtf8();
}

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
    // The text is typed and the editor keeps the focus, so the export itself has to take in the
    // unfinished edit.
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
    // The UID is the note's key with a suffix: kind 00 and the date 20240305 give 0020240305.
    EXPECT_TRUE(bytes.contains("UID:0020240305@kalvoran")) << bytes.constData();
    EXPECT_TRUE(bytes.contains(QStringLiteral("SUMMARY:歯医者").toUtf8()));
    // A single message in all: the cancelled attempt before it added none.
    EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("1個の項目を書き出しました")});
}

TEST_F(ICalendarUiTest, ImportShowsTheNotesAtOnce)
{
    // One event falls on the day being edited and the other in 2020, so the import has to extend
    // an existing note and also create one far outside the shown week.
    const QString file = Path(QStringLiteral("in.ics"));
    WriteBytes(file, QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
                                    "BEGIN:VEVENT\r\nUID:a@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
                                    "DTSTART;VALUE=DATE:20240305\r\nSUMMARY:健診\r\nEND:VEVENT\r\n"
                                    "BEGIN:VEVENT\r\nUID:b@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
                                    "DTSTART;VALUE=DATE:20200101\r\nSUMMARY:昔の予定\r\nEND:VEVENT\r\n"
                                    "END:VCALENDAR\r\n")
                         .toUtf8());
    auto form = Start();
    // Nothing is stored yet, so the list of years starts out empty and any year found later comes
    // from the import.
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
    // Both texts share one stored line under one key, with the line break kept as a backslash and
    // an n.
    EXPECT_TRUE(form->Data.DataList.contains(QStringLiteral("0020240305=自分の\\n健診")));
    EXPECT_TRUE(form->Data.DataList.contains(QStringLiteral("0020200101=昔の予定")));
    // The import changes the notes in memory and marks them as modified; writing them to disk is a
    // later step.
    EXPECT_TRUE(form->Data.DataModified);
    // The year list now reaches back to the imported past note.
    ASSERT_GT(form->SavYearComboBox->count(), 0);
    // The last entry is the earliest year.
    EXPECT_EQ(form->SavYearComboBox->itemText(form->SavYearComboBox->count() - 1), QStringLiteral("2020"));
}

TEST_F(ICalendarUiTest, RefusedFileChangesNothing)
{
    const QString file = Path(QStringLiteral("bad.ics"));
    // The file breaks off without END:VEVENT and END:VCALENDAR. It must be refused as a whole, so
    // the summary already read may not turn up as a note.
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
    // Read after the start, so that anything the start itself writes to the settings is not taken
    // for damage done by the export.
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
        // Cleared for each row so that the count of one below belongs to this path alone.
        recorder.messages.clear();
        Choose(*form, r.path);
        form->ICalExportBtn->click();
        // The bytes must be unchanged as well as the error shown, since a message after the file
        // was overwritten would come too late.
        EXPECT_EQ(Bytes(r.path), r.before) << r.path.toStdString();
        ASSERT_EQ(recorder.messages.size(), 1) << r.path.toStdString();
        EXPECT_EQ(recorder.messages[0].kind, MessageKind::Error) << r.path.toStdString();
    }
}

TEST_F(ICalendarUiTest, TheQuestionOffersTwoYearsAndTakesTheDayChosen)
{
    const QString file = Path(QStringLiteral("weekly.ics"));
    WriteBytes(file, WeeklyWithoutEnd());
    auto form = Start();
    form->RzPageControl1->setCurrentWidget(form->OptSheet);
    Choose(*form, file);

    answer = ICalendarChoice::Cancel;
    form->ICalImportBtn->click();
    // The question names the chosen file and is asked once for the click.
    ASSERT_EQ(askedFiles, QStringList{file});
    // Two years after today's 2024-03-05.
    EXPECT_EQ(offeredHorizons.at(0), (CalDate{2026, 3, 5}));
    EXPECT_TRUE(form->Data.DataList.isEmpty());
    EXPECT_TRUE(recorder.messages.isEmpty());

    // Up to the end of May: the Tuesdays of March, April and May 2024.
    answer = ICalendarChoice::Notes;
    answerHorizon = {2024, 5, 31};
    form->ICalImportBtn->click();
    // Four Tuesdays in March (5, 12, 19, 26), five in April (2, 9, 16, 23, 30) and four in May (7,
    // 14, 21, 28) make 13. The next would be 4 June, past the horizon.
    EXPECT_EQ(form->Data.DataList.size(), 13);
    EXPECT_EQ(form->Data.DataList.constLast(), QStringLiteral("0020240528=ゴミ出し"));
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains(QStringLiteral("2024年5月31日まで")))
        << recorder.messages[0].text.toStdString();
}

TEST_F(ICalendarUiTest, ACancelledImportLeavesEverythingAsItWas)
{
    const QString file = Path(QStringLiteral("weekly.ics"));
    WriteBytes(file, WeeklyWithoutEnd());
    WriteBytes(Path(QStringLiteral("KV_DATA.TXT")), "0020240305=mine\r\n");
    auto form = Start();
    Choose(*form, file);
    // Sets the cancel flag as the import starts, so the test does not depend on how fast the work
    // runs.
    form->ICalImportStarted = [](WorkProgress &progress) { progress.cancel = true; };
    form->ICalImportBtn->click();
    EXPECT_EQ(form->Data.DataList, QStringList{QStringLiteral("0020240305=mine")});
    EXPECT_FALSE(form->Data.DataModified);
    // The record of imported events has to stay empty too, not just the notes.
    EXPECT_TRUE(form->Data.Companions.empty());
    EXPECT_TRUE(recorder.messages.isEmpty());
    // The pointer to the running import's progress must be null again once the click returns,
    // after a cancelled import as well.
    EXPECT_EQ(form->ICalImportProgress, nullptr);
}

TEST_F(ICalendarUiTest, AnImportFromTheDesktopShowsOnTheWeekPageAtOnce)
{
    // The window is on the week page, not on the options: the views follow.
    const QString file = Path(QStringLiteral("weekly.ics"));
    WriteBytes(file, WeeklyWithoutEnd());
    auto form = Start();
    ASSERT_EQ(form->RzPageControl1->currentWidget(), form->WeekSheet);
    // The path is passed in directly below, so Choose is needed here only to answer the question
    // about the file.
    Choose(*form, file);
    form->OpenICalendarFile(file);
    EXPECT_EQ(form->WeekEditors[2]->toPlainText(), QStringLiteral("ゴミ出し"));
    // The month's cells must follow along with the week's editor.
    EXPECT_EQ(form->Model.MonthCells[form->Model.FirstCellOfMonth(2024, 3) + 11].text[0],
              QStringLiteral("ゴミ出し"));
    // Saved with the notes by the autosave, the record beside them.
    ASSERT_TRUE(WaitFor([&form] { return !form->Data.DataModified && !form->Data.Pending; }, 10000));
    form->AutoSaveDone();
    // The import record is a file of its own, named after the notes file with .imports added.
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("KV_DATA.TXT.imports"))));
}

TEST_F(ICalendarUiTest, AFileThatIsNoFileIsRefusedBeforeTheQuestion)
{
    auto form = Start();
    // The test's own folder serves as the path: it exists but is not a file, so checking for
    // existence alone would not refuse it.
    Choose(*form, dir.path());
    form->OpenICalendarFile(dir.path());
    EXPECT_TRUE(askedFiles.isEmpty());
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Error);
}

} // namespace
