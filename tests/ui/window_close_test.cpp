// The main window's shutdown: settings written in their order, notes and
// memo pages saved, and the question after a failed save.
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QThread>
#include <QTabBar>
#include <QTimer>

#include "IniLines.h"
#include "UiTestUtil.h"
#include "data/TextFile.h"

namespace {

using WindowCloseTest = WindowTest;

// Section headers of a settings file, in file order.
QStringList Sections(const QStringList &lines)
{
    QStringList sections;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            sections.append(line.mid(1, line.size() - 2));
    }
    return sections;
}

// Keys of one section, in file order.
QStringList KeysOf(const QStringList &lines, const QString &section)
{
    QStringList keys;
    bool inside = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            inside = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        if (inside && !line.isEmpty())
            keys.append(line.section(QLatin1Char('='), 0, 0));
    }
    return keys;
}

TEST_F(WindowCloseTest, FirstRunWritesTheSettingsInTheirOrder)
{
    auto form = Start();
    ASSERT_TRUE(form->close());
    EXPECT_FALSE(form->Timer1->isActive());

    const QByteArray bytes = Bytes(IniPath());
    ASSERT_TRUE(bytes.startsWith(Utf8Bom()));
    const QStringList lines = Lines(IniPath());
    EXPECT_EQ(Sections(lines),
              (QStringList{"General", "Color", "BaseFont", "DateFont", "MemoFont", "MarkFont",
                           "FindFont", "SttBarFont", "OptionFont", "Option", "ShortCut",
                           "FindHistory", "Sync", "SyncCalendars", "SyncSubscriptions", "SyncPins"}));
    // Sync off until the user sets it up; never a password.
    EXPECT_EQ(KeysOf(lines, QStringLiteral("Sync")), (QStringList{"Url", "User", "Interval", "Enabled"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("Enabled=0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Interval=15")));
    EXPECT_EQ(KeysOf(lines, QStringLiteral("General")),
              (QStringList{"WinState", "WinLeft", "WinTop", "WinWidth", "WinHeight", "CalWidth",
                           "WekBtnWidth", "DataFile", "DataDir", "BackupDir", "ExtInfFile",
                           "TabStr1", "TabStr2", "TabStr3", "TabStr4", "MemoFile", "MemoFile2",
                           "MemoFile3", "MemoTitle", "MemoTitle2", "MemoTitle3"}));
    EXPECT_EQ(KeysOf(lines, QStringLiteral("Option")),
              (QStringList{"SaveUTF8", "MsgShow", "MsgOnce", "MsgCheck1", "MsgCheck2",
                           "MsgCheck3", "MsgCheck4", "MsgNoCheck", "MsgSound", "FitMsgToCal",
                           "MsgModalScr", "MsgModalAlpha", "WeekStart", "SttMoonInf",
                           "ShowKoyomi", "IME_AutoOn", "CountDate", "CountDate2", "CountCurPos",
                           "CalMoonTime", "MarkStr1", "MarkStr2", "MarkStr3", "MarkStr4",
                           "TabStyle1", "TabStyle2"}));
    EXPECT_EQ(KeysOf(lines, QStringLiteral("BaseFont")),
              (QStringList{"FontName", "FontSize", "FontBold", "FontItalic"}));
    // The 36 colours and the mark of the other calendars.
    EXPECT_EQ(KeysOf(lines, QStringLiteral("Color")).size(), 37);
    EXPECT_EQ(KeysOf(lines, QStringLiteral("ShortCut")).size(), 30);
    EXPECT_EQ(KeysOf(lines, QStringLiteral("ShortCut")).first(), QStringLiteral("TodayAction"));
    EXPECT_EQ(KeysOf(lines, QStringLiteral("FindHistory")).size(), 20);

    // Values of the defaults.
    EXPECT_EQ(IniValue(lines, "General", "WinState"), QStringLiteral("0"));
    EXPECT_EQ(IniValue(lines, "General", "WinWidth"), QStringLiteral("720"));
    EXPECT_EQ(IniValue(lines, "General", "CalWidth"), QStringLiteral("240"));
    EXPECT_EQ(IniValue(lines, "General", "WekBtnWidth"), QStringLiteral("120"));
    EXPECT_EQ(IniValue(lines, "General", "DataFile"), Path(QStringLiteral("KV_DATA.TXT")));
    EXPECT_EQ(IniValue(lines, "General", "MemoTitle"), QStringLiteral("メモ"));
    EXPECT_EQ(IniValue(lines, "General", "MemoTitle2"), QString());
    EXPECT_EQ(IniValue(lines, "Option", "WeekStart"), QStringLiteral("1"));
    EXPECT_EQ(IniValue(lines, "Option", "CalMoonTime"), QStringLiteral("21"));
    EXPECT_EQ(IniValue(lines, "Option", "CountDate"), QString());
    EXPECT_EQ(IniValue(lines, "Option", "MsgModalAlpha"), QStringLiteral("128"));
    EXPECT_EQ(IniValue(lines, "Option", "MsgCheck1"), QStringLiteral("1"));
    EXPECT_EQ(IniValue(lines, "Option", "TabStyle1"), QStringLiteral("4"));
    EXPECT_EQ(IniValue(lines, "Color", "BackGr"), QStringLiteral("-16777201"));
    EXPECT_EQ(IniValue(lines, "ShortCut", "CloseAction"), QString());
    EXPECT_EQ(IniValue(lines, "Test", "DebugTime"), QStringLiteral("<missing>"));

    // Nothing was typed: no data file, no memo file.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("KV_DATA.TXT"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("KV_MEMO.TXT"))));
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(WindowCloseTest, SettingsReadBackAsTheyWereWritten)
{
    WriteIni(QStringLiteral("[General]\nWinState=2\nWinLeft=10\nWinTop=20\nWinWidth=600\n"
                            "WinHeight=400\nCalWidth=300\n"
                            "[Option]\nCalMoonTime=5\nCountDate=2027/1/1\nCountDate2=いつか\n"
                            "WeekStart=7\n"
                            "[ShortCut]\nNxtDayAction=ctrl+shift+n\nCloseAction=Ctrl+Nothing\n"
                            "[Test]\nDebugTime=2026/12/14\n"));
    auto form = Start();
    ASSERT_TRUE(form->close());
    const QStringList lines = Lines(IniPath());
    // Closing while maximised keeps the normal bounds and the state.
    EXPECT_EQ(IniValue(lines, "General", "WinState"), QStringLiteral("2"));
    EXPECT_EQ(IniValue(lines, "General", "WinLeft"), QStringLiteral("10"));
    EXPECT_EQ(IniValue(lines, "General", "WinTop"), QStringLiteral("20"));
    EXPECT_EQ(IniValue(lines, "General", "WinWidth"), QStringLiteral("600"));
    EXPECT_EQ(IniValue(lines, "General", "WinHeight"), QStringLiteral("400"));
    EXPECT_EQ(IniValue(lines, "General", "CalWidth"), QStringLiteral("300"));
    EXPECT_EQ(IniValue(lines, "Option", "CalMoonTime"), QStringLiteral("5"));
    EXPECT_EQ(IniValue(lines, "Option", "WeekStart"), QStringLiteral("7"));
    EXPECT_EQ(IniValue(lines, "Option", "CountDate"), QStringLiteral("2027/01/01"));
    EXPECT_EQ(IniValue(lines, "Option", "CountDate2"), QString());
    EXPECT_EQ(IniValue(lines, "ShortCut", "NxtDayAction"), QStringLiteral("Shift+Ctrl+N"));
    EXPECT_EQ(IniValue(lines, "ShortCut", "CloseAction"), QString());
    // The test clock is never written back.
    EXPECT_EQ(IniValue(lines, "Test", "DebugTime"), QStringLiteral("2026/12/14"));
    EXPECT_EQ(Sections(lines).first(), QStringLiteral("General"));
}

TEST_F(WindowCloseTest, NormalPlacementIsTheOuterBoundsBothWays)
{
    WriteIni(QStringLiteral("[General]\nWinState=0\nWinLeft=30\nWinTop=40\nWinWidth=500\n"
                            "WinHeight=350\n"));
    auto form = Start();
    EXPECT_EQ(form->frameGeometry(), QRect(30, 40, 500, 350));
    ASSERT_TRUE(form->close());
    const QStringList lines = Lines(IniPath());
    EXPECT_EQ(IniValue(lines, "General", "WinState"), QStringLiteral("0"));
    EXPECT_EQ(IniValue(lines, "General", "WinLeft"), QStringLiteral("30"));
    EXPECT_EQ(IniValue(lines, "General", "WinTop"), QStringLiteral("40"));
    EXPECT_EQ(IniValue(lines, "General", "WinWidth"), QStringLiteral("500"));
    EXPECT_EQ(IniValue(lines, "General", "WinHeight"), QStringLiteral("350"));
}

TEST_F(WindowCloseTest, ClosingWhileMinimisedStoresTheNormalState)
{
    auto form = Start();
    form->showMinimized();
    ASSERT_TRUE(WaitFor([&form] { return form->isMinimized(); }));
    ASSERT_TRUE(form->close());
    EXPECT_EQ(IniValue(Lines(IniPath()), "General", "WinState"), QStringLiteral("0"));
}

TEST_F(WindowCloseTest, MemoFileThatCannotBeReadIsNeverReplaced)
{
    // A folder where the memo file should be: it exists but cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("KV_MEMO.TXT")));
    auto form = Start();
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(recorder.messages[0].text.startsWith(
        QStringLiteral(" [%1] の読み込みに失敗しました").arg(Path(QStringLiteral("KV_MEMO.TXT")))));
    EXPECT_TRUE(form->ToDoMemo1->isReadOnly());
    form->ToDoMemo1->setFocus();
    QTest::keyClicks(form->ToDoMemo1, QStringLiteral("typed over"));
    EXPECT_TRUE(form->close());
    EXPECT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("KV_MEMO.TXT"))).isDir());
}

