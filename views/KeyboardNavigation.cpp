// The main window without a mouse and with a screen reader: which controls
// take the focus and in which order, the keys of the painted month grid and
// day buttons, and the names assistive technology reads for them.
#include "views/KeyboardNavigation.h"

#include <algorithm>

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/Unit1.h"
#include "calendar/ProgramClock.h"
#include "model/AccessibleNames.h"
#include "model/StatusBar.h"
#include "views/AccessibleItems.h"
#include "views/PaintBox.h"

namespace {

// The names of the navigation buttons, which show only pictures.
struct ButtonName {
    QToolButton *TKalvoranFormUi::*button;
    const char16_t *name;
};
const ButtonName kButtonNames[] = {
    {&TKalvoranFormUi::HelpButton, u"ヘルプ"},   {&TKalvoranFormUi::BefYearBtn, u"前の年"},
    {&TKalvoranFormUi::BefMonBtn, u"前の月"},    {&TKalvoranFormUi::TodayBtn, u"今日"},
    {&TKalvoranFormUi::NxtMonBtn, u"次の月"},    {&TKalvoranFormUi::NxtYearBtn, u"次の年"},
    {&TKalvoranFormUi::BefWekBtn, u"前の週"},    {&TKalvoranFormUi::TodayBtn2, u"今日"},
    {&TKalvoranFormUi::NxtWekBtn, u"次の週"},
};

bool IsMenuKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    return (key == Qt::Key_Menu && held == Qt::NoModifier)
           || (key == Qt::Key_F10 && held == Qt::ShiftModifier);
}

bool IsEnterKey(int key, Qt::KeyboardModifiers modifiers)
{
    return (key == Qt::Key_Return || key == Qt::Key_Enter)
           && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The keys, focus changes and keyboard menus of the two painted boxes.
class PaintBoxKeys : public QObject {
public:
    explicit PaintBoxKeys(TKalvoranForm *form) : QObject(form), Form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<PaintBox *>(watched);
        if (!box)
            return false;
        const auto keyDown = [this, box](int key, Qt::KeyboardModifiers modifiers) {
            return box == Form->CalPaintBox ? Form->CalPaintBoxKeyDown(key, modifiers)
                                            : Form->WekBtnPaintBoxKeyDown(key, modifiers);
        };
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // The box's own keys go to it, before any command's shortcut:
            // the user's shortcuts keep working everywhere else.
            auto *key = static_cast<QKeyEvent *>(event);
            if (Form->PaintBoxUsesKey(box, key->key(), key->modifiers())) {
                key->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            return keyDown(key->key(), key->modifiers());
        }
        case QEvent::ContextMenu:
            // The menu key as the platform reports it: at the focused item,
            // not at the box's corner.
            if (static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard)
                return keyDown(Qt::Key_Menu, Qt::NoModifier);
            return false;
        case QEvent::FocusIn: {
            // Coming back from a menu or another window, the keyboard stays
            // on the day it was on; otherwise it starts on the selected day.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (box == Form->WekBtnPaintBox && reason != Qt::PopupFocusReason
                && reason != Qt::ActiveWindowFocusReason)
                Form->WekFocusRow = Form->Model.SelectedWeekIndex();
            box->update();
            PaintBoxFocusIn(box);
            return false;
        }
        case QEvent::FocusOut:
            box->update();
            return false;
        default:
            return false;
        }
    }

private:
    TKalvoranForm *Form;
};

} // namespace

QColor FocusFrameColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

void DrawFocusFrame(QPainter &canvas, const QRect &rect)
{
    if (rect.width() < 6 || rect.height() < 6)
        return;
    const QColor outer = FocusFrameColor();
    const QColor inner = QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
    const QRegion ring = QRegion(rect).subtracted(QRegion(rect.adjusted(2, 2, -2, -2)));
    for (const QRect &part : ring)
        canvas.fillRect(part, outer);
    const QRegion line
        = QRegion(rect.adjusted(2, 2, -2, -2)).subtracted(QRegion(rect.adjusted(3, 3, -3, -3)));
    for (const QRect &part : line)
        canvas.fillRect(part, inner);
}

