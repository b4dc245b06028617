#pragma once
// The painted boxes as assistive technology sees them: the month grid as a
// table of days and the week's day buttons as a list, each item with its
// name, place and state, read from the window when asked. Screen readers
// take the items' names and follow the focused item as it moves.
#include <functional>

#include <QAccessible>
#include <QRect>
#include <QString>

class PaintBox;

struct PaintBoxItems {
    QAccessible::Role role = QAccessible::Table;    // of the box: Table or List
    QAccessible::Role itemRole = QAccessible::Cell; // Cell or ListItem
    int columns = 1;                                // a table's columns; a list has one
    std::function<int()> count;
    std::function<QString(int)> name;
    std::function<QString(int)> description; // may be empty
    std::function<QRect(int)> rect;          // in the box's pixels
    std::function<bool(int)> enabled;        // false: a cell without a day
    std::function<int()> current;            // the item the keyboard is on; -1 for none
    std::function<bool(int)> selected;
    // The item's press action (what a click does) and its focus action (the
    // keyboard moves onto it).
    std::function<void(int)> press;
    std::function<void(int)> focus;
    std::function<void(int)> showMenu;
};

// Makes every PaintBox known to the accessibility framework; the first box
// made does it, once per process.
void InstallPaintBoxAccessibility();

// Tells assistive technology what changed in the box's items since the last
// call: names, selection and, while the box has the focus, the focused item
// (a screen reader speaks it). Nothing happens while no assistive technology
// listens.
void PaintBoxItemsChanged(PaintBox *box);
// The box took the focus: its focused item is announced after the box.
void PaintBoxFocusIn(PaintBox *box);
