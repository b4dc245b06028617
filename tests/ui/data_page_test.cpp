// The options page "データ": switching the data file, the calendar
// information file and the backup folder, archiving and merging, with the
// dialogs answered by a replaceable chooser; and notes typed over a refused
// data file, which are never lost.
#include <sys/stat.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "UiTestUtil.h"
#include "options/ActionList1.h"

using namespace Qt::StringLiterals;

namespace {

using FileChoice = TKalvoranForm::FileChoice;

const QString kInvalidData = u"不正なデータ内容です\nファイルを選択し直してください"_s;

struct DialogCall {
    FileChoice mode;
    QString title;
    QString folder;
    QString filter;
};

class DataPageTest : public WindowTest {
protected:
    // Wednesday 5 March 2025; the data file and the settings as given.
    std::unique_ptr<TKalvoranForm> StartWith(const QByteArray &dataBytes,
                                             const QString &settings = QString())
    {
        WriteIni(u"[Test]\nDebugTime=2025/03/05 12:00\n"_s + settings);
        if (!dataBytes.isNull())
            WriteBytes(Path(u"KV_DATA.TXT"_s), dataBytes);
        auto form = Start();
        form->DataFileDialog = [this](FileChoice mode, const QString &title,
                                      const QString &folder, const QString &filter) {
            calls.append({mode, title, folder, filter});
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        return form;
    }

    static void ShowOptions(TKalvoranForm &form)
    {
        form.RzPageControl1->setCurrentWidget(form.OptSheet);
    }

    // Types into the selected day's editor on the week page, then goes back
    // to the options.
    static void TypeNote(TKalvoranForm &form, const QString &text)
    {
        form.RzPageControl1->setCurrentWidget(form.WeekSheet);
        QPlainTextEdit *editor = form.WeekEditors[form.Model.SelectedWeekIndex()];
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, text);
        ShowOptions(form);
    }

    static QString SelectedEditorText(TKalvoranForm &form)
    {
        return form.WeekEditors[form.Model.SelectedWeekIndex()]->toPlainText();
    }

    QString DataFile() const { return Path(u"KV_DATA.TXT"_s); }

    QList<DialogCall> calls;
    QStringList answers;
};

TEST_F(DataPageTest, SwitchToAValidFileSavesTheOldOneSortedWithItsBackupThenShowsTheNew)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"backup"_s));
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"その他 の データ"_s));
    const QString other = Path(u"その他 の データ/予定 2.txt"_s);
    WriteBytes(other, "0020250305=other day\r\n");
    auto form = StartWith("0120250305=b\r\n0020250305=a\r\n",
                          u"[General]\nBackupDir=%1\n"_s.arg(Path(u"backup"_s)));
    ShowOptions(*form);
    EXPECT_EQ(SelectedEditorText(*form), u"a"_s);

    QTest::mouseClick(form->RefDataBtn, Qt::LeftButton); // cancelled
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].mode, FileChoice::Open);
    EXPECT_EQ(calls[0].title, u"予定データファイルの選択"_s);
    EXPECT_EQ(calls[0].folder, dir.path());
    EXPECT_EQ(calls[0].filter, u"テキスト (*.txt *.TXT)"_s); // either case on Linux
    EXPECT_EQ(Bytes(DataFile()), "0120250305=b\r\n0020250305=a\r\n"); // nothing saved

    answers = {other};
    QTest::mouseClick(form->RefDataBtn, Qt::LeftButton);
    const QByteArray sorted = "0020250305=a\r\n0120250305=b\r\n";
    EXPECT_EQ(Bytes(DataFile()), sorted);
    EXPECT_EQ(Bytes(Path(u"backup/KV_DATA.TXT"_s)), sorted);
    EXPECT_EQ(form->DataFilePath, other);
    EXPECT_EQ(form->DataDirPath, Path(u"その他 の データ"_s));
    EXPECT_EQ(form->OptDatFileEdit->text(), other);
    EXPECT_EQ(SelectedEditorText(*form), u"other day"_s);
    EXPECT_TRUE(recorder.messages.isEmpty());

    // The next dialog opens in the new folder, and the new file is the one saved.
    QTest::mouseClick(form->RefDataBtn, Qt::LeftButton);
    EXPECT_EQ(calls.last().folder, Path(u"その他 の データ"_s));
    TypeNote(*form, u"!"_s);
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Bytes(other), "0020250305=other day!\r\n");
    EXPECT_EQ(Bytes(DataFile()), sorted);
}