void TKalvoranForm::ConnectKeyboard()
{
    // The grid takes the focus from a click too, so that the help key there
    // opens the calendar's topic. The buttons and tabs take it from Tab
    // only: a click on them leaves the focus where the typing is.
    CalPaintBox->setFocusPolicy(Qt::StrongFocus);
    WekBtnPaintBox->setFocusPolicy(Qt::TabFocus);
    for (const ButtonName &entry : kButtonNames) {
        QToolButton *button = this->*entry.button;
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(QString::fromUtf16(entry.name));
    }
    MemRzTabControl->setFocusPolicy(Qt::TabFocus);
    for (QPlainTextEdit *editor : WeekEditors) {
        // A note is lines of text: Tab goes on to the next day's editor.
        editor->setTabChangesFocus(true);
    }

    auto *keys = new PaintBoxKeys(this);
    for (PaintBox *box : {CalPaintBox, WekBtnPaintBox})
        box->installEventFilter(keys);

    // calendar → navigation → day buttons and editors → week navigation →
    // kind tabs → page tabs.
    QList<QWidget *> chain = {CalPaintBox, HelpButton, BefYearBtn, BefMonBtn,
                              TodayBtn,    NxtMonBtn,  NxtYearBtn, WekBtnPaintBox};
    for (QPlainTextEdit *editor : WeekEditors)
        chain.append(editor);
    chain << BefWekBtn << TodayBtn2 << NxtWekBtn << MemRzTabControl << PageTabBar();
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    // The heading is read as a heading, by its name; it has no items.
    auto heading = std::make_shared<PaintBoxItems>();
    heading->role = QAccessible::Heading;
    HeaderPaintBox->SetItems(heading);

    auto grid = std::make_shared<PaintBoxItems>();
    grid->role = QAccessible::Table;
    grid->itemRole = QAccessible::Cell;
    grid->columns = 7;
    grid->count = [] { return kMonthCellCount; };
    grid->name = [this](int n) { return MonthCellName(n); };
    grid->description = [this](int n) {
        const calinf_rec &cell = Model.MonthCells[n];
        const auto serial = EncodeDate(cell.year, cell.month, cell.day);
        const auto today = EncodeDate(Model.TodayYear, Model.TodayMonth, Model.TodayDay);
        return cell.day != 0 && serial && today ? TodayDistanceText(*serial, *today).trimmed()
                                                : QString();
    };
    grid->rect = [this](int n) { return CalGeometry().CellRect(n); };
    grid->enabled = [this](int n) { return Model.MonthCells[n].day != 0; };
    grid->current = [this] { return SelectedCellIndex(); };
    grid->selected = [this](int n) { return n == SelectedCellIndex(); };
    grid->press = [this](int n) { SelectMonthCell(n); };
    grid->focus = [this](int n) {
        CalPaintBox->setFocus(Qt::OtherFocusReason);
        SelectMonthCell(n);
    };
    grid->showMenu = [this](int n) {
        SelectMonthCell(n);
        CalPopupMenuAt(CalPaintBox, CalGeometry().CellRect(SelectedCellIndex()));
    };
    CalPaintBox->SetItems(grid);

    auto week = std::make_shared<PaintBoxItems>();
    week->role = QAccessible::List;
    week->itemRole = QAccessible::ListItem;
    week->count = [] { return kWeekCellCount; };
    week->name = [this](int i) { return WeekButtonName(Model.WeekCells[i]); };
    week->rect = [this](int i) { return WeekButtonRect(i); };
    week->current = [this] { return WekBtnPaintBox->hasFocus() ? WekFocusRow : -1; };
    week->selected = [this](int i) { return Model.WeekCells[i].day == Model.SelDay; };
    week->press = [this](int i) { WekBtnPaintBoxMouseDown(Qt::LeftButton, 0, WeekButtonRect(i).top()); };
    week->focus = [this](int i) {
        WekBtnPaintBox->setFocus(Qt::OtherFocusReason);
        WekFocusRow = i;
        WekBtnPaintBox->update();
        PaintBoxItemsChanged(WekBtnPaintBox);
    };
    week->showMenu = [this](int i) {
        WekFocusRow = i;
        WekBtnPaintBoxKeyDown(Qt::Key_Menu, Qt::NoModifier);
    };
    WekBtnPaintBox->SetItems(week);

    // The names follow the kind, its caption and the typing.
    connect(MemRzTabControl, &QTabBar::currentChanged, this, [this] { UpdateAccessibleNames(); });
    for (QLineEdit *edit : TabStrEdits)
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateAccessibleNames(); });
    for (QPlainTextEdit *editor : WeekEditors) {
        connect(editor, &QPlainTextEdit::textChanged, this,
                [this] { PaintBoxItemsChanged(CalPaintBox); });
    }
}