TEST_F(WindowCloseTest, ClosingWithoutChangesWritesNothing)
{
    WriteBytes(Path(QStringLiteral("KV_DATA.TXT")), QByteArray("0020240305=abc\r\n"));
    WriteBytes(Path(QStringLiteral("KV_MEMO.TXT")), QByteArray("memo\r\n"));
    {
        auto first = Start();
        ASSERT_TRUE(first->close());
    }
    const QByteArray settings = Bytes(IniPath());
    const QDateTime settingsTime = QFileInfo(IniPath()).lastModified();
    const QDateTime dataTime = QFileInfo(Path(QStringLiteral("KV_DATA.TXT"))).lastModified();
    const QDateTime memoTime = QFileInfo(Path(QStringLiteral("KV_MEMO.TXT"))).lastModified();
    QThread::msleep(20);

    auto second = Start();
    EXPECT_EQ(second->ToDoMemo1->toPlainText(), QStringLiteral("memo"));
    ASSERT_TRUE(second->close());
    EXPECT_EQ(Bytes(IniPath()), settings);
    EXPECT_EQ(QFileInfo(IniPath()).lastModified(), settingsTime);
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("KV_DATA.TXT"))).lastModified(), dataTime);
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("KV_MEMO.TXT"))).lastModified(), memoTime);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(WindowCloseTest, TypedMemoIsSavedWithItsBackupCopy)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("backup")));
    WriteIni(QStringLiteral("[General]\nBackupDir=%1\n[Option]\nSaveUTF8=1\n")
                 .arg(Path(QStringLiteral("backup"))));
    auto form = Start();
    form->RzPageControl1->setCurrentWidget(form->Memo1Sheet);
    form->ToDoMemo1->setFocus();
    QTest::keyClicks(form->ToDoMemo1, QStringLiteral("first"));
    QTest::keyClick(form->ToDoMemo1, Qt::Key_Return);
    form->ToDoMemo1->insertPlainText(QStringLiteral("二行目"));
    ASSERT_TRUE(form->close());

    const QByteArray expected = Utf8Bom() + QStringLiteral("first\r\n二行目\r\n").toUtf8();
    EXPECT_EQ(Bytes(Path(QStringLiteral("KV_MEMO.TXT"))), expected);
    EXPECT_EQ(Bytes(Path(QStringLiteral("backup/KV_MEMO.TXT"))), expected);
    // The replacement was atomic: no half-written or temporary file is left.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("KV_MEMO*")}, QDir::Files),
              QStringList{QStringLiteral("KV_MEMO.TXT")});
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("KV_DATA.TXT"))));
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(WindowCloseTest, TypedNoteIsSavedWithItsBackupCopy)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("backup")));
    WriteBytes(Path(QStringLiteral("KV_DATA.TXT")), QByteArray("0020240305=old\r\n"));
    WriteIni(QStringLiteral("[General]\nBackupDir=%1\n[Test]\nDebugTime=2026/12/14 09:36\n")
                 .arg(Path(QStringLiteral("backup"))));
    auto form = Start();
    QPlainTextEdit *editor = form->WeekEditors[form->Model.SelectedWeekIndex()];
    ASSERT_EQ(form->focusWidget(), editor);
    QTest::keyClicks(editor, QStringLiteral("a"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("b"));
    EXPECT_TRUE(form->Data.DataModified);
    ASSERT_TRUE(form->close());

    // Sorted, the line break stored as backslash and n, CP932 by default.
    const QByteArray expected("0020240305=old\r\n0020261214=a\\nb\r\n");
    EXPECT_EQ(Bytes(Path(QStringLiteral("KV_DATA.TXT"))), expected);
    EXPECT_EQ(Bytes(Path(QStringLiteral("backup/KV_DATA.TXT"))), expected);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("KV_DATA*")}, QDir::Files),
              QStringList{QStringLiteral("KV_DATA.TXT")});
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(WindowCloseTest, NoteTypedUnderAnotherKindIsStoredUnderThatKind)
{
    WriteIni(QStringLiteral("[Option]\nSaveUTF8=1\n[Test]\nDebugTime=2026/12/14 09:36\n"));
    auto form = Start();
    const int row = form->Model.SelectedWeekIndex();
    QPlainTextEdit *editor = form->WeekEditors[row];
    form->MemRzTabControl->setCurrentIndex(2);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("anniversary"));
    form->MemRzTabControl->setCurrentIndex(0);
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    form->MemRzTabControl->setCurrentIndex(2);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("anniversary"));
    // The calendar information cannot be typed into.
    form->MemRzTabControl->setCurrentIndex(3);
    EXPECT_TRUE(editor->isReadOnly());
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Lines(Path(QStringLiteral("KV_DATA.TXT"))),
              QStringList{QStringLiteral("0200001214=anniversary")});
}

