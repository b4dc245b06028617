// Notes survive what users run into: a backup folder not plugged in, a memo
// page pointed at the data file, a second copy on the same file, a crash
// before the close, stray files of a killed save, a file changed or deleted
// behind the program's back, a read-only memo file.
#include <algorithm>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include "UiTestUtil.h"
#include "app/SingleInstance.h"
#include "data/DataFileLock.h"
#include "data/TextFile.h"

namespace {

class SaveGuardTest : public WindowTest {
protected:
    QString DataPath() const { return Path(QStringLiteral("KV_DATA.TXT")); }
    QString MemoPath() const { return Path(QStringLiteral("KV_MEMO.TXT")); }

    // Types into the selected day's editor of the week (2026-12-16 with the
    // test clock below).
    static void TypeNote(TKalvoranForm &form, const QString &text)
    {
        QPlainTextEdit *editor = form.WeekEditors[form.Model.SelectedWeekIndex()];
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }
    static void TypeMemo(TKalvoranForm &form, const QString &text)
    {
        form.ToDoMemo1->setFocus();
        QTest::keyClicks(form.ToDoMemo1, text);
    }
    // As the autosave timer does once typing paused.
    static void FireAutoSave(TKalvoranForm &form)
    {
        ASSERT_TRUE(form.AutoSaveTimer->isActive());
        form.AutoSaveTimer->stop();
        form.AutoSave();
        // The notes are written on a thread of their own; the window hears
        // of the end through its event queue.
        QElapsedTimer waited;
        waited.start();
        while (form.Data.Pending && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(form.Data.Pending) << "the autosave did not end";
    }
    QStringList ConflictFiles() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("KV_DATA.conflict-*")}, QDir::Files);
    }

    static QString TestClock() { return QStringLiteral("[Test]\nDebugTime=2026/12/16 10:00\n"); }
};

// A failed save at close (here the backup folder of an unplugged USB stick)
// no longer skips the memo pages; the question comes once, after all.
TEST_F(SaveGuardTest, FailedBackupAtCloseStillSavesTheMemo)
{
    WriteIni(QStringLiteral("[General]\nBackupDir=/nonexistent_backup\n") + TestClock());
    auto form = Start();
    TypeNote(*form, QStringLiteral("note"));
    TypeMemo(*form, QStringLiteral("memo"));
    form->AutoSaveTimer->stop();

    recorder.confirmAnswers = {true};
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Lines(DataPath()), QStringList{QStringLiteral("0020261216=note")});
    EXPECT_EQ(Lines(MemoPath()), QStringList{QStringLiteral("memo")});
    const QString noBackup = QStringLiteral("バックアップ先が存在しません\n設定を確認してください");
    EXPECT_EQ(recorder.Texts(),
              (QStringList{noBackup, noBackup, QStringLiteral("このまま終了してもよいですか?")}));
}

TEST_F(SaveGuardTest, MemoPagePointedAtTheDataFileNeverReplacesTheNotes)
{
    WriteBytes(DataPath(), QByteArray("0020261216=old note\r\n"));
    WriteIni(QStringLiteral("[General]\nMemoFile=KV_DATA.TXT\n") + TestClock());
    auto form = Start();
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(recorder.messages[0].text,
              QStringLiteral("[KV_DATA.TXT] はデータファイルとして使われています\n"
                             "別のファイルを選択してください"));
    EXPECT_TRUE(form->ToDoMemo1->isReadOnly());
    TypeMemo(*form, QStringLiteral("typed-memo"));
    recorder.messages.clear();
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Bytes(DataPath()), QByteArray("0020261216=old note\r\n"));

    // Through the memo file dialog, which opens in the data folder.
    recorder.messages.clear();
    auto second = Start();
    recorder.messages.clear();
    second->MemoFileDialog = [this](const QString &, const QString &, const QString &) {
        return DataPath();
    };
    const int page = 0;
    const QString before = second->Memo.MemoFilePaths[page];
    second->RefMemo1BtnClick(page);
    EXPECT_EQ(second->Memo.MemoFilePaths[page], before);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains(QStringLiteral("データファイルとして使われています")));
    ASSERT_TRUE(second->close());
    EXPECT_EQ(Bytes(DataPath()), QByteArray("0020261216=old note\r\n"));
}

