// The note editor shows a long paragraph as display blocks; whatever the
// user does with the keys, the input method, the clipboard, undo and redo,
// the note read back is exactly what the same steps make of the note's own
// text, and a display break is never taken for a line break or the reverse.
#include <random>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "UiTestUtil.h"
#include "model/DisplayBlocks.h"
#include "views/NoteEditor.h"

namespace {

// A paragraph of length characters as people write long ones: words,
// blanks, Japanese and full stops.
QString Paragraph(int length, unsigned seed)
{
    std::mt19937 random(seed);
    const QString words[] = {QStringLiteral("note "), QStringLiteral("長い段落"),
                             QStringLiteral("です。"), QStringLiteral("abc"),
                             QStringLiteral(" 0123 ")};
    QString text;
    while (text.size() < length)
        text += words[random() % std::size(words)];
    text.truncate(length);
    return text;
}

int DisplayBreaks(const NoteEditor &editor)
{
    int count = 0;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
        count += NoteEditor::FollowsDisplayBreak(block);
    return count;
}

// The place in the note of a document position: display breaks take no room.
qsizetype NotePosition(const NoteEditor &editor, int position)
{
    qsizetype breaks = 0;
    for (QTextBlock block = editor.document()->begin();
         block.isValid() && block.position() <= position; block = block.next())
        breaks += NoteEditor::FollowsDisplayBreak(block);
    return position - breaks;
}

void PlaceCursor(NoteEditor &editor, int position, int anchor = -1)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0)
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

TEST(NoteEditor, ShortParagraphsAreQtsOwnBlocks)
{
    NoteEditor editor;
    const QString text = QStringLiteral("a\n\nb c\u00A0d");
    editor.SetNoteText(text);
    EXPECT_EQ(editor.document()->blockCount(), 3);
    EXPECT_EQ(DisplayBreaks(editor), 0);
    // A non-breaking space stays one (QTextDocument::toPlainText makes it a
    // blank); a line separator reads as the line break it shows.
    EXPECT_EQ(editor.NoteText(), text);
    editor.SetNoteText(QStringLiteral("d\u2028e"));
    EXPECT_EQ(editor.NoteText(), QStringLiteral("d\ne"));
    EXPECT_FALSE(editor.document()->isUndoAvailable());
}

TEST(NoteEditor, ManyLinesShareDisplayBlocks)
{
    QStringList lines;
    for (int i = 0; i < 3 * NoteEditor::kGroupedLines; ++i)
        lines.append(i % 50 == 7 ? QString() : QStringLiteral("%1 行目 line").arg(i));
    lines[100] = Paragraph(2 * kDisplayBlockLength + 5, 5); // and a long one among them
    const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    NoteEditor editor;
    editor.SetNoteText(text);
    EXPECT_EQ(editor.NoteText(), text);
    EXPECT_LT(editor.document()->blockCount(), lines.size() / 50);
    EXPECT_EQ(DisplayBreaks(editor), 2);
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.length() - 1, kDisplayBlockLength);

    // A line break within a block is a character like any other.
    const int inside = editor.document()->begin().text().indexOf(QChar(QChar::LineSeparator));
    ASSERT_GT(inside, 0);
    PlaceCursor(editor, inside);
    QTest::keyClick(&editor, Qt::Key_Delete);
    EXPECT_EQ(editor.NoteText(), QString(text).remove(inside, 1));
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(editor.NoteText(), text);
    editor.undo();
    editor.undo();
    EXPECT_EQ(editor.NoteText(), text);
}

TEST(NoteEditor, ALongParagraphIsShownInBlocksAndReadBackWhole)
{
    const QString paragraph = Paragraph(3 * kDisplayBlockLength + 123, 1);
    const QString text = QStringLiteral("first\n") + paragraph + QStringLiteral("\n\nlast");
    NoteEditor editor;
    editor.SetNoteText(text);
    EXPECT_EQ(editor.NoteText(), text);
    EXPECT_EQ(DisplayBreaks(editor), 3);
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.length() - 1, kDisplayBlockLength);
    EXPECT_FALSE(editor.document()->isUndoAvailable());
    EXPECT_FALSE(editor.document()->isModified());
    EXPECT_EQ(editor.textCursor().position(), 0);
    EXPECT_FALSE(editor.textCursor().hasSelection());
    // The first key typed goes before the note, and takes nothing of it.
    QTest::keyClick(&editor, Qt::Key_X);
    EXPECT_EQ(editor.NoteText(), QStringLiteral("x") + text);

    // The same note in pieces, as a long note is loaded.
    NoteEditor pieces;
    pieces.SetNoteText(QStringView(text).first(100));
    for (qsizetype from = 100; from < text.size(); from += 5000)
        pieces.AppendNoteText(QStringView(text).sliced(from, std::min<qsizetype>(5000, text.size() - from)));
    EXPECT_EQ(pieces.NoteText(), text);
    EXPECT_FALSE(pieces.document()->isUndoAvailable());
    for (QTextBlock block = pieces.document()->begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.length() - 1, kDisplayBlockLength);
}

