// The week editors' texts. A note of megabytes goes into its editor as
// display blocks (NoteEditor), whole, once the editor has its size.
#include <QPlainTextEdit>

#include "app/Unit1.h"
#include "data/EntryKey.h"
#include "views/NoteEditor.h"

bool TKalvoranForm::WeekEditorReadOnly(int row) const
{
    return Data.ReadOnly || Model.CurrentKind == kCalendarInfoKind
        || Model.WeekCells[row].day == 0;
}

void TKalvoranForm::LoadWeekEditors()
{
    for (int i = 0; i < 7; ++i) {
        FillWeekEditor(i, Model.EditorText(i), WeekEditorReadOnly(i));
        Model.WeekCells[i].edited = false;
    }
}

void TKalvoranForm::ReloadChangedWeekEditors(const std::array<QString, 7> &shown)
{
    for (int i = 0; i < 7; ++i) {
        if (Model.EditorText(i) != shown[i]) {
            LoadWeekEditors();
            return;
        }
    }
    // The same texts: a long note is not laid out again.
    for (int i = 0; i < 7; ++i) {
        if (EditorTextsDeferred)
            EditorFills[i].readOnly = WeekEditorReadOnly(i);
        else
            WeekNoteEditor(i)->setReadOnly(WeekEditorReadOnly(i));
    }
}

void TKalvoranForm::FillWeekEditor(int row, QString text, bool readOnly)
{
    NoteEditor *editor = WeekNoteEditor(row);
    EditorFill &fill = EditorFills[row];
    fill = EditorFill();
    HeldEditorTexts[row] = false;
    if (EditorTextsDeferred) {
        fill.text = std::move(text);
        fill.readOnly = readOnly;
        editor->setReadOnly(true);
        return;
    }
    LoadingEditors = true;
    editor->SetNoteText(text);
    LoadingEditors = false;
    editor->setReadOnly(readOnly);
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
            = ToStoredText(WeekNoteEditor(row)->NoteText());
    }
}
