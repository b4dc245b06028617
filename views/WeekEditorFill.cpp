// The week editors' texts. A note of megabytes goes into its editor as
// display blocks (NoteEditor), whole, once the editor has its size.
#include <QPlainTextEdit>

#include "app/Unit1.h"
#include "data/EntryKey.h"
#include "views/NoteEditor.h"

bool TKalvoranForm::WeekEditorReadOnly(int row) const
{
    const calinf_rec &cell = Model.WeekCells[row];
    const int kind = Model.CurrentKind;
    if (Data.ReadOnly || kind == kCalendarInfoKind || cell.day == 0)
        return true;
    // A note shown only in part until the rest of the file is read: an edit
    // of the part would be stored over all of it.
    return NoteCutShort(Data, kind, cell.year, cell.month, cell.day);
}

void TKalvoranForm::LoadWeekEditors()
{
    std::array<QString, 7> texts;
    for (int i = 0; i < 7; ++i)
        texts[i] = Model.EditorText(i);
    FillWeekEditors(std::move(texts));
}

void TKalvoranForm::FillWeekEditors(std::array<QString, 7> texts)
{
    for (int i = 0; i < 7; ++i) {
        FillWeekEditor(i, std::move(texts[i]), WeekEditorReadOnly(i));
        Model.WeekCells[i].edited = false;
    }
}

void TKalvoranForm::ReloadChangedWeekEditors(const std::array<QString, 7> &shown)
{
    // Each text made once: a note of megabytes costs a copy each time.
    std::array<QString, 7> texts;
    bool changed = false;
    for (int i = 0; i < 7; ++i) {
        texts[i] = Model.EditorText(i);
        changed = changed || texts[i] != shown[i];
    }
    if (changed) {
        FillWeekEditors(std::move(texts));
        return;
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
