#pragma once
// The editor of a day's note. A paragraph longer than kDisplayBlockLength
// is shown as several blocks of the document (display blocks), because Qt
// lays out a block whole at each change of it; a note of many lines holds
// several lines in each block (line separators between them), because Qt
// takes in and keeps a block at a cost of its own. The breaks between display
// blocks are marked in the document itself, so undo and redo keep them
// right; whatever reads the text (the note's write-back, the clipboard,
// a drag) gets the note's own text, joined where the breaks are. Keys that
// would only remove or step over a display break act on the character
// beyond it, as they would in one paragraph.
//
// Line separators (between the lines within a display block, or typed with
// Shift+Enter) read as "\n": a stored note holds them so.
#include <QPlainTextEdit>
#include <QStringView>

class QTextBlock;

class NoteEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NoteEditor(QWidget *parent = nullptr);

    // Replaces the text, "\n" between paragraphs; afterwards nothing is to
    // be undone, the cursor is at the start, the document unmodified.
    void SetNoteText(QStringView text);
    // Adds text at the end, continuing the last paragraph; for a text that
    // goes in by pieces. Not an edit: nothing to undo is recorded.
    void AppendNoteText(QStringView text);
    // The note: paragraphs and lines joined with "\n", display blocks with
    // nothing; every other character as it stands (a non-breaking space
    // stays one).
    QString NoteText() const;
    // The same for the document positions from (included) to to.
    QString NoteTextBetween(int from, int to) const;

    // Whether a display break, not a line break, comes before the block.
    static bool FollowsDisplayBreak(const QTextBlock &block);

    // A note of more lines than this holds several in each display block.
    static constexpr qsizetype kGroupedLines = 4096;

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void InsertNoteText(class QTextCursor &cursor, QStringView text);
    bool GroupLines = false; // of the note last set with SetNoteText
};
