// A note of a megabyte on a week day: it reaches its editor whole, shown as
// display blocks, typing into it reaches the notes and the file, and the
// program's loading is no edit.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "UiTestUtil.h"
#include "calendar/DateUtil.h"
#include "data/TextFile.h"
#include "options/ActionList1.h"
#include "model/DisplayBlocks.h"
#include "views/FindResultList.h"
#include "views/NoteEditor.h"

namespace {

// 14 December 2026 is a Monday, in row 1 of a week starting on Sunday;
// 21 December is the Monday after.
const QString kMonday = QStringLiteral("[Test]\nDebugTime=2026/12/14 09:36\n");
constexpr int kMondayRow = 1;

class LongNoteTest : public WindowTest {
protected:
    // Lines of all lengths, one of them longer than a piece, Japanese and
    // ASCII; stored line breaks between them. shown: as the editor shows it.
    static QString LongNote(QString *shown)
    {
        QStringList lines;
        for (int i = 0; lines.join(QLatin1Char('\n')).size() < 1'000'000; ++i) {
            if (i == 40)
                lines.append(QString(300'000, QChar(u'長')));
            else if (i % 7 == 3)
                lines.append(QString());
            else
                lines.append(QStringLiteral("%1 行目のメモ abc").arg(i).repeated(i % 11 + 1));
        }
        *shown = lines.join(QLatin1Char('\n'));
        return lines.join(QLatin1String("\\n"));
    }

    void WriteNotes(const QStringList &lines)
    {
        ASSERT_TRUE(WriteTextFile(Path(QStringLiteral("KV_DATA.TXT")), lines,
                                  TextEncoding::Utf8Bom));
    }

    // Shown, but the event loop has not run yet.
    std::unique_ptr<TKalvoranForm> Show()
    {
        auto form = std::make_unique<TKalvoranForm>(ExePath());
        form->show();
        return form;
    }

    // Qt's plain text of a note holds a line break at each display break.
    static QString NoteOf(NoteEditor *editor) { return editor->NoteText(); }
};

TEST_F(LongNoteTest, ShowsItsStartFirstThenGoesInWholeAndEndsAsTheNoteUntouched)
{
    WriteIni(kMonday);
    QString shown;
    const QString note = LongNote(&shown);
    WriteNotes({QStringLiteral("0020261214=") + note});
    const QByteArray before = Bytes(Path(QStringLiteral("KV_DATA.TXT")));

    auto form = Show();
    ASSERT_EQ(form->Model.SelectedWeekIndex(), kMondayRow);
    NoteEditor *editor = form->WeekNoteEditor(kMondayRow);
    // The first paint shows the note's start, which takes no edit...
    ASSERT_TRUE(form->Data.Unread);
    EXPECT_TRUE(shown.startsWith(NoteOf(editor)));
    EXPECT_LT(NoteOf(editor).size(), shown.size());
    EXPECT_TRUE(editor->isReadOnly());
    // ...then all of it, in display blocks, taking typing.
    ASSERT_TRUE(WaitFor([&form] { return !form->Data.Unread; }));
    EXPECT_EQ(NoteOf(editor), shown);
    EXPECT_LT(editor->document()->blockCount(), shown.count(QLatin1Char('\n')) / 10);
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_FALSE(form->WeekEditors[kMondayRow + 1]->isReadOnly());
    // As after any load: nothing to undo, nothing modified.
    EXPECT_FALSE(editor->document()->isUndoAvailable());
    EXPECT_FALSE(editor->document()->isModified());
    QTest::qWait(50);
    EXPECT_FALSE(form->Data.DataModified);
    EXPECT_FALSE(form->Model.WeekCells[kMondayRow].edited);

    ASSERT_TRUE(form->close());
    EXPECT_EQ(Bytes(Path(QStringLiteral("KV_DATA.TXT"))), before);
}

TEST_F(LongNoteTest, TypingReachesTheNotesTheMarkAndTheFile)
{
    WriteIni(kMonday);
    QString shown;
    const QString note = LongNote(&shown);
    WriteNotes({QStringLiteral("0020261214=") + note});
    auto form = Start();
    NoteEditor *editor = form->WeekNoteEditor(kMondayRow);
    ASSERT_EQ(form->focusWidget(), editor);

    QTest::keyClicks(editor, QStringLiteral("x"));
    editor->moveCursor(QTextCursor::End);
    QInputMethodEvent commit; // Japanese comes from the input method
    commit.setCommitString(QStringLiteral("追記"));
    QCoreApplication::sendEvent(editor, &commit);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(form->Data.DataModified);
    EXPECT_TRUE(form->Model.WeekCells[kMondayRow].edited);
    EXPECT_FALSE(form->Model.WeekCells[kMondayRow].text[0].isEmpty());

    // Another week writes the typing back; coming back shows it.
    const QString typed = QStringLiteral("0020261214=x") + note + QStringLiteral("追記\\n");
    form->SelectDate(*EncodeDate(2026, 12, 21));
    EXPECT_EQ(form->Data.DataList, QStringList{typed});
    form->SelectDate(*EncodeDate(2026, 12, 14));
    EXPECT_EQ(NoteOf(editor), QStringLiteral("x") + shown + QStringLiteral("追記\n"));

    // Typed again, then closed: the file holds the note as typed.
    editor->setFocus();
    editor->moveCursor(QTextCursor::Start);
    QTest::keyClick(editor, Qt::Key_Delete);
    ASSERT_TRUE(form->close());
    EXPECT_EQ(Lines(Path(QStringLiteral("KV_DATA.TXT"))),
              QStringList{QStringLiteral("0020261214=") + note + QStringLiteral("追記\\n")});
}

TEST_F(LongNoteTest, ClearingItTakesTheMarkAwayAtOnce)
{
    WriteIni(kMonday);
    QString shown;
    WriteNotes({QStringLiteral("0020261214=") + LongNote(&shown)});
    auto form = Start();
    NoteEditor *editor = form->WeekNoteEditor(kMondayRow);
    QTest::keyClicks(editor, QStringLiteral("x"));
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_TRUE(form->Model.WeekCells[kMondayRow].text[0].isEmpty());
    ASSERT_TRUE(form->close());
    EXPECT_TRUE(Lines(Path(QStringLiteral("KV_DATA.TXT"))).isEmpty());
}

TEST_F(LongNoteTest, AnotherWeekAndBackShowsEachWeeksNoteUnmodified)
{
    WriteIni(kMonday);
    QString shown;
    WriteNotes({QStringLiteral("0020261214=") + LongNote(&shown),
                QStringLiteral("0020261221=next week")});
    auto form = Show();
    ASSERT_TRUE(WaitFor([&form] { return !form->Data.Unread; }));
    NoteEditor *editor = form->WeekNoteEditor(kMondayRow);
    ASSERT_EQ(NoteOf(editor), shown);

    form->SelectDate(*EncodeDate(2026, 12, 21));
    QTest::qWait(50); // nothing of the long note may follow
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("next week"));
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_TRUE(editor->document()->isUndoRedoEnabled());
    EXPECT_FALSE(form->Data.DataModified);

    form->SelectDate(*EncodeDate(2026, 12, 14));
    EXPECT_EQ(NoteOf(editor), shown);
    EXPECT_FALSE(form->Data.DataModified);
}

TEST_F(LongNoteTest, OneLongParagraphGoesInWhole)
{
    WriteIni(kMonday);
    const QString paragraph = QStringLiteral("段落 abc ").repeated(40'000);
    WriteNotes({QStringLiteral("0020261214=") + paragraph});
    auto form = Show();
    NoteEditor *editor = form->WeekNoteEditor(kMondayRow);
    EXPECT_EQ(NoteOf(editor), paragraph);
    // Laid out a display block at a time.
    EXPECT_GT(editor->document()->blockCount(), paragraph.size() / kDisplayBlockLength);
    EXPECT_FALSE(editor->isReadOnly());
    // Typed into and written back: the same paragraph, one character more.
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("z"));
    form->Model.StoreWeekEdits();
    EXPECT_EQ(form->Data.DataList, QStringList{QStringLiteral("0020261214=") + paragraph + u'z'});
}

TEST_F(LongNoteTest, AHitInItShowsItsStartAndCopiesWhole)
{
    WriteIni(kMonday);
    QString shown;
    const QString line = QStringLiteral("0020261214=") + LongNote(&shown);
    WriteNotes({line, QStringLiteral("0020261215=short 行目")});
    auto form = Start();
    form->RzPageControl1->setCurrentWidget(form->FindSheet);
    form->FindStrComboBox->setEditText(QStringLiteral("行目"));
    QTest::mouseClick(form->FindBtn, Qt::LeftButton);
    ASSERT_EQ(form->FindListBox->count(), 2);

    QString whole = QStringLiteral("00 2026/12/14 ") + shown;
    whole.replace(QLatin1Char('\n'), QChar(0xFF0F));
    EXPECT_EQ(form->FindListBox->text(0), whole);
    // The row shows the line's start; no row is wide enough for the rest.
    const QString rowText = form->FindListBox->model()->index(0, 0).data().toString();
    EXPECT_TRUE(whole.startsWith(rowText));
    EXPECT_GT(rowText.size(), 1000);
    EXPECT_LT(rowText.size(), whole.size());
    EXPECT_EQ(form->FindListBox->model()->index(1, 0).data().toString(),
              QStringLiteral("00 2026/12/15 short 行目"));
    form->FindListBox->grab(); // painted in good time

    form->ActionList1->Find(QStringLiteral("FindCopyAllAction"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              whole + QStringLiteral("\r\n00 2026/12/15 short 行目\r\n"));
}

} // namespace
