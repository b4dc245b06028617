#include "views/NoteEditor.h"

#include <algorithm>
#include <cstring>

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "model/DisplayBlocks.h"

namespace {

// The mark of a display break: the object type of the character format of
// the separator before a display block. Qt keeps a separator's format with
// the separator through splits, joins, undo and redo, and a character typed
// or a line break entered next to it never takes this property over (the
// cursor drops the object type from what it inserts).
constexpr int kDisplayBreakType = QTextFormat::UserObject + 0x4B56;

QTextCharFormat DisplayBreakFormat()
{
    QTextCharFormat format;
    format.setObjectType(kDisplayBreakType);
    return format;
}

// Qt's editor takes Backspace by its key, not by the standard key, which
// has no binding on most platforms.
bool IsPlainBackspace(const QKeyEvent &event)
{
    return event.matches(QKeySequence::Backspace)
        || (event.key() == Qt::Key_Backspace && !(event.modifiers() & ~Qt::ShiftModifier));
}

} // namespace

NoteEditor::NoteEditor(QWidget *parent) : QPlainTextEdit(parent) {}

bool NoteEditor::FollowsDisplayBreak(const QTextBlock &block)
{
    return block.isValid() && block.previous().isValid()
        && block.charFormat().objectType() == kDisplayBreakType;
}

void NoteEditor::InsertNoteText(QTextCursor &cursor, QStringView text)
{
    const QTextCharFormat plain;
    QString block; // of the display block being made, what is not yet in
    qsizetype inBlock = cursor.block().length() - 1;
    const auto flush = [&] {
        if (!block.isEmpty())
            cursor.insertText(block, plain);
        block.clear();
    };
    const auto newBlock = [&](bool displayBreak) {
        flush();
        cursor.insertBlock(cursor.blockFormat(),
                           displayBreak ? DisplayBreakFormat() : QTextCharFormat());
        inBlock = 0;
    };
    const qsizetype n = text.size();
    for (qsizetype from = 0; from <= n;) {
        const qsizetype lineFeed = text.sliced(from).indexOf(u'\n');
        const qsizetype end = lineFeed < 0 ? n : from + lineFeed;
        const qsizetype length = end - from;
        if (from > 0) {
            // The line break before this line: a line separator within the
            // display block while the line fits there, else a new block.
            if (GroupLines && inBlock > 0 && inBlock + 1 + length <= kDisplayBlockLength) {
                block += QChar(QChar::LineSeparator);
                ++inBlock;
            } else {
                newBlock(false);
            }
        }
        if (inBlock + length <= kDisplayBlockLength) {
            block += text.sliced(from, length);
            inBlock += length;
        } else {
            // A long paragraph, cut where a line may wrap.
            const QStringView paragraph = text.first(end);
            for (qsizetype at = from; at < end;) {
                if (inBlock > kDisplayBlockLength / 2)
                    newBlock(true);
                const qsizetype to = DisplayBlockEnd(paragraph, at, kDisplayBlockLength - inBlock);
                block += paragraph.sliced(at, to - at);
                inBlock += to - at;
                at = to;
                if (at < end)
                    inBlock = kDisplayBlockLength; // full: a break before the rest
            }
        }
        if (lineFeed < 0)
            break;
        from = end + 1;
    }
    flush();
}

void NoteEditor::SetNoteText(QStringView text)
{
    // Many lines go into display blocks of several lines each (a line
    // separator between them); a paragraph longer than a display block is
    // cut into several. Anything else is Qt's to take in as it is.
    qsizetype lines = 1;
    bool longParagraph = false;
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype lineFeed = text.sliced(from).indexOf(u'\n');
        const qsizetype end = lineFeed < 0 ? text.size() : from + lineFeed;
        longParagraph = longParagraph || end - from > kDisplayBlockLength;
        lines += lineFeed >= 0;
        from = end + 1;
    }
    GroupLines = lines > kGroupedLines;
    if (!longParagraph && !GroupLines) {
        setPlainText(text.toString());
        return;
    }
    setPlainText(QString());
    // The cursor stays at the start: moving it there after the text is in
    // would lay out the note's end to show it first. (Its anchor moves on
    // all the same: the cursor is made anew, or the first key typed would
    // replace the whole note.)
    QTextCursor start = textCursor();
    start.setKeepPositionOnInsert(true);
    setTextCursor(start);
    AppendNoteText(text);
    setTextCursor(QTextCursor(document()));
    document()->setModified(false);
}