TEST_F(WindowCloseTest, ChangedNotesAreSavedSortedWithoutStrayLines)
{
    WriteBytes(Path(QStringLiteral("KV_DATA.TXT")),
               QByteArray("0120240306=b\r\nxyz\r\n0020240305=a\r\n"));
    WriteIni(QStringLiteral("[Option]\nSaveUTF8=0\n"));
    auto form = Start();
    ASSERT_EQ(form->Data.DataList.size(), 3);
    form->Data.DataList.append(QStringLiteral("0200000707=七夕"));
    form->Data.DataModified = true;
    ASSERT_TRUE(form->close());
    // CP932 unless SaveUTF8 is set.
    EXPECT_EQ(Bytes(Path(QStringLiteral("KV_DATA.TXT"))),
              QByteArray("0020240305=a\r\n0120240306=b\r\n0200000707=\x8E\xB5\x97\x5B\r\n"));
}

TEST_F(WindowCloseTest, FailedSaveAsksAndNoKeepsTheWindowOpen)
{
    const QString missing = Path(QStringLiteral("missing"));
    WriteIni(QStringLiteral("[General]\nMemoFile=%1/KV_MEMO.TXT\n").arg(missing));
    auto form = Start();
    form->ToDoMemo1->setFocus();
    QTest::keyClicks(form->ToDoMemo1, QStringLiteral("keep me"));

    recorder.confirmAnswers = {false};
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(recorder.messages[0].caption, QStringLiteral("エラー"));
    EXPECT_EQ(recorder.messages[0].text,
              QStringLiteral("ディレクトリ [%1] が存在しません\n設定を確認してください").arg(missing));
    EXPECT_EQ(recorder.messages[1].kind, MessageKind::Confirm);
    EXPECT_EQ(recorder.messages[1].caption, QStringLiteral("確認"));
    EXPECT_EQ(recorder.messages[1].text, QStringLiteral("このまま終了してもよいですか?"));
    // Everything stays in memory; the settings were saved all the same.
    EXPECT_EQ(form->ToDoMemo1->toPlainText(), QStringLiteral("keep me"));
    EXPECT_TRUE(form->Memo.Pages[0].modified);
    EXPECT_TRUE(QFileInfo::exists(IniPath()));
    EXPECT_TRUE(form->Timer1->isActive());

    // The next close tries every save again; once the folder exists it succeeds.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("missing")));
    recorder.messages.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(Lines(missing + QStringLiteral("/KV_MEMO.TXT")), QStringList{QStringLiteral("keep me")});
}