// Two copies of the program on one data file, each from its own folder.
TEST_F(SaveGuardTest, SecondCopyOnTheSameDataFileOpensItReadOnly)
{
    WriteBytes(DataPath(), QByteArray("0020261215=first\r\n"));
    WriteIni(TestClock());
    QTemporaryDir otherFolder;
    ASSERT_TRUE(otherFolder.isValid());
    const QString otherExe = QDir(otherFolder.path()).filePath(QStringLiteral("Kalvoran"));
    {
        QFile ini(QDir(otherFolder.path()).filePath(QStringLiteral("Kalvoran.INI")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write((QStringLiteral("[General]\nDataFile=%1\n").arg(DataPath()) + TestClock())
                      .toUtf8());
    }

    auto first = Start();
    EXPECT_TRUE(recorder.messages.isEmpty());
    auto second = std::make_unique<TKalvoranForm>(otherExe);
    second->show();
    ASSERT_TRUE(WaitFor([&second] { return second->MainShown; }));
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(recorder.messages[0].text, DataFileInUseText(DataPath()));
    EXPECT_TRUE(second->Data.ReadOnly);
    QPlainTextEdit *editor = second->WeekEditors[second->Model.SelectedWeekIndex()];
    EXPECT_TRUE(editor->isReadOnly());
    TypeNote(*second, QStringLiteral("second"));

    TypeNote(*first, QStringLiteral("typed"));
    ASSERT_TRUE(first->close());
    recorder.messages.clear();
    ASSERT_TRUE(second->close());
    EXPECT_TRUE(recorder.messages.isEmpty());
    // The last to close overwrote nothing.
    EXPECT_EQ(Lines(DataPath()), (QStringList{QStringLiteral("0020261215=first"),
                                              QStringLiteral("0020261216=typed")}));
}

// Notes reach the disk a few seconds after typing pauses, not only at close.
TEST_F(SaveGuardTest, TypingIsAutosavedWithoutDisturbingTheEditor)
{
    WriteBytes(DataPath(), QByteArray("0120261216=b\r\n0020261215=a\r\n"));
    WriteIni(TestClock());
    auto form = Start();
    QPlainTextEdit *editor = form->WeekEditors[form->Model.SelectedWeekIndex()];
    EXPECT_FALSE(form->AutoSaveTimer->isActive());
    TypeNote(*form, QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_TRUE(form->AutoSaveTimer->isActive());
    EXPECT_EQ(form->AutoSaveTimer->interval(), TKalvoranForm::kAutoSaveDelayMs);
    EXPECT_TRUE(form->AutoSaveTimer->isSingleShot());
    const int caret = editor->textCursor().position();
    const QStringList order = form->Data.DataList;

    FireAutoSave(*form);
    // The same sorted save as at close.
    EXPECT_EQ(Bytes(DataPath()), QByteArray("0020261215=a\r\n0020261216=abc\r\n0120261216=b\r\n"));
    EXPECT_FALSE(form->Data.DataModified);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("abc"));
    EXPECT_EQ(editor->textCursor().position(), caret);
    EXPECT_TRUE(editor->document()->isUndoAvailable());
    EXPECT_EQ(form->Data.DataList.size(), order.size() + 1);
    EXPECT_TRUE(recorder.messages.isEmpty());

    // The memo page too.
    TypeMemo(*form, QStringLiteral("memo"));
    form->LastAutoSave.invalidate(); // as if a second had passed
    FireAutoSave(*form);
    EXPECT_EQ(Lines(MemoPath()), QStringList{QStringLiteral("memo")});
    EXPECT_FALSE(form->Memo.Pages[0].modified);

    // Never more than once a second: a second run at once only waits.
    TypeNote(*form, QStringLiteral("d"));
    FireAutoSave(*form);
    EXPECT_TRUE(form->AutoSaveTimer->isActive());
    EXPECT_LE(form->AutoSaveTimer->interval(), TKalvoranForm::kAutoSaveMinIntervalMs);
    EXPECT_TRUE(form->Data.DataModified);
    EXPECT_FALSE(Lines(DataPath()).contains(QStringLiteral("0020261216=abdc")));
    ASSERT_TRUE(form->close());
    EXPECT_TRUE(Lines(DataPath()).contains(QStringLiteral("0020261216=abdc")));
}

// A failed autosave while the user types takes no key: it is told in the
// window's bar, the typing goes on into the note, and the boxes come only at
// close.
TEST_F(SaveGuardTest, AutosaveFailureIsShownWithoutTakingTheKeyboardAndTheCloseStillSaves)
{
    const QString missing = Path(QStringLiteral("usb"));
    WriteIni(QStringLiteral("[General]\nBackupDir=%1\n").arg(missing) + TestClock());
    auto form = Start();
    QPlainTextEdit *editor = form->WeekEditors[form->Model.SelectedWeekIndex()];
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        TypeNote(*form, text);
        form->LastAutoSave.invalidate(); // as if a second had passed
        FireAutoSave(*form);
    }
    const QString noBackup = QStringLiteral("バックアップ先が存在しません\n設定を確認してください");
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.Texts().join(u'|').toStdString();
    EXPECT_TRUE(form->AutoSaveBar->isVisible());
    EXPECT_TRUE(form->AutoSaveLabel->text().contains(noBackup));
    // Told once, however often it failed.
    EXPECT_EQ(form->AutoSaveLabel->text().count(noBackup), 1);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClicks(editor, QStringLiteral(" d"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Space);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("abc d\n "));
    EXPECT_EQ(Lines(DataPath()), QStringList{QStringLiteral("0020261216=abc")});

    // Still missing at close: told there, once, in a box, with the question.
    recorder.confirmAnswers = {false};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(recorder.Texts(), (QStringList{noBackup, QStringLiteral("このまま終了してもよいですか?")}));

    // Once the stick is back the close saves the backup too, and says nothing.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("usb")));
    recorder.messages.clear();
    ASSERT_TRUE(form->close());
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.Texts().join(u'|').toStdString();
    EXPECT_EQ(Lines(missing + QStringLiteral("/KV_DATA.TXT")),
              QStringList{QStringLiteral("0020261216=abc d\\n ")});
}

TEST_F(SaveGuardTest, AutosaveNoticeGoesWithTheNextSuccessOrItsCloseButton)
{
    const QString missing = Path(QStringLiteral("usb"));
    WriteIni(QStringLiteral("[General]\nBackupDir=%1\n").arg(missing) + TestClock());
    auto form = Start();
    TypeNote(*form, QStringLiteral("a"));
    FireAutoSave(*form);
    ASSERT_TRUE(form->AutoSaveBar->isVisible());
    QTest::mouseClick(form->AutoSaveCloseBtn, Qt::LeftButton);
    EXPECT_FALSE(form->AutoSaveBar->isVisible());

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("usb")));
    TypeNote(*form, QStringLiteral("b"));
    form->LastAutoSave.invalidate();
    FireAutoSave(*form);
    EXPECT_FALSE(form->AutoSaveBar->isVisible());
    EXPECT_TRUE(form->AutoSaveNotices.isEmpty());
    // Nothing of it is repeated at close.
    ASSERT_TRUE(form->close());
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(SaveGuardTest, StrayCopiesOfAKilledSaveGoAtTheNextStart)
{
    WriteBytes(DataPath(), QByteArray("0020261216=a\r\n"));
    const QString stray = TempFilePrefix(DataPath()) + QStringLiteral("Xy12Zq");
    const QString memoStray = TempFilePrefix(MemoPath()) + QStringLiteral("Ab34Cd");
    const QString userFile = DataPath() + QStringLiteral(".backup");
    for (const QString &path : {stray, memoStray, userFile}) {
        WriteBytes(path, QByteArray("0020261216=a\r\n"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
    }
    auto form = Start();
    EXPECT_FALSE(QFileInfo::exists(stray));
    EXPECT_FALSE(QFileInfo::exists(memoStray));
    EXPECT_TRUE(QFileInfo::exists(userFile));
    EXPECT_EQ(Lines(DataPath()), QStringList{QStringLiteral("0020261216=a")});
}

TEST_F(SaveGuardTest, DataPathThatIsAFolderIsNamedAsSuch)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("KV_DATA.TXT")));
    WriteIni(TestClock());
    auto form = Start();
    const QString folderText
        = QStringLiteral("[%1] はフォルダです\nファイルを選択し直してください").arg(DataPath());
    EXPECT_EQ(recorder.Texts(), QStringList{folderText});
    TypeNote(*form, QStringLiteral("x"));
    recorder.messages.clear();
    recorder.confirmAnswers = {true};
    ASSERT_TRUE(form->close());
    EXPECT_EQ(recorder.Texts(),
              (QStringList{folderText, QStringLiteral("このまま終了してもよいですか?")}));
    EXPECT_TRUE(QFileInfo(DataPath()).isDir());
}