TEST_F(DataPageTest, SwitchToARefusedFileKeepsTheOldNotesAndPath)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"letters"_s));
    const QString letter = Path(u"letters/letter.txt"_s);
    const QByteArray letterBytes = "Dear friend,\r\n0020250305=x\r\n";
    WriteBytes(letter, letterBytes);
    auto form = StartWith("0020250305=mine\r\n");
    ShowOptions(*form);
    TypeNote(*form, u" too"_s);
    answers = {letter};
    QTest::mouseClick(form->RefDataBtn, Qt::LeftButton);
    EXPECT_EQ(recorder.Texts(), QStringList{kInvalidData});
    EXPECT_EQ(form->DataFilePath, DataFile());
    EXPECT_EQ(form->OptDatFileEdit->text(), DataFile());
    EXPECT_EQ(form->DataDirPath, Path(u"letters"_s));
    EXPECT_EQ(form->Data.DataList, QStringList{u"0020250305=mine too"_s});
    EXPECT_EQ(SelectedEditorText(*form), u"mine too"_s);
    EXPECT_EQ(Bytes(DataFile()), "0020250305=mine too\r\n");
    EXPECT_EQ(Bytes(letter), letterBytes);
}

TEST_F(DataPageTest, SwitchToAMissingNameStartsEmptyAndCreatesItWhenANoteIsTyped)
{
    auto form = StartWith("0020250305=mine\r\n0200000305=anniversary\r\n");
    ShowOptions(*form);
    const QString fresh = Path(u"新しい 予定.TXT"_s);
    answers = {fresh};
    QTest::mouseClick(form->RefDataBtn, Qt::LeftButton);
    EXPECT_TRUE(form->Data.DataList.isEmpty());
    EXPECT_TRUE(SelectedEditorText(*form).isEmpty());
    EXPECT_EQ(form->SavYearComboBox->count(), 0);
    EXPECT_FALSE(form->DatSavBtn->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(fresh));
    TypeNote(*form, u"new"_s);
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Bytes(fresh), "0020250305=new\r\n");
    EXPECT_EQ(Bytes(DataFile()), "0020250305=mine\r\n0200000305=anniversary\r\n");
}