void NoteEditor::AppendNoteText(QStringView text)
{
    QTextDocument *document = this->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    InsertNoteText(cursor, text);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
}

QString NoteEditor::NoteTextBetween(int from, int to) const
{
    const QTextDocument *document = this->document();
    from = std::clamp(from, 0, document->characterCount() - 1);
    to = std::clamp(to, from, document->characterCount() - 1);
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // Paragraph separators where blocks meet; every other character raw.
    // Display breaks are taken out in place: a note may be megabytes long.
    QString text = cursor.selectedText();
    QChar *const begin = text.data();
    QChar *out = begin;
    qsizetype kept = 0; // of text, the characters before it are done
    const auto keep = [&](qsizetype end) {
        std::memmove(out, begin + kept, size_t(end - kept) * sizeof(QChar));
        out += end - kept;
    };
    for (QTextBlock block = document->findBlock(from).next();
         block.isValid() && block.position() <= to; block = block.next()) {
        const qsizetype separator = block.position() - 1 - from;
        keep(separator);
        if (!FollowsDisplayBreak(block))
            *out++ = QLatin1Char('\n');
        kept = separator + 1;
    }
    keep(text.size());
    text.truncate(out - begin);
    // Lines within a display block (and Shift+Enter) are line separators.
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    return text;
}

QString NoteEditor::NoteText() const
{
    return NoteTextBetween(0, document()->characterCount() - 1);
}

QMimeData *NoteEditor::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    const QTextDocument *document = this->document();
    bool displayBreak = false;
    for (QTextBlock block = document->findBlock(cursor.selectionStart()).next();
         block.isValid() && block.position() <= cursor.selectionEnd() && !displayBreak;
         block = block.next())
        displayBreak = FollowsDisplayBreak(block);
    if (!displayBreak)
        return QPlainTextEdit::createMimeDataFromSelection();
    auto *data = new QMimeData;
    data->setText(NoteTextBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void NoteEditor::keyPressEvent(QKeyEvent *event)
{
    QTextCursor cursor = textCursor();
    const auto step = [&](bool forward) {
        // Onto the other side of every display break at the cursor: a key
        // then acts on the character beyond, as in one paragraph.
        const QTextCursor::MoveMode mode = event->modifiers() & Qt::ShiftModifier
                                               ? QTextCursor::KeepAnchor
                                               : QTextCursor::MoveAnchor;
        bool moved = false;
        for (;;) {
            const QTextBlock block = cursor.block();
            if (forward && cursor.atBlockEnd() && FollowsDisplayBreak(block.next()))
                cursor.setPosition(block.next().position(), mode);
            else if (!forward && cursor.atBlockStart() && FollowsDisplayBreak(block))
                cursor.setPosition(block.position() - 1, mode);
            else
                break;
            moved = true;
        }
        if (moved)
            setTextCursor(cursor);
    };
    const bool plainMove = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool deleting = !cursor.hasSelection() && !isReadOnly();
    if (deleting
        && (event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord)))
        step(true);
    else if (deleting
             && (IsPlainBackspace(*event) || event->matches(QKeySequence::DeleteStartOfWord)))
        step(false);
    else if (plainMove
             && (event->matches(QKeySequence::MoveToNextChar)
                 || event->matches(QKeySequence::SelectNextChar)))
        step(true);
    else if (plainMove
             && (event->matches(QKeySequence::MoveToPreviousChar)
                 || event->matches(QKeySequence::SelectPreviousChar)))
        step(false);
    QPlainTextEdit::keyPressEvent(event);
}