TEST_F(SaveGuardTest, DataFileReplacedByAnotherProgramIsKeptAndOursGoesBesideIt)
{
    WriteBytes(DataPath(), QByteArray("0020261215=ours\r\n"));
    WriteIni(TestClock());
    auto form = Start();
    TypeNote(*form, QStringLiteral("typed"));
    WriteBytes(DataPath(), QByteArray("0020261215=written by a sync tool\r\n"));
    FireAutoSave(*form);
    EXPECT_EQ(Bytes(DataPath()), QByteArray("0020261215=written by a sync tool\r\n"));
    ASSERT_EQ(ConflictFiles().size(), 1);
    EXPECT_EQ(Lines(Path(ConflictFiles().constFirst())),
              (QStringList{QStringLiteral("0020261215=ours"), QStringLiteral("0020261216=typed")}));
    // Told in the window's bar while the user types; in a box at close.
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_TRUE(form->AutoSaveLabel->text().contains(QStringLiteral("他のプログラムによって変更されています")));
    // The program goes on; the close saves into our copy without asking.
    TypeNote(*form, QStringLiteral("2"));
    ASSERT_TRUE(form->close());
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Warning);
    EXPECT_TRUE(recorder.messages[0].text.contains(QStringLiteral("他のプログラムによって変更されています")));
    EXPECT_EQ(Lines(Path(ConflictFiles().constFirst())).last(), QStringLiteral("0020261216=typed2"));
}

