// The week editors' texts. Qt lays out a paragraph whole and keeps a
// document's lines in trees that grow a line at a time, so a note of
// megabytes costs seconds in an editor: such a note goes in once the editor
// has its size, and in pieces, the first of them shown at once.
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include "app/Unit1.h"
#include "data/EntryKey.h"
#include "views/NoteEditor.h"

void TKalvoranForm::LoadWeekEditors()
{
    for (int i = 0; i < 7; ++i) {
        FillWeekEditor(i, Model.EditorText(i),
                       Data.ReadOnly || Model.CurrentKind == kCalendarInfoKind
                           || Model.WeekCells[i].day == 0);
        Model.WeekCells[i].edited = false;
    }
}

void TKalvoranForm::FillWeekEditor(int row, QString text, bool readOnly)
{
    NoteEditor *editor = WeekEditors[row];
    EditorFill &fill = EditorFills[row];
    QTextDocument *document = editor->document();
    // A fill still running for this editor is replaced.
    if (fill.done > 0 && fill.done < fill.text.size())
        document->setUndoRedoEnabled(fill.undo);
    fill = EditorFill();
    fill.readOnly = readOnly;
    HeldEditorTexts[row] = false;
    if (EditorTextsDeferred) {
        fill.text = std::move(text);
        editor->setReadOnly(true);
        return;
    }
    const qsizetype first = text.size() <= kEditorFillAtOnce
                                ? text.size()
                                : EditorChunkEnd(text, 0, kEditorFillPiece);
    LoadingEditors = true;
    editor->SetNoteText(first == text.size() ? QStringView(text) : QStringView(text).first(first));
    LoadingEditors = false;
    if (first == text.size()) {
        editor->setReadOnly(readOnly);
        return;
    }
    fill.text = std::move(text);
    fill.done = first;
    fill.undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    editor->setReadOnly(true);
    if (!EditorFillTimer) {
        EditorFillTimer = new QTimer(this);
        EditorFillTimer->setObjectName(QStringLiteral("EditorFillTimer"));
        EditorFillTimer->setSingleShot(true);
        EditorFillTimer->setInterval(0);
        connect(EditorFillTimer, &QTimer::timeout, this, &TKalvoranForm::FillWeekEditorsStep);
    }
    EditorFillTimer->start();
}

bool TKalvoranForm::WeekEditorFilling(int row) const
{
    const EditorFill &fill = EditorFills[row];
    return fill.done < fill.text.size();
}

void TKalvoranForm::FillWeekEditorsStep()
{
    bool more = false;
    for (int row = 0; row < 7; ++row) {
        EditorFill &fill = EditorFills[row];
        if (EditorTextsDeferred || fill.done == 0 || !WeekEditorFilling(row))
            continue;
        NoteEditor *editor = WeekEditors[row];
        const qsizetype end = EditorChunkEnd(fill.text, fill.done, kEditorFillPiece);
        LoadingEditors = true;
        editor->AppendNoteText(QStringView(fill.text).sliced(fill.done, end - fill.done));
        LoadingEditors = false;
        fill.done = end;
        if (WeekEditorFilling(row)) {
            more = true;
            continue;
        }
        // As after setPlainText: nothing to undo, nothing modified.
        editor->document()->setUndoRedoEnabled(fill.undo);
        editor->document()->setModified(false);
        editor->setReadOnly(fill.readOnly);
        fill = EditorFill();
        // Entered while it was still filling.
        if (editor->hasFocus())
            WekMemoEnter(editor);
    }
    if (more)
        EditorFillTimer->start();
}

void TKalvoranForm::ApplyDeferredEditorTexts()
{
    if (!EditorTextsDeferred)
        return;
    EditorTextsDeferred = false;
    for (int row = 0; row < 7; ++row) {
        EditorFill &fill = EditorFills[row];
        QString text = std::move(fill.text);
        const bool readOnly = fill.readOnly;
        FillWeekEditor(row, std::move(text), readOnly);
    }
}

void TKalvoranForm::TakeInHeldEditorTexts()
{
    for (int row = 0; row < 7; ++row) {
        if (!HeldEditorTexts[row])
            continue;
        HeldEditorTexts[row] = false;
        Model.WeekCells[row].text[Model.CurrentKind]
            = ToStoredText(WeekEditors[row]->NoteText());
    }
}
