// The main window's start-up and first show against the user's files.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "UiTestUtil.h"
#include "calendar/DateUtil.h"
#include "calendar/Koyomi.h"
#include "calendar/ProgramClock.h"
#include "options/ActionList1.h"
#include "settings/ShortCutText.h"
#include "views/PaintBox.h"

namespace {

using WindowStartTest = WindowTest;

// Finds the page by its widget, so the assertions hold whatever order the tabs stand in. indexOf
// gives -1 for a widget that is not a page, and QTabWidget answers an empty caption for that
// index.
int TabOf(TKalvoranForm &form, QWidget *sheet)
{
    return form.RzPageControl1->indexOf(sheet);
}

// Puts the window's font into the same form as the font slots, so that family, point size and
// weight can be compared field by field.
FontRecord WindowFontRecord(const QFont &font)
{
    FontRecord record;
    record.name = font.family();
    record.size = font.pointSize();
    record.bold = font.bold();
    record.italic = font.italic();
    return record;
}

// Looks the controls up by object name at any depth below the form, so moving one to another panel
// keeps this test passing while renaming it does not. The captions, the minimum size and the week
// layout are checked on the same started form.
TEST_F(WindowStartTest, EveryNamedControlExists)
{
    auto form = Start();
    // Names as the program's documents give them.
    const char *names[] = {
        "CalPanel", "HeaderPaintBox", "CalPaintBox", "CalBottomPanel", "HelpButton",
        "BefYearBtn", "BefMonBtn", "TodayBtn", "NxtMonBtn", "NxtYearBtn", "RzPageControl1",
        "WeekSheet", "Memo1Sheet", "Memo2Sheet", "Memo3Sheet", "FindSheet", "OptSheet",
        "WekPanel", "WekBtnPaintBox", "WekSplitter", "WekMemPanel", "WekBottomPanel",
        "WekNavPanel", "BefWekBtn", "TodayBtn2", "NxtWekBtn", "WebTabPanel", "MemRzTabControl",
        "ToDoMemo1", "ToDoMemo2", "ToDoMemo3", "FindWdLabel", "FindStrComboBox", "FindBtn",
        "FindListBox", "FindPopupMenu", "FindCopySelItem", "FindCopyAllItem", "RzPageControl2",
        "Opt1TabSheet", "Opt2TabSheet", "Opt3TabSheet", "Opt4TabSheet", "Opt5TabSheet",
        "Opt6TabSheet", "VersionTabSheet", "DatFilGroupBox", "OptDatFileEdit", "RefDataBtn",
        "SaveUtf8CheckBox", "SavYearComboBox", "DatSavBtn", "MergeBtn", "InfFilBox3",
        "OptInfFileEdit", "RefInfoBtn", "BackupGroupBox", "OptBackupDirEdit", "RefBackupBtn",
        "MemFilGroupBox", "OptMemTit1Edit", "OptMemTit2Edit", "OptMemTit3Edit",
        "OptMemFile1Edit", "OptMemFile2Edit", "OptMemFile3Edit", "RefMemo1Btn", "RefMemo2Btn",
        "RefMemo3Btn", "OptColListBox", "RefColBtn", "SpuitPanel", "SpuitImage", "SpuitTimer",
        "InpColBtn", "ExpColBtn", "OptFontListBox", "RefFontBtn", "MsgShowCheckBox",
        "OnceCheckBox", "Chk1CheckBox", "Chk2CheckBox", "Chk3CheckBox", "Chk4CheckBox",
        "NoChkCheckBox", "MsgSoundEdit", "RefSndBtn", "FitMsgCheckBox", "ModalScrCheckBox",
        "ModalAlphaEdit", "TestMsgBtn", "Mark1Edit", "Mark2Edit", "Mark3Edit", "WebTabGroupBox",
        "TabStr1Edit", "TabStr2Edit", "TabStr3Edit", "TabStr4Edit", "TabStyle1ComboBox",
        "TabStyle2ComboBox", "CntYear1Edit", "CntMon1Edit", "CntDay1Edit", "CntYear2Edit",
        "CntMon2Edit", "CntDay2Edit", "CntCurPosCheckBox", "StrWkComboBox", "MonTimComboBox",
        "SttMoonInfCheckBox", "KoyomiCheckBox", "IMECheckBox", "CategoryComboBox",
        "ShortCutList", "KeyComboBox", "ShiftCheckBox", "CtrlCheckBox", "AltCheckBox",
        "SKChgBtn", "ClrBtn", "SyncEnabledCheckBox", "SyncUrlEdit", "SyncFindBtn",
        "SyncCalendarComboBox", "SyncUserEdit", "SyncPasswordEdit", "SyncIntervalSpinBox",
        "SyncOtherList", "SyncSubscriptionList", "SyncSubAddBtn", "SyncSubDelBtn", "SyncNowBtn",
        "SyncResultLabel", "SyncStatusPane", "VersionPanel", "TitleLabel", "IconImage", "VersionLabel",
        "UrlLabel", "RzStatusBar1", "RzStatusPane1", "RzStatusPane2", "RzStatusPane3",
        "Timer1", "CalPopupMenu", "NxtFulMonItem", "NxtNewMonItem", "MovCntDay1Item",
        "MovCntDay2Item", "TodayItem", "MovInpDayItem", "JumpPopupMenu", "ActionList1",
    };
    // EXPECT rather than ASSERT, with the name streamed in: one run lists every control that is
    // absent instead of stopping at the first.
    for (const char *name : names)
        EXPECT_NE(form->findChild<QObject *>(QLatin1String(name)), nullptr) << name;

    EXPECT_EQ(form->objectName(), QStringLiteral("TKalvoranForm"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kalvoran"));
    EXPECT_EQ(form->minimumSize(), QSize(300, 200));
    EXPECT_EQ(form->RzPageControl1->tabText(TabOf(*form, form->WeekSheet)),
              QStringLiteral("週間予定"));
    const QStringList optionPages{"データ", "配色", "フォント", "お知らせ", "その他",
                                  "ショートカット", "バージョン情報"};
    // The loop below pairs captions by index, so a differing page count ends the test here instead
    // of giving a string of misleading caption mismatches.
    ASSERT_EQ(form->RzPageControl2->count(), optionPages.size());
    for (int i = 0; i < optionPages.size(); ++i)
        EXPECT_EQ(form->RzPageControl2->tabText(i), optionPages[i]);

    // The seven week editors sit in the week panel, one row each.
    ASSERT_GT(form->WekLayout.WeekRowHeight, 0);
    for (int i = 0; i < 7; ++i) {
        QPlainTextEdit *editor = form->WeekEditors[i];
        // Must be an ASSERT, because the lines below dereference the editor.
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->parentWidget(), form->WekMemPanel);
        const int rowHeight = form->WekLayout.WeekRowHeight;
        // The rows are stacked without gaps over the panel's full width. With a row height of 50,
        // editor 3 has its top at 150 and ends where editor 4 begins, at 200.
        EXPECT_EQ(editor->geometry(),
                  QRect(0, i * rowHeight, form->WekMemPanel->width(), rowHeight));
    }
    // The 21 entries are numbered from 0 through their data, so the last one, at index 20, carries
    // 20.
    EXPECT_EQ(form->JumpPopupMenu->actions().size(), 21);
    EXPECT_EQ(form->JumpPopupMenu->actions().at(20)->data().toInt(), 20);
    // One tick a second, and already running when Start returns.
    EXPECT_EQ(form->Timer1->interval(), 1000);
    EXPECT_TRUE(form->Timer1->isActive());
}

// Compares the whole action list with a table written out here, position by position. A command
// that is added, removed or moved needs the same change in the table, and the count for the
// shortcut page further down may change with it.
TEST_F(WindowStartTest, ActionListHoldsEveryCommandInOrder)
{
    auto form = Start();
    struct Row {
        const char *name;
        const char *category;
        const char *hint;
        const char *caption;
        int tag;
    };
    // The command table of the shortcut page, in its order.
    const Row rows[] = {
        {"TodayAction", "移動", "今日の位置", "", 0},
        {"NxtDayAction", "移動", "次の日に移動", "", 1},
        {"BefDayAction", "移動", "前の日に移動", "", -1},
        {"NxtWekAction", "移動", "次の週に移動", "", 2},
        {"BefWekAction", "移動", "前の週に移動", "", -2},
        {"NxtMonAction", "移動", "次の月に移動", "", 3},
        {"BefMonAction", "移動", "前の月に移動", "", -3},
        {"NxtYearAction", "移動", "次の年に移動", "", 4},
        {"BefYearAction", "移動", "前の年に移動", "", -4},
        {"NxtFulAction", "移動", "次の満月に移動", "次の満月 (&F)", 0},
        {"NxtNewAction", "移動", "次の新月に移動", "次の新月 (&N)", 0},
        {"InpDateAction", "移動", "指定した日付へ", "指定した日付へ(&J) ...", 0},
        {"CntDay1Action", "移動", "まで(から)何日の指定日1へ", "まで(から)何日の日付1に移動", 0},
        {"CntDay2Action", "移動", "まで(から)何日の指定日2へ", "まで(から)何日の日付2に移動", 0},
        {"ChgMemo1Action", "切り換え", "予定1に切り換え", "", 0},
        {"ChgMemo2Action", "切り換え", "予定2に切り換え", "", 1},
        {"ChgMemo3Action", "切り換え", "記念日に切り換え", "", 2},
        {"ChgMemo4Action", "切り換え", "暦情報に切り換え", "", 3},
        {"ChgWeekAction", "切り換え", "週間予定画面に切り換え", "", 0},
        {"ChgMemoAction", "切り換え", "メモ画面1に切り換え", "", 10},
        {"ChgMemoYAction", "切り換え", "メモ画面2に切り換え", "", 11},
        {"ChgMemoZAction", "切り換え", "メモ画面3に切り換え", "", 12},
        {"ChgFindAction", "切り換え", "検索画面に切り換え", "", 20},
        {"TodayMsgAction", "その他", "本日のお知らせを表示", "本日のお知らせ", 0},
        {"CloseAction", "その他", "Kalvoranを終了", "終了", 0},
        {"HelpAction", "その他", "ヘルプ", "", 0},
        {"StartFindAction", "内部", "検索開始", "開始", 0},
        {"DatSavAction", "内部", "", "年以前のデータを整理", 0},
        {"FindCopySelAction", "内部", "", "選択項目をコピー(&C)", 0},
        {"FindCopyAllAction", "内部", "", "全ての項目をコピー(&A)", 0},
    };
    const QList<TAction *> &actions = form->ActionList1->Actions;
    // The loop runs over the actions but also indexes the table, so unequal lengths have to stop
    // the test before it reads past the end of rows.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(rows)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Row &row = rows[i];
        const TAction *action = actions[i];
        EXPECT_EQ(action->objectName(), QString::fromUtf8(row.name));
        EXPECT_EQ(action->Category, QString::fromUtf8(row.category)) << row.name;
        EXPECT_EQ(action->Hint, QString::fromUtf8(row.hint)) << row.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(row.caption)) << row.name;
        EXPECT_EQ(action->Tag, row.tag) << row.name;
        // No settings file is written in this test, so no command has a key yet; 0 is the value
        // that stands for no shortcut.
        EXPECT_EQ(action->ShortCut(), 0) << row.name;
        // A QAction's shortcut works only once the action is added to a widget, so each command
        // must be among the form's own actions. The cast is needed because contains() compares
        // with non-const pointers.
        EXPECT_TRUE(form->actions().contains(const_cast<TAction *>(action))) << row.name;
    }