TEST_F(SaveGuardTest, DataFileDeletedWhileRunningIsWrittenAgain)
{
    WriteBytes(DataPath(), QByteArray("0020261215=ours\r\n"));
    WriteIni(TestClock());
    auto form = Start();
    ASSERT_TRUE(QFile::remove(DataPath()));
    TypeNote(*form, QStringLiteral("typed"));
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Lines(DataPath()),
              (QStringList{QStringLiteral("0020261215=ours"), QStringLiteral("0020261216=typed")}));
    EXPECT_TRUE(ConflictFiles().isEmpty());
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(SaveGuardTest, ReadOnlyMemoFileIsReportedAndTheNotesAreSaved)
{
    WriteBytes(MemoPath(), QByteArray("protected\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(MemoPath()).constData(), 0444), 0);
    WriteIni(TestClock());
    auto form = Start();
    TypeMemo(*form, QStringLiteral("more "));
    TypeNote(*form, QStringLiteral("note"));
    recorder.confirmAnswers = {false};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(recorder.Texts(),
              (QStringList{QStringLiteral(" [%1] の保存に失敗しました").arg(MemoPath()),
                           QStringLiteral("このまま終了してもよいですか?")}));
    EXPECT_EQ(Bytes(MemoPath()), QByteArray("protected\r\n"));
    EXPECT_EQ(Lines(DataPath()), QStringList{QStringLiteral("0020261216=note")});
    // Nothing lost: the typing is still there and the window open.
    EXPECT_EQ(form->ToDoMemo1->toPlainText(), QStringLiteral("more protected"));
    EXPECT_TRUE(form->isVisible());
    recorder.confirmAnswers = {true};
    EXPECT_TRUE(form->close());
}

TEST_F(SaveGuardTest, UndecodableBytesAreToldAtLoadAndKeptBeforeTheFirstSave)
{
    const QByteArray original("\xEF\xBB\xBF" "0020261215=caf\xC3\x28\r\n");
    WriteBytes(DataPath(), original);
    WriteIni(TestClock());
    auto form = Start();
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Warning);
    EXPECT_TRUE(recorder.messages[0].text.contains(QStringLiteral("読み取れないバイト")));
    TypeNote(*form, QStringLiteral("x"));
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Bytes(DataPath() + QStringLiteral(".orig")), original);
    EXPECT_EQ(Lines(DataPath()).last(), QStringLiteral("0020261216=x"));
}

