/*
 * Makes the items that a PaintBox only paints visible to screen readers, as children of the box.
 * The factory gives a PaintBox one accessible interface, which reads count, names, rectangles and
 * selection through the callbacks in PaintBoxItems and creates an item interface when one is first
 * asked for. The box remembers what it last reported, and PaintBoxItemsChanged makes it compare
 * that with the present state and send events for the differences. PaintBoxFocusIn announces the
 * current item separately. The factory has to be installed before Qt first builds an interface for
 * a box.
 */
#include "views/AccessibleItems.h"

#include <utility>

#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include "views/PaintBox.h"

namespace {

class PaintBoxAccessible;

// One painted item. It has no object of its own: the box's interface owns
// it and keeps it registered while it lives, so that the same item keeps
// one identity on the accessibility bus.
class PaintBoxItemAccessible : public QAccessibleInterface,
                               public QAccessibleTableCellInterface,
                               public QAccessibleActionInterface {
public:
    PaintBoxItemAccessible(PaintBoxAccessible *box, int index) : Box(box), Index(index) {}

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // Table cell
    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override;

    // Actions
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Not owned. The box deletes its items in its destructor, so the pointer holds for as long as
    // the item is registered.
    PaintBoxAccessible *Box;
    // The position in the box's flat list, fixed for life. The list may shrink below it, which
    // isValid then reports.
    int Index;
};

class PaintBoxAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit PaintBoxAccessible(PaintBox *box) : QAccessibleWidget(box, QAccessible::Graphic) {}

    ~PaintBoxAccessible() override
    {
        // Deleting by id both unregisters the item and frees it. This must happen here, because
        // each item points back to this object.
        for (const QAccessible::Id id : std::as_const(ItemIds))
            QAccessible::deleteAccessibleInterface(id);
    }

    // The cast relies on the factory, which creates this class for PaintBox widgets only.
    PaintBox *Box() const { return static_cast<PaintBox *>(widget()); }
    const PaintBoxItems *Items() const { return Box()->Items(); }
    int Count() const
    {
        const PaintBoxItems *items = Items();
        return items && items->count ? items->count() : 0;
    }
    int Columns() const
    {
        const PaintBoxItems *items = Items();
        // At least 1, because the row and column calculations divide by it.
        return items && items->columns > 0 ? items->columns : 1;
    }
    int Current() const
    {
        const PaintBoxItems *items = Items();
        const int current = items && items->current ? items->current() : -1;
        // An index outside the list is turned into -1, so callers have a single value to test for
        // no current item.
        return current >= 0 && current < Count() ? current : -1;
    }
    bool Selected(int index) const
    {
        const PaintBoxItems *items = Items();
        return items && items->selected && items->selected(index);
    }
    QString Name(int index) const
    {
        const PaintBoxItems *items = Items();
        return items && items->name ? items->name(index) : QString();
    }

    // Returns the item for an index, creating and registering it on first use; later calls give
    // the same object. Outside 0 to Count() - 1 the result is null, which the callers pass on. It
    // is const because Qt's const queries end here, hence the mutable tables.
    QAccessibleInterface *Item(int index) const
    {
        if (index < 0 || index >= Count())
            return nullptr;
        if (const auto id = ItemIds.constFind(index); id != ItemIds.constEnd())
            return QAccessible::accessibleInterface(*id);
        auto *item = new PaintBoxItemAccessible(const_cast<PaintBoxAccessible *>(this), index);
        ItemIds.insert(index, QAccessible::registerAccessibleInterface(item));
        // Name and selection are noted at creation, so that Refresh reports only what changes
        // after someone has seen the item.
        KnownNames.insert(index, Name(index));
        KnownSelected.insert(index, Selected(index));
        return item;
    }

