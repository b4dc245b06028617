// The memo pages: titles showing and hiding pages, kind-tab captions, the
// choice of another memo file and saving at close.
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "UiTestUtil.h"

namespace {

class MemoUiTest : public WindowTest {
protected:
    static bool TabShown(TKalvoranForm &form, QWidget *sheet)
    {
        // indexOf gives -1 for a sheet that is not in the tab widget, and isTabVisible(-1) is
        // false, so a removed page counts as hidden too.
        return form.RzPageControl1->isTabVisible(form.RzPageControl1->indexOf(sheet));
    }
    static QString TabText(TKalvoranForm &form, QWidget *sheet)
    {
        return form.RzPageControl1->tabText(form.RzPageControl1->indexOf(sheet));
    }
};

TEST_F(MemoUiTest, TitleShowsAndHidesItsPage)
{
    auto form = Start();
    EXPECT_TRUE(TabShown(*form, form->Memo1Sheet));
    EXPECT_EQ(TabText(*form, form->Memo1Sheet).trimmed(), QStringLiteral("メモ"));
    // The trimmed caption is two characters long, so anything above 2 is blanks.
    EXPECT_GT(TabText(*form, form->Memo1Sheet).size(), 2); // padded
    EXPECT_FALSE(TabShown(*form, form->Memo2Sheet));
    EXPECT_FALSE(TabShown(*form, form->Memo3Sheet));

    // setText emits textChanged but not textEdited, so the page has to follow changes made by code
    // as well as typing.
    form->OptMemTitEdits[1]->setText(QStringLiteral("買い物"));
    EXPECT_TRUE(TabShown(*form, form->Memo2Sheet));
    EXPECT_EQ(TabText(*form, form->Memo2Sheet).trimmed(), QStringLiteral("買い物"));
    EXPECT_EQ(form->Memo.MemoTitles[1], QStringLiteral("買い物"));

    form->OptMemTitEdits[1]->clear();
    EXPECT_FALSE(TabShown(*form, form->Memo2Sheet));
    EXPECT_TRUE(form->Memo.MemoTitles[1].isEmpty());
}

TEST_F(MemoUiTest, PageTitledDuringTheRunShowsItsFileAndKeepsItOnClose)
{
    WriteBytes(Path(QStringLiteral("KV_MEMO2.TXT")), Utf8Bom() + QByteArray("old line\r\n"));
    auto form = Start();
    // The file exists from the start, but a page without a title is not read until it gets one.
    EXPECT_FALSE(form->Memo.Pages[1].loaded);
    form->OptMemTitEdits[1]->setText(QStringLiteral("2"));
    EXPECT_EQ(form->ToDoMemo2->toPlainText(), QStringLiteral("old line"));
    // Filling the editor from the file must not count as an edit.
    EXPECT_FALSE(form->Memo.Pages[1].modified);

    form->RzPageControl1->setCurrentWidget(form->Memo2Sheet);
    form->ToDoMemo2->setFocus();
    // Without this move the typing would not be sure to follow "old line", and the expected order
    // of lines could fail.
    form->ToDoMemo2->moveCursor(QTextCursor::End);
    QTest::keyClick(form->ToDoMemo2, Qt::Key_Return);
    QTest::keyClicks(form->ToDoMemo2, QStringLiteral("new line"));
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Lines(Path(QStringLiteral("KV_MEMO2.TXT"))),
              (QStringList{QStringLiteral("old line"), QStringLiteral("new line")}));
}

TEST_F(MemoUiTest, TypedMemoIsStoredAsTypedAndComesBackAfterARestart)
{
    // Settings of an earlier version: CP932.
    WriteIni(QStringLiteral("[Option]\nSaveUTF8=0\n"));
    {
        // The inner block destroys this window before the second one starts, so the text shown
        // there has to come from the file.
        auto form = Start();
        form->ToDoMemo1->setFocus();
        // A backslash and n typed literally stay as they are.
        QTest::keyClicks(form->ToDoMemo1, QStringLiteral("a\\nb"));
        QTest::keyClick(form->ToDoMemo1, Qt::Key_Return);
        QTest::keyClicks(form->ToDoMemo1, QStringLiteral("c"));
        ASSERT_TRUE(form->close());
    }
    // The typed backslash and n stay two bytes, while Return becomes CR LF. The last line gets a
    // CR LF as well, though the editor's text ends at "c".
    EXPECT_EQ(Bytes(Path(QStringLiteral("KV_MEMO.TXT"))), QByteArray("a\\nb\r\nc\r\n"));
    auto again = Start();
    EXPECT_EQ(again->ToDoMemo1->toPlainText(), QStringLiteral("a\\nb\nc"));
    EXPECT_FALSE(again->Memo.Pages[0].modified);
}