bool TKalvoranForm::PaintBoxUsesKey(const PaintBox *box, int key,
                                    Qt::KeyboardModifiers modifiers) const
{
    if (IsMenuKey(key, modifiers) || IsEnterKey(key, modifiers))
        return true;
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (box == CalPaintBox)
        return CalendarKeyStep(key, modifiers).has_value();
    if (box == WekBtnPaintBox && held == Qt::NoModifier)
        return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home
               || key == Qt::Key_End || key == Qt::Key_Space;
    return false;
}

bool TKalvoranForm::CalPaintBoxKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (IsMenuKey(key, modifiers)) {
        CalPopupMenuAt(CalPaintBox, CalGeometry().CellRect(SelectedCellIndex()));
        return true;
    }
    if (IsEnterKey(key, modifiers)) {
        FocusWeekEditor();
        return true;
    }
    const std::optional<int> step = CalendarKeyStep(key, modifiers);
    if (!step)
        return false;
    if (const std::optional<DateSerial> target
        = MoveTarget(*step, SelectedDate(), CurrentDateTime()))
        SelectDate(*target);
    // As a click on a day does, the zoomed editor follows the day.
    if (WeekZoomed && ZoomedRow != Model.SelectedWeekIndex())
        ShowZoomedEditor(Model.SelectedWeekIndex());
    return true;
}

bool TKalvoranForm::WekBtnPaintBoxKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    WekFocusRow = std::clamp(WekFocusRow, 0, kWeekCellCount - 1);
    const QRect row = WeekButtonRect(WekFocusRow);
    if (IsMenuKey(key, modifiers)) {
        // As a right click: another day is selected before the menu opens.
        WekBtnPaintBoxMouseDown(Qt::RightButton, row.left(), row.top());
        CalPopupMenuAt(WekBtnPaintBox, WeekButtonRect(WekFocusRow));
        return true;
    }
    const bool selectedRow = Model.WeekCells[WekFocusRow].day == Model.SelDay;
    if (IsEnterKey(key, modifiers) && selectedRow) {
        FocusWeekEditor();
        return true;
    }
    if (IsEnterKey(key, modifiers) || (key == Qt::Key_Space && modifiers == Qt::NoModifier)) {
        // As a left click: another day is selected, the selected one's
        // editor zooms to the whole panel or back.
        const int focusRow = WekFocusRow;
        WekBtnPaintBoxMouseDown(Qt::LeftButton, row.left(), row.top());
        WekFocusRow = focusRow;
        // Zooming gives the editor the focus; the keys stay here.
        WekBtnPaintBox->setFocus(Qt::OtherFocusReason);
        WekBtnPaintBox->update();
        return true;
    }
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    int next = WekFocusRow;
    switch (key) {
    case Qt::Key_Up: next = WekFocusRow - 1; break;
    case Qt::Key_Down: next = WekFocusRow + 1; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = kWeekCellCount - 1; break;
    default: return false;
    }
    WekFocusRow = std::clamp(next, 0, kWeekCellCount - 1);
    WekBtnPaintBox->update();
    PaintBoxItemsChanged(WekBtnPaintBox);
    return true;
}

