// The search page of the main window: the search, opening a hit, the
// history of search words and copying the result lines.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTabBar>

#include "app/Unit1.h"
#include "model/Search.h"
#include "views/FindResultList.h"
#include "options/ActionList1.h"


void TKalvoranForm::StartFindActionExecute()
{
    // Typing not yet written back is found as well.
    Model.StoreWeekEdits();
    QStringList history;
    history.reserve(FindStrComboBox->count());
    for (int i = 0; i < FindStrComboBox->count(); ++i)
        history.append(FindStrComboBox->itemText(i));

    FindListBox->clear();
    // Events of the shown other calendars are found as well, as kind 3.
    const CalDate today{Model.TodayYear, Model.TodayMonth, Model.TodayDay};
    FindOutcome outcome = StartFind(Data.DataList, FindStrComboBox->currentText(), history, *this,
                                    [this, today](const QString &text) {
                                        return Others.FindLines(text, today);
                                    });
    if (!outcome.hitLines.isEmpty()) {
        FindListBox->SetHitLines(std::move(outcome.hitLines));
        FindStrComboBox->clear();
        FindStrComboBox->addItems(history);
        FindStrComboBox->setEditText(outcome.searchText);
    }
    FindActionUpdate();
}

void TKalvoranForm::FindListBoxDblClick()
{
    const int row = FindListBox->SelectedRow();
    if (row < 0)
        return;
    const std::optional<FindTarget> target = FindResultTarget(FindListBox->text(row), Model.SelYear);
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
    const int row = FindListBox->SelectedRow();
    const QString text = row < 0 ? QString() : FindCopySelText({FindListBox->text(row)}, 0);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TKalvoranForm::FindCopyAllActionExecute()
{
    const QStringList lines = FindListBox->Texts();
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(FindCopyAllText(lines));
}

void TKalvoranForm::FindActionUpdate()
{
    const bool canFind = StartFindEnabled(FindStrComboBox->currentText());
    ActionList1->Find(QStringLiteral("StartFindAction"))->setEnabled(canFind);
    FindBtn->setEnabled(canFind);
    const bool canCopySel = FindCopySelEnabled(FindListBox->SelectedRow(), FindListBox->count());
    const bool canCopyAll = FindCopyAllEnabled(FindListBox->count());
    ActionList1->Find(QStringLiteral("FindCopySelAction"))->setEnabled(canCopySel);
    ActionList1->Find(QStringLiteral("FindCopyAllAction"))->setEnabled(canCopyAll);
    // The menu items are actions of their own that only trigger these.
    FindCopySelItem->setEnabled(canCopySel);
    FindCopyAllItem->setEnabled(canCopyAll);
}