// The lock's place comes from the user alone: a copy started without
// XDG_RUNTIME_DIR, or with another TMPDIR or HOME, finds the same lock.
TEST(InstanceGuardPlace, DoesNotDependOnTheEnvironment)
{
    const QByteArray names[] = {"XDG_RUNTIME_DIR", "TMPDIR", "HOME"};
    QByteArray saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        had[i] = qEnvironmentVariableIsSet(names[i].constData());
        saved[i] = qgetenv(names[i].constData());
    }
    QTemporaryDir elsewhere;
    const QString plain = InstanceGuard::DefaultFolder();
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        qputenv(names[i].constData(), QFile::encodeName(elsewhere.path()));
        seen.append(InstanceGuard::DefaultFolder());
        qunsetenv(names[i].constData());
        seen.append(InstanceGuard::DefaultFolder());
    }
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            qputenv(names[i].constData(), saved[i]);
        else
            qunsetenv(names[i].constData());
    }
    for (const QString &folder : seen)
        EXPECT_EQ(folder, plain);
    // A private folder of this user.
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(plain).constData(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_uid, ::getuid());
    EXPECT_EQ(status.st_mode & 077, 0u);
}


// A data file of many notes is loaded in two steps: the month shown comes
// first, the rest after the window's first pixels. Whatever the user does
// before then waits for the rest, so nothing is lost or saved partly.
class ManyNotesStartTest : public SaveGuardTest {
protected:
    // Notes of every day but the 16th from 1990 to the test clock's month,
    // in saving order, over the size that is loaded in two steps.
    void SetUp() override
    {
        SaveGuardTest::SetUp();
        for (int year = 1990; year <= 2026; ++year)
            for (int month = 1; month <= 12; ++month)
                for (int day = 1; day <= 28; ++day)
                    if (day != 16)
                        notes.append(QStringLiteral("00%1%2%3=note %4 ")
                                         .arg(year)
                                         .arg(month, 2, 10, QLatin1Char('0'))
                                         .arg(day, 2, 10, QLatin1Char('0'))
                                         .arg(notes.size())
                                     + QString(70, QLatin1Char('n')));
        WriteNotes();
        ASSERT_GE(original.size(), TKalvoranForm::kLoadInTwoStepsBytes);
        WriteIni(TestClock());
    }

    // The data file of notes, as the program saves them.
    void WriteNotes()
    {
        original = (notes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
        WriteBytes(DataPath(), original);
    }

    std::unique_ptr<TKalvoranForm> Create()
    {
        auto form = std::make_unique<TKalvoranForm>(ExePath());
        form->DataFileDialog = [](TKalvoranForm::FileChoice, const QString &, const QString &,
                                  const QString &) { return QString(); };
        return form;
    }

    QStringList notes;
    QByteArray original;
};

TEST_F(ManyNotesStartTest, AKeyAtOnceIsKeptWithEveryOtherNote)
{
    auto form = Create();
    // Only the month shown and the ones either side are made yet.
    ASSERT_TRUE(form->Data.Unread);
    EXPECT_EQ(form->Data.DataList.size(), 2 * 27); // November and December
    form->show();
    QPlainTextEdit *editor = form->WeekEditors[form->Model.SelectedWeekIndex()];
    // Before any event is handled: no first paint yet.
    QTest::keyClick(editor, Qt::Key_X);
    EXPECT_FALSE(form->Data.Unread);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("x"));
    EXPECT_EQ(form->Data.DataList.size(), notes.size()); // the key waits in its week cell
    ASSERT_TRUE(form->close());