TEST_F(MemoUiTest, UnchangedMemoIsNotWrittenEvenWhenTheEncodingOptionChanged)
{
    const QByteArray ansi("memo\r\n");
    WriteBytes(Path(QStringLiteral("KV_MEMO.TXT")), ansi);
    auto form = Start();
    EXPECT_EQ(form->ToDoMemo1->toPlainText(), QStringLiteral("memo"));
    // Changes only how a memo would be encoded, not its text. Comparing bytes afterwards also
    // catches a rewrite that leaves the text alike.
    form->SaveUtf8CheckBox->setChecked(true);
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Bytes(Path(QStringLiteral("KV_MEMO.TXT"))), ansi);
}

TEST_F(MemoUiTest, ChoosingAnotherFileSavesTheOldOneThenShowsTheNewOne)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("backup")));
    WriteIni(QStringLiteral("[General]\nBackupDir=%1\n").arg(Path(QStringLiteral("backup"))));
    const QString other = Path(QStringLiteral("other.txt"));
    WriteBytes(other, QByteArray("other text\r\n"));
    auto form = Start();
    QStringList titles;
    QString answer;
    // Stands in for the file dialog. It captures by reference, so assigning answer later decides
    // what the next click returns, and titles logs each call.
    form->MemoFileDialog = [&](const QString &title, const QString &folder, const QString &) {
        titles.append(title + QLatin1Char('|') + folder);
        return answer;
    };
    form->ToDoMemo1->setFocus();
    QTest::keyClicks(form->ToDoMemo1, QStringLiteral("first"));

    // Cancelled: nothing happens.
    QTest::mouseClick(form->RefMemoBtns[0], Qt::LeftButton);
    EXPECT_EQ(titles, QStringList{QStringLiteral("メモファイルの選択|") + dir.path()});
    // The typed text is still unsaved here: a cancelled choice must not write it either.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("KV_MEMO.TXT"))));
    EXPECT_EQ(form->ToDoMemo1->toPlainText(), QStringLiteral("first"));

    answer = other;
    QTest::mouseClick(form->RefMemoBtns[0], Qt::LeftButton);
    // The old memo has to be written under its old path before path and text are replaced, or
    // "first" would be lost. The backup folder receives a copy in the same step.
    EXPECT_EQ(Lines(Path(QStringLiteral("KV_MEMO.TXT"))), QStringList{QStringLiteral("first")});
    EXPECT_EQ(Lines(Path(QStringLiteral("backup/KV_MEMO.TXT"))),
              QStringList{QStringLiteral("first")});
    EXPECT_EQ(form->ToDoMemo1->toPlainText(), QStringLiteral("other text"));
    EXPECT_EQ(form->OptMemFileEdits[0]->text(), other);
    EXPECT_EQ(form->Memo.MemoFilePaths[0], other);

    // A name that does not exist yet starts an empty memo, made on saving.
    const QString fresh = Path(QStringLiteral("fresh.TXT"));
    answer = fresh;
    QTest::mouseClick(form->RefMemoBtns[0], Qt::LeftButton);
    EXPECT_TRUE(form->ToDoMemo1->toPlainText().isEmpty());
    form->ToDoMemo1->setFocus();
    QTest::keyClicks(form->ToDoMemo1, QStringLiteral("x"));
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Lines(fresh), QStringList{QStringLiteral("x")});
    // Covers the whole run, so choosing a file that does not exist yet must not raise a message
    // either.
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(MemoUiTest, KindCaptionIsPaddedOnItsTab)
{
    auto form = Start();
    form->TabStrEdits[1]->setText(QStringLiteral("A"));
    EXPECT_EQ(form->Memo.KindTabTitles[1], QStringLiteral("A"));
    const QString caption = form->MemRzTabControl->tabText(1);
    EXPECT_EQ(caption.trimmed(), QStringLiteral("A"));
    // Blanks go alternately after and before, the first after.
    const qsizetype before = caption.indexOf(QLatin1Char('A'));
    // With 7 blanks, for example, "A" sits at index 3 of 8 characters, which leaves 8 - 3 - 1 = 4
    // after it: one more than before. An even number of blanks splits equally.
    const qsizetype after = caption.size() - before - 1;
    EXPECT_GE(after, 1);
    EXPECT_TRUE(after == before || after == before + 1);
    EXPECT_LE(caption.size(), 9);

    form->TabStrEdits[1]->setText(QStringLiteral("とても長いタブの見出し"));
    // At 11 characters this caption is already longer than the 9 allowed for above, so it gets no
    // blanks and is not cut.
    EXPECT_EQ(form->MemRzTabControl->tabText(1), QStringLiteral("とても長いタブの見出し"));
}

} // namespace