TEST_F(DataPageTest, DeleteInTheBackupFieldStopsBackupsAndChoosingAgainResumesThem)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"backup"_s));
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"backup2"_s));
    auto form = StartWith("0020250305=a\r\n",
                          u"[General]\nBackupDir=%1\n"_s.arg(Path(u"backup"_s)));
    ShowOptions(*form);
    QTest::keyClick(form->OptBackupDirEdit, Qt::Key_A); // other keys do nothing
    EXPECT_EQ(form->BackupDirPath, Path(u"backup"_s));
    QTest::keyClick(form->OptBackupDirEdit, Qt::Key_Delete);
    EXPECT_TRUE(form->BackupDirPath.isEmpty());
    EXPECT_TRUE(form->OptBackupDirEdit->text().isEmpty());
    TypeNote(*form, u"b"_s);
    const QString other = Path(u"other.txt"_s);
    answers = {other};
    QTest::mouseClick(form->RefDataBtn, Qt::LeftButton);
    EXPECT_EQ(Bytes(DataFile()), "0020250305=ab\r\n");
    EXPECT_FALSE(QFileInfo::exists(Path(u"backup/KV_DATA.TXT"_s)));

    answers = {Path(u"backup2"_s)};
    QTest::mouseClick(form->RefBackupBtn, Qt::LeftButton);
    EXPECT_EQ(calls.last().mode, FileChoice::Folder);
    EXPECT_EQ(calls.last().title, u"バックアップ先の選択"_s);
    EXPECT_EQ(form->OptBackupDirEdit->text(), Path(u"backup2"_s));
    EXPECT_TRUE(QDir(Path(u"backup2"_s)).isEmpty()); // nothing copied yet
    TypeNote(*form, u"c"_s);
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Bytes(Path(u"backup2/other.txt"_s)), "0020250305=c\r\n");
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(DataPageTest, DeleteInTheInformationFieldClearsTheTextsAtOnce)
{
    const QString info = Path(u"info.txt"_s);
    const QString other = Path(u"info2.txt"_s);
    WriteBytes(info, "2025/03/05=花見\r\n");
    WriteBytes(other, "2025/03/05=月見\r\n");
    auto form = StartWith("", u"[General]\nExtInfFile=%1\n"_s.arg(info));
    form->MemRzTabControl->setCurrentIndex(3);
    ShowOptions(*form);
    EXPECT_TRUE(SelectedEditorText(*form).contains(u"花見"_s));

    // A name that does not exist leaves the former file in use.
    answers = {Path(u"missing.txt"_s)};
    QTest::mouseClick(form->RefInfoBtn, Qt::LeftButton);
    EXPECT_EQ(calls.last().title, u"拡張情報ファイルの選択"_s);
    EXPECT_EQ(form->InfoFilePath, info);
    EXPECT_TRUE(SelectedEditorText(*form).contains(u"花見"_s));

    answers = {other};
    QTest::mouseClick(form->RefInfoBtn, Qt::LeftButton);
    EXPECT_EQ(form->OptInfFileEdit->text(), other);
    EXPECT_TRUE(SelectedEditorText(*form).contains(u"月見"_s));

    QTest::keyClick(form->OptInfFileEdit, Qt::Key_Delete);
    EXPECT_TRUE(form->InfoFilePath.isEmpty());
    EXPECT_TRUE(form->OptInfFileEdit->text().isEmpty());
    EXPECT_TRUE(form->InfoList.IsEmpty());
    EXPECT_FALSE(SelectedEditorText(*form).contains(u"月見"_s));
    ASSERT_TRUE(form->close());
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(DataPageTest, ArchiveMovesPastYearsAndTheYearListGoesBackToTheEarliestNote)
{
    auto form = StartWith("0020231224=a\r\n0120250101=b\r\n0200001224=c\r\n");
    ShowOptions(*form);
    QStringList years;
    for (int i = 0; i < form->SavYearComboBox->count(); ++i)
        years.append(form->SavYearComboBox->itemText(i));
    EXPECT_EQ(years, (QStringList{u"2024"_s, u"2023"_s}));
    EXPECT_EQ(form->SavYearComboBox->currentIndex(), 0);
    EXPECT_TRUE(form->DatSavBtn->isEnabled());

    // The data file itself is refused, whatever way the path names it.
    answers = {Path(u"sub/../KV_DATA.TXT"_s)};
    QTest::mouseClick(form->DatSavBtn, Qt::LeftButton);
    EXPECT_EQ(calls.last().mode, FileChoice::Save);
    EXPECT_EQ(calls.last().title, u"今年以前のデータを整理して保存"_s);
    EXPECT_EQ(recorder.Texts(), QStringList{u"現データと同名のファイルには保存できません"_s});
    EXPECT_EQ(form->Data.DataList.size(), 3);

    recorder.messages.clear();
    const QString archive = Path(u"2023年まで.txt"_s);
    answers = {archive};
    QTest::mouseClick(form->DatSavBtn, Qt::LeftButton);
    EXPECT_EQ(Bytes(archive), "0020231224=a\r\n");
    EXPECT_EQ(form->Data.DataList, (QStringList{u"0120250101=b"_s, u"0200001224=c"_s}));
    EXPECT_EQ(recorder.Texts(), QStringList{u"整理保存が完了しました"_s});
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Bytes(DataFile()), "0120250101=b\r\n0200001224=c\r\n");
}