void TKalvoranForm::CalPopupMenuAt(QWidget *box, const QRect &item)
{
    CalPopupMenu->popup(box->mapToGlobal(QPoint(item.left() + item.width() / 2, item.bottom())));
}

void TKalvoranForm::FocusWeekEditor()
{
    if (RzPageControl1->currentWidget() != WeekSheet)
        ChgTabActionExecute(0);
    const int row = Model.SelectedWeekIndex();
    if (WeekZoomed && ZoomedRow != row)
        ShowZoomedEditor(row);
    if (WeekEditors[row]->isVisibleTo(this))
        WeekEditors[row]->setFocus(Qt::OtherFocusReason);
}

bool TKalvoranForm::DateNavigationHasFocus() const
{
    const QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return false;
    if (focused == CalPaintBox || focused == WekBtnPaintBox)
        return true;
    for (const ButtonName &entry : kButtonNames) {
        if (focused == this->*entry.button)
            return true;
    }
    return false;
}

int TKalvoranForm::SelectedCellIndex() const
{
    for (int n = 0; n < kMonthCellCount; ++n) {
        if (Model.MonthCells[n].day != 0 && Model.MonthCells[n].day == Model.SelDay)
            return n;
    }
    return -1;
}

void TKalvoranForm::SelectMonthCell(int n)
{
    if (n < 0 || n >= kMonthCellCount)
        return;
    const calinf_rec &cell = Model.MonthCells[n];
    if (cell.day == 0 || cell.day == Model.SelDay)
        return;
    if (WeekZoomed)
        ShowZoomedEditor(n % 7);
    if (const std::optional<DateSerial> serial = EncodeDate(cell.year, cell.month, cell.day))
        SelectDate(*serial);
}

QString TKalvoranForm::MonthCellName(int n) const
{
    if (n < 0 || n >= kMonthCellCount)
        return QString();
    const calinf_rec &cell = Model.MonthCells[n];
    // The selected week's notes follow the typing at once.
    const calinf_rec &notes = n / 7 == Model.WeekRow ? Model.WeekCells[n % 7] : cell;
    return DayCellName(cell, notes, Memo.KindTabTitles);
}

QRect TKalvoranForm::WeekButtonRect(int row) const
{
    const int height = WekLayout.WeekRowHeight;
    return QRect(0, row * height, WekBtnPaintBox->width(), height);
}

void TKalvoranForm::CalendarViewsChanged()
{
    HeaderPaintBox->update();
    CalPaintBox->update();
    WekBtnPaintBox->update();
    UpdateAccessibleNames();
}

void TKalvoranForm::UpdateAccessibleNames()
{
    const auto rename = [](QWidget *widget, const QString &name) {
        // Setting a name tells assistive technology, even the same name.
        if (widget->accessibleName() != name)
            widget->setAccessibleName(name);
    };
    const QString heading = MonthHeadingName(Model.SelYear, Model.SelMonth);
    rename(HeaderPaintBox, heading);
    rename(CalPaintBox, heading);
    rename(WekBtnPaintBox, QStringLiteral("週の日付"));
    for (int i = 0; i < kWeekCellCount; ++i)
        rename(WeekEditors[i], WeekEditorName(Model.WeekCells[i], Memo.KindTabTitles,
                                              Model.CurrentKind));
    for (int kind = 0; kind < kEntryKindCount; ++kind) {
        // Without the blanks that widen the tab.
        const QString name = Memo.KindTabTitles[kind].trimmed();
        if (MemRzTabControl->accessibleTabName(kind) != name)
            MemRzTabControl->setAccessibleTabName(kind, name);
    }
    PaintBoxItemsChanged(CalPaintBox);
    PaintBoxItemsChanged(WekBtnPaintBox);
}