    // The shortcut page lists the commands before the first internal one.
    ASSERT_EQ(form->ShortCutList->count(), 26);
    // The 26 are 14 moving, 9 switching and 3 other commands; the 4 internal ones at the end of
    // the table are left out. Each line is the hint, a tab and the shortcut's text, which is empty
    // here, so the line ends in the tab.
    EXPECT_EQ(form->ShortCutList->item(1)->text(), QStringLiteral("次の日に移動\t"));
    // The table has four categories, but the internal one is not offered. The rest keep their
    // order, which puts 切り換え at index 1.
    EXPECT_EQ(form->CategoryComboBox->count(), 3);
    EXPECT_EQ(form->CategoryComboBox->itemText(1), QStringLiteral("切り換え"));
    EXPECT_EQ(form->KeyComboBox->count(), 63);
}

// Starts in a folder with no settings and no data written by the test, so each value below is what
// the program picks by itself. A changed default has to be changed here too.
TEST_F(WindowStartTest, FirstStartWithoutFilesTakesTheDefaults)
{
    auto form = Start();
    TKalvoranForm &f = *form;

    EXPECT_EQ(f.ExeDir, QFileInfo(dir.path()).absoluteFilePath());
    // The start also makes the program's folder the working directory of the process, so relative
    // paths resolve against it.
    EXPECT_EQ(QDir::currentPath(), f.ExeDir);
    EXPECT_EQ(f.DataFilePath, Path(QStringLiteral("KV_DATA.TXT")));
    EXPECT_EQ(f.DataDirPath, f.ExeDir);
    EXPECT_TRUE(f.BackupDirPath.isEmpty());
    EXPECT_TRUE(f.InfoFilePath.isEmpty());
    EXPECT_TRUE(f.Data.DataList.isEmpty());
    // Starting without a data file leaves the list empty and does not count as a change.
    EXPECT_FALSE(f.Data.DataModified);
    EXPECT_EQ(f.OptDatFileEdit->text(), f.DataFilePath);

    // Memo page 1 titled メモ, pages 2 and 3 hidden.
    EXPECT_EQ(f.Memo.MemoFilePaths[0], Path(QStringLiteral("KV_MEMO.TXT")));
    // Pages 2 and 3 have file paths even though they are hidden. What hides them is the empty
    // title, as the checks below show for page 2.
    EXPECT_EQ(f.Memo.MemoFilePaths[1], Path(QStringLiteral("KV_MEMO2.TXT")));
    EXPECT_EQ(f.Memo.MemoFilePaths[2], Path(QStringLiteral("KV_MEMO3.TXT")));
    EXPECT_EQ(f.Memo.MemoTitles[0], QStringLiteral("メモ"));
    EXPECT_TRUE(f.Memo.MemoTitles[1].isEmpty());
    EXPECT_TRUE(f.RzPageControl1->isTabVisible(TabOf(f, f.Memo1Sheet)));
    EXPECT_FALSE(f.RzPageControl1->isTabVisible(TabOf(f, f.Memo2Sheet)));
    EXPECT_FALSE(f.RzPageControl1->isTabVisible(TabOf(f, f.Memo3Sheet)));
    // Short captions widen to about the week page's, blanks after then before.
    const QString memoCaption = f.RzPageControl1->tabText(TabOf(f, f.Memo1Sheet));
    EXPECT_EQ(memoCaption.trimmed(), QStringLiteral("メモ"));
    // The index of the first character is the number of blanks before the caption, and what
    // follows the last character is the number after. With one blank before and two after, the
    // size is 5 and the indexes are 1 and 2, so before is 1 and after is 5 - 2 - 1 = 2. An odd
    // number of blanks puts the extra one behind.
    const qsizetype before = memoCaption.indexOf(QStringLiteral("メ"));
    const qsizetype after = memoCaption.size() - memoCaption.indexOf(QStringLiteral("モ")) - 1;
    EXPECT_GT(after, 0);
    EXPECT_TRUE(after == before || after == before + 1) << before << " " << after;
    // Trimmed, because these captions may be padded in the same way; the bare text is what counts.
    EXPECT_EQ(f.RzPageControl1->tabText(TabOf(f, f.FindSheet)).trimmed(), QStringLiteral("検索"));
    EXPECT_EQ(f.MemRzTabControl->tabText(3).trimmed(), QStringLiteral("暦情報"));
    EXPECT_EQ(f.TabStrEdits[0]->text(), QStringLiteral("予定1"));

    // All fonts are the window's font, a Japanese-capable one when installed.
    const FontRecord windowFont = WindowFontRecord(f.font());
    // Without stored font sections the slots must all agree with the window, so the loop covers
    // each slot instead of naming them.
    for (const FontRecord &slot : f.FontSlots) {
        EXPECT_EQ(slot.name, windowFont.name);
        EXPECT_EQ(slot.size, windowFont.size);
        EXPECT_EQ(slot.bold, windowFont.bold);
    }
    EXPECT_EQ(f.ToDoMemo1->font().family(), windowFont.name);
    // Checked only where the family is installed, so that the test also passes on machines without
    // it.
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK JP")))
        EXPECT_EQ(windowFont.name, QStringLiteral("Noto Sans CJK JP"));

    // The hour is held by the model and shown by the option page; both have to give the same
    // default.
    EXPECT_EQ(f.Model.MoonHour, 21);
    EXPECT_EQ(f.MonTimComboBox->currentText(), QStringLiteral("21"));

    // 720 x 540 centred on the primary screen, panels at their default widths.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the full screen geometry, not on the area left free by panels, and measured with
    // the window frame included. On a 1920 x 1080 screen this gives a left edge of 600 and a top
    // edge of 270.
    EXPECT_EQ(f.frameGeometry(),
              QRect((screen.width() - 720) / 2, (screen.height() - 540) / 2, 720, 540));
    EXPECT_EQ(f.CalPanel->width(), 240);
    EXPECT_EQ(f.WekBtnPaintBox->width(), 120);
    EXPECT_EQ(f.RzPageControl1->currentWidget(), f.WeekSheet);

    // Options at their defaults.
    EXPECT_EQ(f.StrWkComboBox->count(), 7);
    EXPECT_EQ(f.StrWkComboBox->currentText(), QStringLiteral("日"));
    EXPECT_EQ(f.TabStyle1ComboBox->currentText(), QStringLiteral("SingleSlant"));
    EXPECT_EQ(f.TabStyle2ComboBox->currentText(), QStringLiteral("BackSlant"));
    EXPECT_EQ(f.Mark1Edit->text(), QStringLiteral("●"));
    EXPECT_EQ(f.Mark2Edit->text(), QStringLiteral("●"));
    EXPECT_EQ(f.Mark3Edit->text(), QStringLiteral("★"));
    // Typing goes through the edit's length limit: of the three keys the third is dropped. The
    // limit holds for typed text only, as the test with stored settings shows with a mark of three
    // characters.
    f.Mark3Edit->clear();
    QTest::keyClicks(f.Mark3Edit, QStringLiteral("xyz"));
    EXPECT_EQ(f.Mark3Edit->text(), QStringLiteral("xy"));
    EXPECT_EQ(f.ModalAlphaEdit->text(), QStringLiteral("128"));
    // A day of 0 marks a count date that is not set, and its edits then stay empty.
    EXPECT_EQ(f.CountDate1.day, 0);
    EXPECT_EQ(f.CountDate2.day, 0);
    EXPECT_TRUE(f.CntYear1Edit->text().isEmpty());
    EXPECT_FALSE(f.MsgShowCheckBox->isChecked());
    EXPECT_TRUE(f.Chk1CheckBox->isChecked());
    EXPECT_TRUE(f.Chk4CheckBox->isChecked());
    // A new installation saves its notes as UTF-8.
    EXPECT_TRUE(f.SaveUtf8CheckBox->isChecked());
    EXPECT_TRUE(f.KoyomiCheckBox->isChecked());
    EXPECT_EQ(f.OptColListBox->count(), ColorSlotCount); // and the other calendars' mark
    EXPECT_EQ(f.OptColListBox->currentRow(), 0);
    EXPECT_EQ(f.OptFontListBox->count(), 7);
    EXPECT_EQ(f.FindStrComboBox->count(), 0);
    EXPECT_EQ(f.ColorSlots, DefaultColors());
    // The caption is built with the program's own functions, so a new version number needs no
    // change here.
    EXPECT_EQ(f.VersionLabel->text(), VersionCaption(ProgramVersionNumber()));
    // The maker's page is a build setting: shown as a link when set, hidden
    // (no placeholder) when not.
    EXPECT_EQ(f.UrlLabel->isHidden(), MakerPageAddress().isEmpty());
    // contains() is true for an empty string, so this line tests the label's text only when an
    // address is set.
    EXPECT_TRUE(f.UrlLabel->text().contains(MakerPageAddress()));
    EXPECT_FALSE(f.IconImage->pixmap().isNull());
}