TEST_F(DataPageTest, ArchiveMovesTheYearTheButtonNamesAndTheListFollows)
{
    auto form = StartWith("0020230505=a\r\n0120240101=b\r\n0020250305=c\r\n");
    ShowOptions(*form);
    ASSERT_EQ(form->SavYearComboBox->count(), 2);
    form->SavYearComboBox->setCurrentIndex(1); // "2023年以前のデータを整理"
    ASSERT_EQ(form->SavYearComboBox->currentText(), u"2023"_s);
    const QString archive = Path(u"2023.txt"_s);
    answers = {archive};
    QTest::mouseClick(form->DatSavBtn, Qt::LeftButton);
    EXPECT_EQ(Bytes(archive), "0020230505=a\r\n");
    EXPECT_EQ(form->Data.DataList, (QStringList{u"0120240101=b"_s, u"0020250305=c"_s}));
    // 2023 is gone from the list; 2024 is still there to archive.
    QStringList years;
    for (int i = 0; i < form->SavYearComboBox->count(); ++i)
        years.append(form->SavYearComboBox->itemText(i));
    EXPECT_EQ(years, QStringList{u"2024"_s});
    EXPECT_TRUE(form->DatSavBtn->isEnabled());
    ASSERT_TRUE(form->close());
}

TEST_F(DataPageTest, ArchiveIsDisabledWithoutPastNotes)
{
    auto form = StartWith("0020250305=a\r\n0200001224=c\r\n");
    ShowOptions(*form);
    EXPECT_EQ(form->SavYearComboBox->count(), 0);
    EXPECT_FALSE(form->ActionList1->Find(u"DatSavAction"_s)->isEnabled());
    EXPECT_FALSE(form->DatSavBtn->isEnabled());
    form->ActionList1->Find(u"DatSavAction"_s)->trigger();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DataPageTest, MergeJoinsNotesOfTheSameDayAndShowsThem)
{
    const QString merge = Path(u"merge me.txt"_s);
    WriteBytes(merge, "0020250305=x\r\n0020220101=old\r\n");
    auto form = StartWith("0020250305=y\r\n");
    ShowOptions(*form);
    EXPECT_EQ(form->SavYearComboBox->count(), 0);
    answers = {merge};
    QTest::mouseClick(form->MergeBtn, Qt::LeftButton);
    EXPECT_EQ(calls.last().title, u"マージするデータファイルの選択"_s);
    EXPECT_EQ(recorder.Texts(), QStringList{u"2個の項目をマージしました"_s});
    EXPECT_EQ(form->Data.DataList,
              (QStringList{u"0020220101=old"_s, u"0020250305=x\\ny"_s}));
    EXPECT_EQ(SelectedEditorText(*form), u"x\ny"_s);
    EXPECT_EQ(form->SavYearComboBox->count(), 3); // 2024 down to 2022
    EXPECT_TRUE(form->DatSavBtn->isEnabled());

    // Nothing acceptable, and the data file itself.
    const QString junk = Path(u"junk.txt"_s);
    WriteBytes(junk, "0320250305=x\r\nhello\r\n");
    struct Row { QString path; QString message; };
    const Row rows[] = {
        {junk, u"マージするデータがありません"_s},
        {Path(u"missing.txt"_s), u"マージするデータがありません"_s},
        {DataFile(), u"現データと同じファイルはマージできません"_s},
    };
    for (const Row &r : rows) {
        recorder.messages.clear();
        answers = {r.path};
        QTest::mouseClick(form->MergeBtn, Qt::LeftButton);
        EXPECT_EQ(recorder.Texts(), QStringList{r.message}) << r.path.toStdString();
        EXPECT_EQ(form->Data.DataList.size(), 2);
    }
}

// Notes typed while the data file is refused.