TEST_F(WindowCloseTest, FailedSaveOfOnePageAndYesClosesWithTheOthersSaved)
{
    const QString missing = Path(QStringLiteral("missing"));
    WriteIni(QStringLiteral("[General]\nMemoTitle2=二\nMemoFile=%1/KV_MEMO.TXT\n").arg(missing));
    auto form = Start();
    form->ToDoMemo1->setFocus();
    QTest::keyClicks(form->ToDoMemo1, QStringLiteral("lost"));
    form->ToDoMemo2->setFocus();
    QTest::keyClicks(form->ToDoMemo2, QStringLiteral("also lost"));

    recorder.confirmAnswers = {true};
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_EQ(recorder.messages[1].text, QStringLiteral("このまま終了してもよいですか?"));
    // Page 1 failed; page 2 was saved all the same.
    EXPECT_EQ(Lines(Path(QStringLiteral("KV_MEMO2.TXT"))), QStringList{QStringLiteral("also lost")});
}

TEST_F(WindowCloseTest, SettingsThatCannotBeSavedAreReportedAndClosingGoesOn)
{
    // A folder in the settings file's place cannot be replaced by a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Kalvoran.INI")));
    auto form = Start();
    EXPECT_TRUE(form->close());
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(recorder.messages[0].text, QStringLiteral("INIファイルの保存に失敗しました"));
}

} // namespace