// Writes one settings file that touches most option groups, starts once and checks each group in
// turn. Values that cannot be used stand among the good ones, which shows that a bad entry falls
// back alone and leaves its neighbours as stored.
TEST_F(WindowStartTest, SettingsOfAnEarlierRunAreRestored)
{
    // The memo file and the settings must exist before Start, which reads both. The path is put
    // into the settings through %1 as MemoFile2.
    const QString memo2 = Path(QStringLiteral("second.txt"));
    WriteBytes(memo2, Utf8Bom() + QStringLiteral("一行目\r\n二行目\r\n").toUtf8());
    WriteIni(QStringLiteral("[General]\n"
                            "WinState=2\nWinLeft=10\nWinTop=20\nWinWidth=600\nWinHeight=400\n"
                            "CalWidth=300\nWekBtnWidth=90\n"
                            "TabStr1=仕事\nMemoTitle=\"\"\nMemoTitle2=二\nMemoFile2=%1\n"
                            "[BaseFont]\nFontName=DejaVu Sans\nFontSize=14\nFontBold=1\n"
                            "[MemoFont]\nFontName=DejaVu Serif\nFontSize=12\nFontItalic=1\n"
                            "[Option]\nCalMoonTime=5\nWeekStart=7\nMsgShow=1\nMarkStr3=◎\nMarkStr2=長い印\n"
                            "CountDate=2027/1/1\nCountDate2=いつか\nTabStyle1=2\n"
                            "[Test]\nDebugTime=2026/12/14 09:36\n"
                            "[ShortCut]\nNxtDayAction=ctrl+shift+n\nTodayAction=F5\n"
                            "CloseAction=Ctrl+Nothing\nHelpAction=^Del\n"
                            "[FindHistory]\nItem1=会議\nItem2=旅行\nItem3=\nItem4=残り\n")
                 .arg(memo2));
    auto form = Start();
    TKalvoranForm &f = *form;

    // A settings file carried over without SaveUTF8 keeps the CP932 it had.
    EXPECT_FALSE(f.SaveUtf8CheckBox->isChecked());

    // Fonts.
    EXPECT_EQ(f.FontSlots[FontSlot::BaseFont].name, QStringLiteral("DejaVu Sans"));
    // The base font is applied to the window itself, while the memo font goes to the memo pages
    // and to the week editors alike.
    EXPECT_EQ(f.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(f.font().pointSize(), 14);
    EXPECT_TRUE(f.font().bold());
    EXPECT_EQ(f.ToDoMemo1->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(f.WeekEditors[3]->font().italic());
    EXPECT_EQ(f.WeekEditors[3]->font().pointSize(), 12);
    // A slot without its section takes the window's font as it was then.
    EXPECT_EQ(f.FontSlots[FontSlot::DateFont].bold, false);

    // Placement: the normal bounds, then maximised.
    EXPECT_TRUE(f.isMaximized());
    // normalGeometry gives the bounds the window returns to when it is no longer maximised. The
    // plain geometry would give the maximised size and say nothing about the stored numbers.
    EXPECT_EQ(f.normalGeometry(), QRect(10, 20, 600, 400));
    EXPECT_EQ(f.CalPanel->width(), 300);
    EXPECT_EQ(f.WekBtnPaintBox->width(), 90);

    // Moon hour, week start, marks, tab style, the clock.
    EXPECT_EQ(f.Model.MoonHour, 5);
    // The stored value counts from 1 for Sunday, so 7 is the last of the seven entries, Saturday.
    EXPECT_EQ(f.StrWkComboBox->currentText(), QStringLiteral("土"));
    EXPECT_EQ(f.Mark3Edit->text(), QStringLiteral("◎"));
    // A mark longer than the edit takes by typing is kept as stored.
    EXPECT_EQ(f.Mark2Edit->text(), QStringLiteral("長い印"));
    EXPECT_EQ(f.TabStyle1ComboBox->currentText(), QStringLiteral("DoubleSlant"));
    EXPECT_TRUE(f.MsgShowCheckBox->isChecked());
    // DebugTime takes the place of the real clock, which keeps today fixed and the checks on it
    // repeatable on any day.
    EXPECT_EQ(f.Model.TodayYear, 2026);
    EXPECT_EQ(f.Model.TodayMonth, 12);
    EXPECT_EQ(f.Model.TodayDay, 14);
    // Weekdays count from 1 for Sunday, unlike the model's WeekStart, which counts from 0.
    EXPECT_EQ(f.Model.TodayWday, 2); // a Monday

    // Shortcuts: texts in any order and case; one naming no key gives none.
    EXPECT_EQ(f.ActionList1->Find(QStringLiteral("NxtDayAction"))->shortcut(),
              QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(f.ActionList1->Find(QStringLiteral("TodayAction"))->shortcut(),
              QKeySequence(Qt::Key_F5));
    // The stored text has a modifier but no known key. The whole shortcut is dropped, so the
    // command is not left with a bare Ctrl.
    EXPECT_EQ(f.ActionList1->Find(QStringLiteral("CloseAction"))->ShortCut(), 0);
    EXPECT_TRUE(f.ActionList1->Find(QStringLiteral("CloseAction"))->shortcut().isEmpty());
    // The caret is read as Ctrl, and Del as the Delete key.
    EXPECT_EQ(f.ActionList1->Find(QStringLiteral("HelpAction"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The list shows the program's own spelling and order, not the ctrl+shift+n that was stored.
    EXPECT_EQ(f.ShortCutList->item(1)->text(), QStringLiteral("次の日に移動\tShift+Ctrl+N"));

    // Count dates: a date and a text that reads as none.
    EXPECT_EQ(f.CountDate1.year, 2027);
    EXPECT_EQ(f.CountDate1.month, 1);
    EXPECT_EQ(f.CountDate1.day, 1);
    // The date is kept both as its parts and as a serial number. The command that moves to it
    // carries that same serial in its Tag, so the two must always be set together.
    EXPECT_EQ(f.CountDate1.serial, *EncodeDate(2027, 1, 1));
    EXPECT_EQ(f.CntYear1Edit->text(), QStringLiteral("2027"));
    EXPECT_EQ(f.CntMon1Edit->text(), QStringLiteral("1"));
    // The menu shows a two-digit year and pads month and day with zeros, while the edits hold the
    // plain numbers 2027 and 1.
    EXPECT_EQ(f.MovCntDay1Item->text(), QStringLiteral("27/01/01"));
    EXPECT_EQ(f.ActionList1->Find(QStringLiteral("CntDay1Action"))->Tag,
              static_cast<int>(*EncodeDate(2027, 1, 1)));
    // A text that is no date leaves the same state as no entry at all: day 0 and empty edits.
    EXPECT_EQ(f.CountDate2.day, 0);
    EXPECT_TRUE(f.CntYear2Edit->text().isEmpty());

    // Tabs and memo pages: an empty title ("" reads as the default) keeps メモ.
    EXPECT_EQ(f.Memo.KindTabTitles[0], QStringLiteral("仕事"));
    EXPECT_EQ(f.MemRzTabControl->tabText(0).trimmed(), QStringLiteral("仕事"));
    EXPECT_EQ(f.Memo.MemoTitles[0], QStringLiteral("メモ"));
    // Page 2 is shown now because it has a title; with none it was hidden on the first start.
    EXPECT_TRUE(f.RzPageControl1->isTabVisible(TabOf(f, f.Memo2Sheet)));
    EXPECT_EQ(f.RzPageControl1->tabText(TabOf(f, f.Memo2Sheet)).trimmed(), QStringLiteral("二"));
    // The byte order mark is gone, CRLF has become a single line break, and the break at the end
    // of the file adds no empty third line.
    EXPECT_EQ(f.ToDoMemo2->toPlainText(), QStringLiteral("一行目\n二行目"));
    // Filling the editor from the file must not count as an edit by the user.
    EXPECT_FALSE(f.Memo.Pages[1].modified);
    EXPECT_EQ(f.OptMemFileEdits[1]->text(), memo2);

    // The history stops at the first empty item.
    EXPECT_EQ(f.FindStrComboBox->count(), 2);
    // Item4 has a text but comes after the empty Item3, so it is not read and two entries remain.
    EXPECT_EQ(f.FindStrComboBox->itemText(1), QStringLiteral("旅行"));
}

// Covers the whole way from the settings text to the running command: the stored key is read, set
// on the action and then triggered by a real key event.
TEST_F(WindowStartTest, ShortcutFromTheSettingsRunsItsCommand)
{
    WriteIni(QStringLiteral("[ShortCut]\nCloseAction=Ctrl+Q\n"));
    auto form = Start();
    // Qt delivers a window's shortcuts only while that window is active, so the key must not be
    // sent before the wait below has succeeded.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The key goes to a memo editor and not to the form, which shows that the shortcut also works
    // from inside a text field.
    QTest::keyClick(form->ToDoMemo1, Qt::Key_Q, Qt::ControlModifier);
    // The condition is polled, so the window may also close a little after the key event has
    // returned.
    EXPECT_TRUE(WaitFor([&form] { return !form->isVisible(); }));
}

// One row of the table below. The value is kept as text because some rows hold no valid number.
struct MoonHourCase {
    const char *section;
    const char *value;
    int expected;
};

// googletest finds this by the argument's namespace when it prints a parameter. Without it a
// failing row would be shown as raw bytes, pointers included.
void PrintTo(const MoonHourCase &c, std::ostream *os)
{
    *os << c.section << " CalMoonTime=" << c.value;
}

// WindowTest is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second testing::Test base.
class MoonHourTest : public WindowTest, public testing::WithParamInterface<MoonHourCase> {};

TEST_P(MoonHourTest, OutOfRangeGivesTwentyOne)
{
    // Both placeholders are filled in one arg call, so a percent sign in the section would not be
    // taken for a placeholder of the value.
    WriteIni(QStringLiteral("[%1]\nCalMoonTime=%2\n")
                 .arg(QLatin1String(GetParam().section), QLatin1String(GetParam().value)));
    auto form = Start();
    // The rows with 0 and 23 are the two ends of the allowed range and must be kept as they are.
    // The row in [General] has a valid 5 that is not read, so it gives 21.
    EXPECT_EQ(form->Model.MoonHour, GetParam().expected);
}

// Hours outside 0..23 or no number fall back to 21; the key lives in [Option].
INSTANTIATE_TEST_SUITE_P(Table, MoonHourTest,
                         testing::Values(MoonHourCase{"Option", "25", 21},
                                         MoonHourCase{"Option", "-1", 21},
                                         MoonHourCase{"Option", "x", 21},
                                         MoonHourCase{"Option", "0", 0},
                                         MoonHourCase{"Option", "23", 23},
                                         MoonHourCase{"General", "5", 21}));

// Follows the first show from the stored records to the week page: today becomes the selected day,
// its text appears in the matching editor, and that editor gets the focus.
TEST_F(WindowStartTest, FirstShowSelectsTodayInTheChosenWeek)
{
    // A record is two digits for the kind, eight for the date, and the text after the equals sign.
    // The first holds a backslash and an n as two characters, which become a line break on screen.
    // The second has the year 0000 and is still found on 15 December 2026, under kind 2.
    WriteBytes(Path(QStringLiteral("KV_DATA.TXT")),
               QByteArray("0020261214=a\\nb\r\n0200001215=\x8B\x4C\x94\x4F\x93\xFA\r\n"));
    WriteIni(QStringLiteral("[Option]\nWeekStart=2\n[Test]\nDebugTime=2026/12/14 09:36\n"));
    auto form = Start();
    const DayModel &model = form->Model;
    EXPECT_EQ(model.SelYear, 2026);
    EXPECT_EQ(model.SelMonth, 12);
    // The stored 2 counts from 1 for Sunday and the model's value from 0, so Monday becomes 1.
    EXPECT_EQ(model.SelDay, 14);
    // A week starting on Monday: 14 December 2026 is its first day.
    EXPECT_EQ(model.WeekStart, 1);
    EXPECT_EQ(model.WeekCells[0].day, 14);
    EXPECT_EQ(model.WeekCells[1].day, 15);
    EXPECT_EQ(model.SelectedWeekIndex(), 0);
    EXPECT_EQ(form->WeekEditors[0]->toPlainText(), QStringLiteral("a\nb"));
    // The editors show kind 0 at this point. The 15th has only a text of kind 2, so its editor is
    // empty although the cell holds that text.
    EXPECT_TRUE(form->WeekEditors[1]->toPlainText().isEmpty());
    EXPECT_EQ(model.WeekCells[1].text[2], QStringLiteral("記念日"));
    EXPECT_EQ(form->focusWidget(), form->WeekEditors[0]);
    // Loading, unescaping and showing the texts must leave the data unmarked.
    EXPECT_FALSE(form->Data.DataModified);
}

TEST_F(WindowStartTest, WeekStartOutsideTheWeekReadsAsSunday)
{
    WriteIni(QStringLiteral("[Option]\nWeekStart=9\n"));
    auto form = Start();
    // Taking one off the stored 9 would give 8, past the last of the seven entries, so the first
    // entry is used. The box, the model and the first cell of the week must agree on that.
    EXPECT_EQ(form->StrWkComboBox->currentIndex(), 0);
    EXPECT_EQ(form->Model.WeekStart, 0);
    EXPECT_EQ(form->Model.WeekCells[0].wday, 1);
}

TEST_F(WindowStartTest, DataFileElsewhereGivesItsFolderAsDataFolder)
{
    // The folder has to exist before the data file can be written into it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("notes")));
    const QString data = Path(QStringLiteral("notes/mine.txt"));
    WriteBytes(data, QByteArray("0020240305=abc\r\n0120240306=def\r\n"));
    WriteIni(QStringLiteral("[General]\nDataFile=%1\n").arg(data));
    auto form = Start();
    // The data folder follows the configured file and no longer equals the program's folder.
    EXPECT_EQ(form->DataDirPath, Path(QStringLiteral("notes")));
    // The records are kept as whole lines, in file order and without their line ends.
    EXPECT_EQ(form->Data.DataList,
              (QStringList{QStringLiteral("0020240305=abc"), QStringLiteral("0120240306=def")}));
    EXPECT_FALSE(form->Data.DataModified);
}

// The failure is reported in one message and leaves the calendar object not ready, but the window
// is still shown and the timer runs.
TEST_F(WindowStartTest, OldCalendarLibraryFailureIsShownOnceAndStartGoesOn)
{
    // A library that loads but lacks its functions.
    const QString broken = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("libbroken_koyomi.so"));
    ASSERT_TRUE(QFile::exists(broken));
    // QFile::copy does not overwrite an existing file. The result of the removal is not checked,
    // because there may be nothing to remove.
    QFile::remove(Path(QStringLiteral("libkoyomi.so")));
    ASSERT_TRUE(QFile::copy(broken, Path(QStringLiteral("libkoyomi.so"))));
    auto form = Start();
    // An ASSERT, since the lines below read the first message.
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(recorder.messages[0].caption, QStringLiteral("エラー"));
    // Compared with the object's own error text, because the wording may depend on the system's
    // loader.
    EXPECT_EQ(recorder.messages[0].text, form->KoyomiObj->ErrorText);
    EXPECT_FALSE(form->KoyomiObj->Ready);
    EXPECT_TRUE(form->MainShown);
    EXPECT_TRUE(form->Timer1->isActive());
}

TEST_F(WindowStartTest, RefusedDataFileIsReportedOnce)
{
    // The record begins with 11, where those accepted in the other tests begin with 00, 01 or 02.
    WriteBytes(Path(QStringLiteral("KV_DATA.TXT")), QByteArray("1120240305=abc\r\n"));
    auto form = Start();
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(recorder.messages[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(recorder.messages[0].text,
              QStringLiteral("不正なデータ内容です\nファイルを選択し直してください"));
    // Nothing of a refused file is taken over, so the list stays as empty as with no file.
    EXPECT_TRUE(form->Data.DataList.isEmpty());
}

} // namespace