TEST(NoteEditor, KeysAtADisplayBreakActOnTheCharacterBeyond)
{
    const QString text = Paragraph(2 * kDisplayBlockLength, 2);
    NoteEditor editor;
    editor.SetNoteText(text);
    editor.show();
    const QTextBlock second = editor.document()->begin().next();
    ASSERT_TRUE(NoteEditor::FollowsDisplayBreak(second));
    const int endOfFirst = second.position() - 1;
    const qsizetype at = NotePosition(editor, endOfFirst);

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int position; // where the cursor stands first
        QString expected;
        qsizetype caret; // where it stands after, in the note
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, endOfFirst, QString(text).remove(at, 1), at},
        {Qt::Key_Delete, Qt::NoModifier, second.position(), QString(text).remove(at, 1), at},
        {Qt::Key_Backspace, Qt::NoModifier, second.position(), QString(text).remove(at - 1, 1), at - 1},
        {Qt::Key_Backspace, Qt::NoModifier, endOfFirst, QString(text).remove(at - 1, 1), at - 1},
        {Qt::Key_Right, Qt::NoModifier, endOfFirst, text, at + 1},
        {Qt::Key_Left, Qt::NoModifier, second.position(), text, at - 1},
        {Qt::Key_Return, Qt::NoModifier, second.position(), QString(text).insert(at, u'\n'), at + 1},
        {Qt::Key_Return, Qt::ShiftModifier, endOfFirst, QString(text).insert(at, u'\n'), at + 1},
        {Qt::Key_X, Qt::NoModifier, second.position(), QString(text).insert(at, u'x'), at + 1},
        {Qt::Key_X, Qt::NoModifier, endOfFirst, QString(text).insert(at, u'x'), at + 1},
    };
    for (const auto &c : cases) {
        editor.SetNoteText(text);
        PlaceCursor(editor, c.position);
        QTest::keyClick(&editor, c.key, c.modifiers);
        EXPECT_EQ(editor.NoteText(), c.expected) << "key " << c.key << " at " << c.position;
        EXPECT_EQ(NotePosition(editor, editor.textCursor().position()), c.caret)
            << "key " << c.key << " at " << c.position;
        editor.undo();
        EXPECT_EQ(editor.NoteText(), text) << "undo of key " << c.key;
    }

    // Shift+Right over the break selects the character beyond.
    editor.SetNoteText(text);
    PlaceCursor(editor, endOfFirst);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor.NoteTextBetween(editor.textCursor().selectionStart(),
                                     editor.textCursor().selectionEnd()),
              text.mid(at, 1));
}

TEST(NoteEditor, CopyAndDragCarryTheNotesOwnText)
{
    const QString text = Paragraph(2 * kDisplayBlockLength, 3) + QStringLiteral("\nnext\u00A0line");
    NoteEditor editor;
    editor.SetNoteText(text);
    editor.selectAll();
    editor.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    // Twenty document positions across the break: the break takes none of
    // the note, so nineteen characters.
    const QTextBlock second = editor.document()->begin().next();
    ASSERT_TRUE(NoteEditor::FollowsDisplayBreak(second));
    PlaceCursor(editor, second.position() + 10, second.position() - 10);
    editor.copy();
    const qsizetype from = NotePosition(editor, second.position() - 10);
    const qsizetype to = NotePosition(editor, second.position() + 10);
    ASSERT_EQ(to - from, 19);
    const QString copied = text.mid(from, to - from);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);
    // Pasted back, it is the same note again with those characters twice.
    PlaceCursor(editor, second.position() + 10);
    editor.paste();
    EXPECT_EQ(editor.NoteText(), QString(text).insert(to, copied));
}

// Random steps at and around display breaks, each also done to the note's
// own text; undo and redo must come back to the texts seen before.
class NoteEditorSteps : public testing::TestWithParam<int> {};

// 0: one long paragraph; 1: many short lines, several to a display block.
QString StepsNote(int shape)
{
    if (shape == 0)
        return Paragraph(3 * kDisplayBlockLength, 4) + QStringLiteral("\nend");
    QStringList lines;
    for (int i = 0; i <= NoteEditor::kGroupedLines; ++i)
        lines.append(QStringLiteral("行 %1 abc").arg(i));
    return lines.join(QLatin1Char('\n'));
}

