// The search page of the main window: the search, opening a hit, the
// history of search words and copying the result lines.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include "app/Unit1.h"
#include "model/Search.h"
#include "options/ActionList1.h"

namespace {

QStringList ResultLines(const QListWidget &list)
{
    QStringList lines;
    lines.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        lines.append(list.item(i)->text());
    return lines;
}

// The selected row, or -1 when none is selected.
int SelectedRow(const QListWidget &list)
{
    const QListWidgetItem *item = list.currentItem();
    return item && item->isSelected() ? list.row(item) : -1;
}

} // namespace

void TKalvoranForm::StartFindActionExecute()
{
    // Typing not yet written back is found as well.
    Model.StoreWeekEdits();
    QStringList history;
    history.reserve(FindStrComboBox->count());
    for (int i = 0; i < FindStrComboBox->count(); ++i)
        history.append(FindStrComboBox->itemText(i));

    FindListBox->clear();
    const FindOutcome outcome
        = StartFind(Data.DataList, FindStrComboBox->currentText(), history, *this);
    if (!outcome.resultLines.isEmpty()) {
        FindListBox->setUpdatesEnabled(false);
        FindListBox->addItems(outcome.resultLines);
        FindListBox->setUpdatesEnabled(true);
        FindStrComboBox->clear();
        FindStrComboBox->addItems(history);
        FindStrComboBox->setEditText(outcome.searchText);
    }
    FindActionUpdate();
}

void TKalvoranForm::FindListBoxDblClick()
{
    const int row = SelectedRow(*FindListBox);
    if (row < 0)
        return;
    const std::optional<FindTarget> target
        = FindResultTarget(FindListBox->item(row)->text(), Model.SelYear);
    if (!target)
        return;
    // Switching the kind writes back pending edits and reloads the editors.
    if (MemRzTabControl->currentIndex() != target->kind)
        MemRzTabControl->setCurrentIndex(target->kind);
    if (const auto serial = EncodeDate(target->date.year, target->date.month, target->date.day))
        SelectDate(*serial);
}

void TKalvoranForm::FindCopySelActionExecute()
{
    const QString text = FindCopySelText(ResultLines(*FindListBox), SelectedRow(*FindListBox));
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TKalvoranForm::FindCopyAllActionExecute()
{
    const QStringList lines = ResultLines(*FindListBox);
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(FindCopyAllText(lines));
}

void TKalvoranForm::FindActionUpdate()
{
    const bool canFind = StartFindEnabled(FindStrComboBox->currentText());
    ActionList1->Find(QStringLiteral("StartFindAction"))->setEnabled(canFind);
    FindBtn->setEnabled(canFind);
    const bool canCopySel = FindCopySelEnabled(SelectedRow(*FindListBox), FindListBox->count());
    const bool canCopyAll = FindCopyAllEnabled(FindListBox->count());
    ActionList1->Find(QStringLiteral("FindCopySelAction"))->setEnabled(canCopySel);
    ActionList1->Find(QStringLiteral("FindCopyAllAction"))->setEnabled(canCopyAll);
    // The menu items are actions of their own that only trigger these.
    FindCopySelItem->setEnabled(canCopySel);
    FindCopyAllItem->setEnabled(canCopyAll);
}