TEST_F(DataPageTest, NotesTypedOverARefusedFileAreSavedWhereTheUserSaysAtClose)
{
    const QByteArray letter = "Dear friend,\r\nthis is no data file\r\n";
    auto form = StartWith(letter);
    EXPECT_EQ(recorder.Texts(), QStringList{kInvalidData});
    TypeNote(*form, u"typed"_s);
    recorder.messages.clear();

    // Cancelled: the quit question as before; No keeps the window and the notes.
    EXPECT_FALSE(form->close());
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].mode, FileChoice::Save);
    EXPECT_EQ(calls[0].title, u"入力した予定の保存先の選択"_s);
    EXPECT_EQ(recorder.Texts(), (QStringList{kInvalidData, u"このまま終了してもよいですか?"_s}));
    EXPECT_EQ(form->Data.DataList, QStringList{u"0020250305=typed"_s});

    // The refused file itself is refused again; the next choice is taken.
    recorder.messages.clear();
    const QString kept = Path(u"kept notes.txt"_s);
    answers = {DataFile(), kept};
    EXPECT_TRUE(form->close());
    EXPECT_EQ(recorder.Texts(), QStringList{kInvalidData});
    EXPECT_EQ(Bytes(kept), "0020250305=typed\r\n");
    EXPECT_EQ(Bytes(DataFile()), letter);
    form.reset();

    // The kept file is the data file of the next run.
    auto again = Start();
    EXPECT_EQ(again->DataFilePath, kept);
    EXPECT_EQ(SelectedEditorText(*again), u"typed"_s);
}