    QByteArray expected = original;
    const QByteArray after = "0020261215=";
    const qsizetype at = expected.indexOf("\r\n", expected.indexOf(after)) + 2;
    expected.insert(at, "0020261216=x\r\n");
    EXPECT_TRUE(Bytes(DataPath()) == expected);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

// Text that reaches an editor without a key or a click (a tool that sets
// it through the accessibility interface) is no key the gate could see.
TEST_F(ManyNotesStartTest, AnEditWithoutAKeyBeforeTheRestIsKept)
{
    auto form = Create();
    form->show();
    QPlainTextEdit *editor = form->WeekEditors[form->Model.SelectedWeekIndex()];
    editor->insertPlainText(QStringLiteral("y"));
    ASSERT_TRUE(form->Data.Unread);
    ASSERT_TRUE(WaitFor([&form] { return !form->Data.Unread; }));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("y"));
    ASSERT_TRUE(form->close());
    const QStringList saved = Lines(DataPath());
    EXPECT_EQ(saved.size(), notes.size() + 1);
    EXPECT_TRUE(saved.contains(QStringLiteral("0020261216=y")));
}

// A note of megabytes would hold back the first pixels: until the rest are
// in, its editor shows only its start, and takes no edit that could be
// stored over the whole note.
TEST_F(ManyNotesStartTest, ALongNoteShowsItsStartUntilTheRestIsIn)
{
    const QString key = QStringLiteral("0020261215");
    const auto found = std::find_if(notes.begin(), notes.end(), [&key](const QString &line) {
        return line.startsWith(key + QLatin1Char('='));
    });
    ASSERT_NE(found, notes.end());
    const qsizetype at = found - notes.begin();
    notes[at] = key + QStringLiteral("=") + QStringLiteral("a long note\\n").repeated(20'000);
    WriteNotes();
    const QString whole = QStringLiteral("a long note\n").repeated(20'000);

    auto form = Create();
    form->show();
    QPlainTextEdit *editor = form->WeekEditors[form->Model.SelectedWeekIndex() - 1];
    ASSERT_TRUE(form->Data.Unread);
    const QString shown = editor->toPlainText();
    EXPECT_TRUE(whole.startsWith(shown));
    EXPECT_GT(shown.size(), 1000);
    EXPECT_LT(shown.size(), whole.size());
    EXPECT_TRUE(editor->isReadOnly());
    // Set without a key (an accessibility tool): no edit of the part.
    editor->insertPlainText(QStringLiteral("y"));

    ASSERT_TRUE(WaitFor([&form] { return !form->Data.Unread; }));
    EXPECT_TRUE(editor->toPlainText() == whole);
    EXPECT_FALSE(editor->isReadOnly());
    ASSERT_TRUE(form->close());
    EXPECT_TRUE(Bytes(DataPath()) == original);
}

// A sync compares every note with the server; started before the rest are
// in (at the window's show), it would take the missing ones for deleted.
TEST_F(ManyNotesStartTest, ASyncWaitsForEveryNote)
{
    auto form = Create();
    ASSERT_TRUE(form->Data.Unread);
    form->StartSync(false);
    EXPECT_FALSE(form->Data.Unread);
    EXPECT_TRUE(form->Data.DataList == notes);
}

TEST_F(ManyNotesStartTest, TheRestFollowsTheFirstPixelsAndACloseAtOnceWritesNothing)
{
    {
        auto form = Create();
        form->show();
        ASSERT_TRUE(form->close());
        EXPECT_TRUE(form->Data.DataList == notes);
    }
    EXPECT_TRUE(Bytes(DataPath()) == original);

    auto form = Start();
    ASSERT_TRUE(WaitFor([&form] { return !form->Data.Unread; }));
    EXPECT_TRUE(form->Data.DataList == notes);
    // The week shown from all the notes.
    const int selected = form->Model.SelectedWeekIndex();
    EXPECT_TRUE(form->WeekEditors[selected]->toPlainText().isEmpty());
    EXPECT_TRUE(form->WeekEditors[selected - 1]->toPlainText().startsWith(QStringLiteral("note ")));
    EXPECT_FALSE(form->WeekEditors[selected - 1]->isReadOnly());
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Bytes(DataPath()) == original);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

} // namespace