    // What changed since the last call, as events.
    void Refresh()
    {
        // Only items already created are compared; nobody has asked for the others, so there is
        // nothing to correct.
        const int count = Count();
        const bool focused = Box()->hasFocus();
        for (auto it = ItemIds.constBegin(); it != ItemIds.constEnd(); ++it) {
            const int index = it.key();
            // An item past the end is kept and not deleted. If the list grows again, the same
            // object serves that index.
            if (index >= count)
                continue;
            QAccessibleInterface *item = QAccessible::accessibleInterface(it.value());
            const QString name = Name(index);
            if (KnownNames.value(index) != name) {
                // Stored before the event goes out, so a call that comes back in while the event
                // is handled does not report the change again.
                KnownNames.insert(index, name);
                QAccessibleEvent event(item, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
            }
            const bool selected = Selected(index);
            if (KnownSelected.value(index) != selected) {
                KnownSelected.insert(index, selected);
                QAccessible::State changed;
                // The state in this event is a mask of what changed, not the new value. The
                // receiver reads that from the item's state().
                changed.selected = true;
                QAccessibleStateChangeEvent event(item, changed);
                QAccessible::updateAccessibility(&event);
            }
        }
        const int current = Current();
        if (focused && current >= 0 && current != KnownCurrent)
            AnnounceCurrent();
        // Without focus the memory is cleared. If item 3 was current and the focus leaves and
        // returns, a Refresh in between sets -1, so 3 counts as new and is announced again.
        KnownCurrent = focused ? current : -1;
    }

    void AnnounceCurrent()
    {
        // Remembering the index first keeps the next Refresh from announcing the same item twice.
        // With no current item, Item(-1) is null and no event is sent.
        const int current = Current();
        KnownCurrent = current;
        if (QAccessibleInterface *item = Item(current)) {
            KnownNames.insert(current, Name(current));
            QAccessibleEvent event(item, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    }

    // The box
    QAccessible::Role role() const override
    {
        const PaintBoxItems *items = Items();
        return items ? items->role : QAccessibleWidget::role();
    }
    int childCount() const override { return Count(); }
    QAccessibleInterface *child(int index) const override { return Item(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Searches the items made so far, which is enough, since any item a caller can hold came
        // from Item(). The key found is the child index.
        for (auto it = ItemIds.constBegin(); it != ItemIds.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const PaintBoxItems *items = Items();
        if (!items || !items->rect)
            return nullptr;
        // The point arrives in screen coordinates while the item rectangles are relative to the
        // box. Where rectangles overlap, the lowest index wins.
        const QPoint local = Box()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < Count(); ++i) {
            if (items->rect(i).contains(local))
                return Item(i);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // Without a current item this is Item(-1), that is null, even when the box has the focus.
        return Box()->hasFocus() ? Item(Current()) : nullptr;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        const PaintBoxItems *items = Items();
        // The table interface is offered only when the items are declared as a table; a box with
        // another role stays a plain parent with children.
        if (type == QAccessible::TableInterface && items && items->role == QAccessible::Table)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Table
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // The column needs its own check: in a table of 7 columns, row 0 column 7 would otherwise
        // give index 7, which is row 1 column 0. A row that is too large is caught by Item().
        if (row < 0 || column < 0 || column >= Columns())
            return nullptr;
        return Item(row * Columns() + column);
    }
    int selectedCellCount() const override { return selectedCells().size(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (int i = 0; i < Count(); ++i) {
            if (Selected(i))
                cells.append(Item(i));
        }
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Columns(); }
    // Rounds up so that a partly filled last row counts. With 31 items in 7 columns this is 37 / 7
    // = 5; with no items it is 6 / 7 = 0.
    int rowCount() const override { return (Count() + Columns() - 1) / Columns(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    // What the items said when last told, for the items made so far.
    mutable QHash<int, QAccessible::Id> ItemIds;
    // Together with KnownSelected and KnownCurrent this is the state last reported. It has an
    // entry for each created item, under the same index as in ItemIds.
    mutable QHash<int, QString> KnownNames;
    mutable QHash<int, bool> KnownSelected;
    int KnownCurrent = -1;
};

bool PaintBoxItemAccessible::isValid() const
{
    return Box && Box->isValid() && Index < Box->Count();
}

QWindow *PaintBoxItemAccessible::window() const
{
    return Box->window();
}

QAccessibleInterface *PaintBoxItemAccessible::parent() const
{
    return Box;
}

QString PaintBoxItemAccessible::text(QAccessible::Text t) const
{
    const PaintBoxItems *items = Box->Items();
    if (!items)
        return {};
    switch (t) {
    case QAccessible::Name:
        return Box->Name(Index);
    case QAccessible::Description:
        return items->description ? items->description(Index) : QString();
    default:
        return {};
    }
}

QRect PaintBoxItemAccessible::rect() const
{
    const PaintBoxItems *items = Box->Items();
    if (!items || !items->rect)
        return {};
    const QRect local = items->rect(Index);
    // Only the corner is mapped to the screen; the size is the same in both systems.
    return QRect(Box->Box()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role PaintBoxItemAccessible::role() const
{
    const PaintBoxItems *items = Box->Items();
    return items ? items->itemRole : QAccessible::Cell;
}

QAccessible::State PaintBoxItemAccessible::state() const
{
    QAccessible::State state;
    const PaintBoxItems *items = Box->Items();
    const PaintBox *box = Box->Box();
    state.invisible = !box->isVisible();
    // A disabled item returns early, so it is neither focusable nor selectable and never reported
    // as current or selected. Whether it is invisible has been set before and is kept.
    if (items && items->enabled && !items->enabled(Index)) {
        state.disabled = true;
        return state;
    }
    state.focusable = box->focusPolicy() != Qt::NoFocus;
    state.selectable = true;
    // The current item counts as focused only while the box itself has the keyboard focus.
    state.focused = box->hasFocus() && Box->Current() == Index;
    state.active = state.focused;
    state.selected = Box->Selected(Index);
    return state;
}

void *PaintBoxItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The casts name the exact base class. With several bases each has its own address, and the
    // caller turns the void pointer back without any adjustment.
    if (type == QAccessible::TableCellInterface && role() == QAccessible::Cell)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

bool PaintBoxItemAccessible::isSelected() const
{
    return Box->Selected(Index);
}

int PaintBoxItemAccessible::columnIndex() const
{
    // Reverses the index calculation of cellAt: in 7 columns, index 17 is column 3 of row 2, and 2
    // * 7 + 3 is 17 again.
    return Index % Box->Columns();
}

int PaintBoxItemAccessible::rowIndex() const
{
    return Index / Box->Columns();
}

QAccessibleInterface *PaintBoxItemAccessible::table() const
{
    return Box;
}

// Offers an action only when its callback is set, and none for a disabled item. doAction depends
// on this list.
QStringList PaintBoxItemAccessible::actionNames() const
{
    const PaintBoxItems *items = Box->Items();
    QStringList names;
    if (!items || (items->enabled && !items->enabled(Index)))
        return names;
    if (items->press)
        names << pressAction();
    if (items->focus)
        names << setFocusAction();
    if (items->showMenu)
        names << showMenuAction();
    return names;
}

void PaintBoxItemAccessible::doAction(const QString &actionName)
{
    const PaintBoxItems *items = Box->Items();
    // This one test covers missing items, a disabled item and an absent callback, which is why the
    // calls below need no check of their own.
    if (!actionNames().contains(actionName))
        return;
    if (actionName == pressAction())
        items->press(Index);
    else if (actionName == setFocusAction())
        items->focus(Index);
    else if (actionName == showMenuAction())
        items->showMenu(Index);
}

QAccessibleInterface *PaintBoxFactory(const QString &className, QObject *object)
{
    // Qt asks with the class name and then with those of the base classes, so classes derived from
    // PaintBox are served as well. Null leaves the object to other factories.
    if (className == QLatin1String("PaintBox") && object && object->isWidgetType())
        return new PaintBoxAccessible(static_cast<PaintBox *>(object));
    return nullptr;
}

PaintBoxAccessible *AccessibleOf(PaintBox *box)
{
    // With accessibility inactive nothing is created, so the notifications cost almost nothing.
    if (!box || !QAccessible::isActive())
        return nullptr;
    // The interface may have been made by another factory, in which case the cast gives null.
    return dynamic_cast<PaintBoxAccessible *>(QAccessible::queryAccessibleInterface(box));
}

} // namespace

void InstallPaintBoxAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(PaintBoxFactory);
}

void PaintBoxItemsChanged(PaintBox *box)
{
    if (PaintBoxAccessible *accessible = AccessibleOf(box))
        accessible->Refresh();
}

void PaintBoxFocusIn(PaintBox *box)
{
    // Avoids queueing a call when there is nobody to hear it.
    if (!AccessibleOf(box))
        return;
    // The framework announces the box itself once the focus has moved; the
    // item comes after it, so that it is what a screen reader says last.
    QPointer<PaintBox> guarded(box);
    QMetaObject::invokeMethod(
        box,
        [guarded] {
            // Checked again because the call runs later: the box may be gone, which the guarded
            // pointer shows as null, or the focus may already be elsewhere.
            if (PaintBoxAccessible *accessible = AccessibleOf(guarded.data());
                accessible && guarded->hasFocus())
                accessible->AnnounceCurrent();
        },
        Qt::QueuedConnection);
}