TEST_F(DataPageTest, NotesTypedOverARefusedFileAreKeptBeforeASwitch)
{
    const QByteArray letter = "Dear friend,\r\n";
    const QString other = Path(u"other.txt"_s);
    WriteBytes(other, "0020250305=other\r\n");
    auto form = StartWith(letter);
    TypeNote(*form, u"typed"_s);
    recorder.messages.clear();

    answers = {other}; // the file to switch to; the save dialog is cancelled
    QTest::mouseClick(form->RefDataBtn, Qt::LeftButton);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].title, u"入力した予定の保存先の選択"_s);
    EXPECT_EQ(form->DataFilePath, DataFile());
    EXPECT_EQ(form->Data.DataList, QStringList{u"0020250305=typed"_s});

    const QString kept = Path(u"kept.txt"_s);
    answers = {other, kept};
    QTest::mouseClick(form->RefDataBtn, Qt::LeftButton);
    EXPECT_EQ(Bytes(kept), "0020250305=typed\r\n");
    EXPECT_EQ(form->DataFilePath, other);
    EXPECT_EQ(SelectedEditorText(*form), u"other"_s);
    EXPECT_EQ(Bytes(DataFile()), letter);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(DataPageTest, NotesThatCannotBeSavedBeforeASwitchAreNotDropped)
{
    const QString other = Path(u"other.txt"_s);
    WriteBytes(other, "0020250305=other\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"gone"_s));
    WriteIni(u"[Test]\nDebugTime=2025/03/05 12:00\n[General]\nDataFile=%1\n"_s.arg(
        Path(u"gone/KV_DATA.TXT"_s)));
    auto form = Start();
    form->DataFileDialog = [this](FileChoice mode, const QString &title, const QString &folder,
                                  const QString &) {
        calls.append({mode, title, folder});
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    TypeNote(*form, u"typed"_s);
    ASSERT_TRUE(QDir(Path(u"gone"_s)).removeRecursively());
    answers = {other}; // the save dialog that follows the failed save is cancelled
    QTest::mouseClick(form->RefDataBtn, Qt::LeftButton);
    EXPECT_EQ(calls.last().title, u"入力した予定の保存先の選択"_s);
    EXPECT_EQ(form->Data.DataList, QStringList{u"0020250305=typed"_s});
    EXPECT_EQ(form->DataFilePath, Path(u"gone/KV_DATA.TXT"_s));
}

// Bad choices: a message or a clean refusal, the notes in memory unchanged,
// nothing written over.
TEST_F(DataPageTest, BadChoicesAreRefusedAndChangeNothing)
{
    const QString fifo = Path(u"fifo.txt"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString loop = Path(u"loop.txt"_s);
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString huge = Path(u"huge.txt"_s);
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(200LL * 1024 * 1024)); // sparse: nothing to write
    }
    const QString random = Path(u"random.txt"_s);
    QByteArray randomBytes(4096, Qt::Uninitialized);
    for (int i = 0; i < randomBytes.size(); ++i)
        randomBytes[i] = char((i * 7919 + 13) % 251);
    WriteBytes(random, randomBytes);
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"folder.txt"_s));

    const QByteArray own = "0020250305=mine\r\n";
    auto form = StartWith(own);
    ShowOptions(*form);
    const QStringList before = form->Data.DataList;
    const QString readFailure = u" [%1] の読み込みに失敗しました"_s;
    struct Row { QString path; QString switchMessage; QString mergeMessage; };
    const Row rows[] = {
        {Path(u"folder.txt"_s), readFailure.arg(Path(u"folder.txt"_s)),
         readFailure.arg(Path(u"folder.txt"_s))},
        {fifo, readFailure.arg(fifo), readFailure.arg(fifo)},
        {loop, readFailure.arg(loop), readFailure.arg(loop)},
        {huge, u" [%1] は大きすぎて読み込めません"_s.arg(huge),
         u" [%1] は大きすぎて読み込めません"_s.arg(huge)},
        {random, kInvalidData, u"マージするデータがありません"_s},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.path.toStdString());
        recorder.messages.clear();
        answers = {r.path};
        QTest::mouseClick(form->RefDataBtn, Qt::LeftButton);
        EXPECT_EQ(recorder.Texts(), QStringList{r.switchMessage});
        EXPECT_EQ(form->DataFilePath, DataFile());
        EXPECT_EQ(form->Data.DataList, before);

        recorder.messages.clear();
        answers = {r.path};
        QTest::mouseClick(form->MergeBtn, Qt::LeftButton);
        EXPECT_EQ(recorder.Texts(), QStringList{r.mergeMessage});
        EXPECT_EQ(form->Data.DataList, before);

        recorder.messages.clear();
        answers = {r.path};
        QTest::mouseClick(form->RefInfoBtn, Qt::LeftButton);
        if (r.path == random)
            EXPECT_EQ(form->InfoFilePath, random); // any bytes are information lines
        else
            EXPECT_EQ(recorder.Texts(), QStringList{r.mergeMessage});
        form->OptInfFileEdit->setFocus();
        QTest::keyClick(form->OptInfFileEdit, Qt::Key_Delete);

        // As an archive target nothing of these is replaced.
        recorder.messages.clear();
        form->SavYearComboBox->addItem(u"2024"_s); // enables the command
        form->SavYearComboBox->setCurrentIndex(0);
        answers = {r.path};
        QTest::mouseClick(form->DatSavBtn, Qt::LeftButton);
        if (r.path == random || r.path == huge) {
            EXPECT_EQ(recorder.Texts(), QStringList{u"整理保存が完了しました"_s});
        } else {
            EXPECT_EQ(recorder.Texts(), QStringList{u"データの保存に失敗しました"_s});
        }
        EXPECT_EQ(form->Data.DataList, before);
    }
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_TRUE(QFileInfo(loop).isSymLink());
    EXPECT_TRUE(QFileInfo(Path(u"folder.txt"_s)).isDir());
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Bytes(DataFile()), own);
}

} // namespace

namespace {

TEST_F(DataPageTest, HalfWidthKatakanaInCp932ReadsRightAndIsSavedAsCp932)
{
    // Both lines happen to be well-formed UTF-8 ("Ұ١", "ýı").
    auto form = StartWith("0020250305=\xD2\xB0\xD9\xA1\r\n0020250306=\xC3\xBD\xC4\xB1\r\n");
    EXPECT_EQ(SelectedEditorText(*form), u"ﾒｰﾙ｡"_s);
    EXPECT_EQ(form->WeekEditors[form->Model.SelectedWeekIndex() + 1]->toPlainText(), u"ﾃｽﾄｱ"_s);
    TypeNote(*form, u"x"_s);
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Bytes(DataFile()), "0020250305=\xD2\xB0\xD9\xA1x\r\n0020250306=\xC3\xBD\xC4\xB1\r\n");
}

} // namespace