TEST_P(NoteEditorSteps, AnyStepsKeepTheNoteAsTheSameStepsOnItsText)
{
    std::mt19937 random(2727 + GetParam());
    NoteEditor editor;
    editor.resize(400, 300);
    editor.show();
    QString expected = StepsNote(GetParam());
    editor.SetNoteText(expected);
    ASSERT_EQ(editor.NoteText(), expected);
    // The note after each step, by the number of undo commands the document
    // holds. One step may add several commands (Qt's Return adds two, which
    // undo takes back one at a time); between them the note is the one
    // before the step or the one after it, as either command may be the one
    // that changes the text.
    struct Recorded {
        QString text, or_;
    };
    std::vector<Recorded> byUndoSteps{{expected, expected}};

    const auto nearBreak = [&]() {
        // Now and then anywhere: between lines within a display block too.
        if (random() % 3 == 0)
            return static_cast<int>(random() % editor.document()->characterCount());
        std::vector<int> starts;
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
            starts.push_back(block.position());
        const int start = starts[random() % starts.size()];
        const int position = start + static_cast<int>(random() % 5) - 2;
        return std::clamp(position, 0, editor.document()->characterCount() - 1);
    };

    for (int step = 0; step < 1500; ++step) {
        const int choice = static_cast<int>(random() % 12);
        if (choice >= 10) {
            const bool undo = choice == 10;
            if (undo ? !editor.document()->isUndoAvailable() : !editor.document()->isRedoAvailable())
                continue;
            QTest::keyClick(&editor, Qt::Key_Z,
                            undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            const size_t steps = editor.document()->availableUndoSteps();
            ASSERT_LT(steps, byUndoSteps.size());
            const Recorded &recorded = byUndoSteps[steps];
            const QString now = editor.NoteText();
            if (now != recorded.or_)
                ASSERT_EQ(now, recorded.text) << (undo ? "undo" : "redo") << " at step " << step;
            expected = now;
            continue;
        }
        const QString before = expected;
        const int before_steps = editor.document()->availableUndoSteps();
        const int position = nearBreak();
        const qsizetype at = NotePosition(editor, position);
        PlaceCursor(editor, position);
        switch (choice) {
        case 0:
            QTest::keyClick(&editor, Qt::Key_A);
            expected.insert(at, u'a');
            break;
        case 1:
            QTest::keyClick(&editor, Qt::Key_Return);
            expected.insert(at, u'\n');
            break;
        case 2:
            QTest::keyClick(&editor, Qt::Key_Backspace);
            if (at > 0)
                expected.remove(at - 1, 1);
            break;
        case 3:
            QTest::keyClick(&editor, Qt::Key_Delete);
            if (at < expected.size())
                expected.remove(at, 1);
            break;
        case 4:
        case 5: {
            // A selection from the position to another, deleted or typed over.
            const int other = nearBreak();
            if (other == position)
                continue;
            PlaceCursor(editor, other, position);
            const qsizetype from = std::min(at, NotePosition(editor, other));
            const qsizetype to = std::max(at, NotePosition(editor, other));
            const bool typed = choice == 5;
            QTest::keyClick(&editor, typed ? Qt::Key_B : Qt::Key_Delete);
            expected.replace(from, to - from, typed ? QStringLiteral("b") : QString());
            break;
        }
        case 6:
            editor.insertPlainText(QStringLiteral("p\nq"));
            expected.insert(at, QStringLiteral("p\nq"));
            break;
        case 7: {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("漢字"));
            QCoreApplication::sendEvent(&editor, &commit);
            expected.insert(at, QStringLiteral("漢字"));
            break;
        }
        case 8: {
            // Where a word starts is Qt's to find; at a display break the
            // key must still take a word (or a blank) away.
            QTest::keyClick(&editor, Qt::Key_Backspace, Qt::ControlModifier);
            const QString now = editor.NoteText();
            const qsizetype removed = expected.size() - now.size();
            if (at > 0)
                ASSERT_GE(removed, 1) << "step " << step;
            ASSERT_EQ(now, expected.left(at - removed) + expected.mid(at)) << "step " << step;
            expected = now;
            break;
        }
        case 9:
            QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
            expected.insert(at, u'\n');
            break;
        }
        ASSERT_EQ(editor.NoteText(), expected) << "step " << step << " choice " << choice;
        const int steps = editor.document()->availableUndoSteps();
        if (steps == before_steps) {
            // Merged with the step before, or nothing changed.
            byUndoSteps[steps].text = byUndoSteps[steps].or_ = expected;
            continue;
        }
        ASSERT_FALSE(editor.document()->isRedoAvailable()) << "step " << step;
        byUndoSteps.resize(steps + 1);
        for (int between = before_steps + 1; between < steps; ++between)
            byUndoSteps[between] = {before, expected};
        byUndoSteps[steps] = {expected, expected};
    }
    // Everything undone: the note as it was loaded.
    while (editor.document()->isUndoAvailable())
        editor.undo();
    EXPECT_EQ(editor.NoteText(), byUndoSteps.front().text);
}
INSTANTIATE_TEST_SUITE_P(LongParagraphAndManyLines, NoteEditorSteps, testing::Values(0, 1));

} // namespace
