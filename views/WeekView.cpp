// The week page of the main window: the day buttons, the seven editors with
// their zoom, the entry-kind tabs, page switching and the input method.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>

#include "app/Unit1.h"
#include "data/EntryKey.h"
#include "options/ActionList1.h"
#include "views/FindResultList.h"
#include "views/InputMethod.h"
#include "views/KeyboardNavigation.h"
#include "views/Contrast.h"
#include "views/MoonImage.h"
#include "views/NoteEditor.h"
#include "views/PaintBox.h"
#include "views/Painting.h"

namespace {

const QString kWeekdayNames[7] = {QStringLiteral("日"), QStringLiteral("月"),
                                  QStringLiteral("火"), QStringLiteral("水"),
                                  QStringLiteral("木"), QStringLiteral("金"),
                                  QStringLiteral("土")};
const QString kHolidaySample = QStringLiteral("勤労感謝の日");

// A one-pixel raised edge, light on the top and left, dark on the bottom and right.
void DrawRaisedEdge(QPainter &canvas, const PixelRect &r, const QColor &face)
{
    canvas.setPen(face.lighter(170));
    canvas.drawLine(r.left, r.top, r.right - 1, r.top);
    canvas.drawLine(r.left, r.top, r.left, r.bottom - 1);
    canvas.setPen(face.darker(200));
    canvas.drawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    canvas.drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
}

} // namespace

void TKalvoranForm::ConnectWeekView()
{
    connect(WekBtnPaintBox, &PaintBox::Paint, this, &TKalvoranForm::WekBtnPaintBoxPaint);
    connect(WekBtnPaintBox, &PaintBox::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y, bool) {
                WekBtnPaintBoxMouseDown(button, x, y);
            });
    connect(RzPageControl1, &QTabWidget::currentChanged, this, [this] {
        RzPageControl1Changing();
        RzPageControl1Change();
    });

    for (const char *name : {"ChgMemo1Action", "ChgMemo2Action", "ChgMemo3Action",
                             "ChgMemo4Action"}) {
        TAction *action = ActionList1->Find(QLatin1String(name));
        connect(action, &QAction::triggered, this,
                [this, action] { ChgMemoActionExecute(action->Tag); });
    }
    for (const char *name : {"ChgWeekAction", "ChgMemoAction", "ChgMemoYAction",
                             "ChgMemoZAction", "ChgFindAction"}) {
        TAction *action = ActionList1->Find(QLatin1String(name));
        connect(action, &QAction::triggered, this,
                [this, action] { ChgTabActionExecute(action->Tag); });
    }

    // Entering an editor may open the input method; the week editors come
    // from the create handler, which has run by now.
    for (QPlainTextEdit *editor : WeekEditors) {
        editor->setAttribute(Qt::WA_InputMethodEnabled, true);
        editor->installEventFilter(this);
    }
    for (QPlainTextEdit *editor : MemoEditors)
        editor->installEventFilter(this);

    for (int page = 0; page < kMemoPageCount; ++page) {
        connect(OptMemTitEdits[page], &QLineEdit::textChanged, this,
                [this, page] { OptMemTitEditChange(page); });
        connect(RefMemoBtns[page], &QPushButton::clicked, this,
                [this, page] { RefMemo1BtnClick(page); });
    }
    for (int kind = 0; kind < kEntryKindCount; ++kind) {
        connect(TabStrEdits[kind], &QLineEdit::textChanged, this,
                [this, kind] { TabStrEditChange(kind); });
    }

    connect(ActionList1->Find(QStringLiteral("StartFindAction")), &QAction::triggered, this,
            &TKalvoranForm::StartFindActionExecute);
    connect(ActionList1->Find(QStringLiteral("FindCopySelAction")), &QAction::triggered, this,
            &TKalvoranForm::FindCopySelActionExecute);
    connect(ActionList1->Find(QStringLiteral("FindCopyAllAction")), &QAction::triggered, this,
            &TKalvoranForm::FindCopyAllActionExecute);
    connect(FindListBox, &QListView::doubleClicked, this, &TKalvoranForm::FindListBoxDblClick);
    connect(FindStrComboBox, &QComboBox::editTextChanged, this, &TKalvoranForm::FindActionUpdate);
    connect(FindListBox, &FindResultList::itemSelectionChanged, this,
            &TKalvoranForm::FindActionUpdate);
    FindStrComboBox->installEventFilter(this);
    FindStrComboBox->lineEdit()->installEventFilter(this);
    FindListBox->installEventFilter(this);
    FindActionUpdate();
}

void TKalvoranForm::DisconnectWeekView()
{
    RzPageControl1->disconnect(this);
    FindListBox->disconnect(this);
    FindStrComboBox->disconnect(this);
    for (int page = 0; page < kMemoPageCount; ++page)
        OptMemTitEdits[page]->disconnect(this);
    for (QLineEdit *edit : TabStrEdits)
        edit->disconnect(this);
}

bool TKalvoranForm::WeekViewEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The editors' left edge is known only once the splitter has laid them
    // out, at first show as well as when the user drags it.
    if (watched == WekMemPanel && (type == QEvent::Move || type == QEvent::Resize)) {
        WekSplitterMoved();
        return false;
    }
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        auto *editor = qobject_cast<QPlainTextEdit *>(watched);
        if (!editor)
            return false;
        const bool memo = std::find(MemoEditors.begin(), MemoEditors.end(), editor)
                          != MemoEditors.end();
        const bool week = std::find(WeekEditors.begin(), WeekEditors.end(), editor)
                          != WeekEditors.end();
        if (type == QEvent::FocusIn && (memo || week))
            WekMemoEnter(editor);
        else if (type == QEvent::FocusOut && memo)
            WekMemoExit(editor);
        return false;
    }
    if (type != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The combo box holds the focus and hands keys to its line edit itself,
    // past any filter there; the line edit is watched for when it has the
    // focus of its own.
    if (watched == FindStrComboBox || watched == FindStrComboBox->lineEdit()) {
        StartFindActionExecute();
        return true;
    }
    if (watched == FindListBox) {
        FindListBoxDblClick();
        return true;
    }
    return false;
}

void TKalvoranForm::WekMemPanelResize()
{
    const auto widthIn = [this](int slot) {
        return [this, slot](const QString &text, int fontHeight) {
            if (fontHeight <= 0)
                return 0;
            return QFontMetrics(FontWithHeight(SlotFont(FontSlots[slot], font()), fontHeight))
                .horizontalAdvance(text);
        };
    };
    WekLayout = ComputeWeekLayout(WekPanel->height(), widthIn(FontSlot::MarkFont),
                                  widthIn(FontSlot::DateFont));
    for (int i = 0; i < 7; ++i) {
        if (!WeekEditors[i])
            continue;
        if (WeekZoomed) {
            if (i == ZoomedRow)
                WeekEditors[i]->setGeometry(WekMemPanel->rect());
            continue;
        }
        const PixelRect rect = WeekEditorRect(WekLayout, i, WekMemPanel->width());
        WeekEditors[i]->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    }
    WekBtnPaintBox->update();
}

void TKalvoranForm::WekBtnPaintBoxPaint(QPainter &canvas)
{
    const WeekLayout &layout = WekLayout;
    if (layout.WeekRowHeight <= 0)
        return;
    const auto color = [this](int slot) { return SlotColor(ColorSlots[slot]); };
    const QFont dateFont = SlotFont(FontSlots[FontSlot::DateFont], font());
    const int paintWidth = WekBtnPaintBox->width();

    // Font heights are text cell heights; the selected row's date is bold.
    const QFont holidayFont = FontWithHeight(dateFont, layout.WeekMarkFontHeight);
    const QFont markFont = FontWithHeight(SlotFont(FontSlots[FontSlot::MarkFont], font()),
                                          layout.WeekMarkFontHeight);
    QFont dayFonts[2] = {FontWithHeight(dateFont, layout.WeekDateFontHeight), {}};
    QFont nameFonts[2] = {FontWithHeight(dateFont, layout.WeekDateFontHeight * 4 / 5), {}};
    dayFonts[1] = dayFonts[0];
    dayFonts[1].setBold(true);
    nameFonts[1] = nameFonts[0];
    nameFonts[1].setBold(true);
    const int holidaySampleWidth = QFontMetrics(holidayFont).horizontalAdvance(kHolidaySample);
    const QString markTexts[4] = {Mark1Edit->text(), Mark2Edit->text(), Mark3Edit->text(),
                                  Mark4Edit->text().left(2)};

    canvas.fillRect(WekBtnPaintBox->rect(), color(ColorSlot::BackGr));
    for (int i = 0; i < kWeekCellCount; ++i) {
        const calinf_rec &cell = Model.WeekCells[i];
        if (cell.day == 0)
            continue;
        const bool selected = Model.WeekdayOfColumn(i) == Model.SelWday;
        const bool today = cell.year == Model.TodayYear && cell.month == Model.TodayMonth
                           && cell.day == Model.TodayDay;
        const QColor face = color(today                      ? ColorSlot::TodayBtn
                                  : cell.day == Model.SelDay ? ColorSlot::SelectBtn
                                                             : ColorSlot::NormalBtn);
        const int weekday = std::clamp(cell.wday, 1, 7);
        const QString weekdayName = kWeekdayNames[weekday - 1];
        const QFont &dayFont = dayFonts[selected ? 1 : 0];
        const QFont &nameFont = nameFonts[selected ? 1 : 0];
        const int nameWidth = QFontMetrics(nameFont).horizontalAdvance(weekdayName);
        const WeekButtonGeometry g
            = WeekButtonAt(layout, i, selected, paintWidth, nameWidth, holidaySampleWidth);

        const QRect rowRect(g.row.left, g.row.top, g.row.width(), g.row.height());
        if (selected) {
            canvas.fillRect(rowRect, face);
            DrawRaisedEdge(canvas, g.row, face);
        } else {
            canvas.fillRect(rowRect, color(ColorSlot::BackGr));
            canvas.fillRect(QRect(g.button.left, g.button.top, g.button.width(),
                                  g.button.height()),
                            face);
        }

        canvas.setPen(ReadableOn(color(DayNumberColorSlot(cell.holiday, weekday)), face));
        canvas.setFont(nameFont);
        DrawTextTop(canvas, g.dateRight - nameWidth, g.weekdayTop, weekdayName);
        canvas.setFont(dayFont);
        const QString number = QString::number(cell.day);
        DrawTextTop(canvas, g.dayNumberRight - canvas.fontMetrics().horizontalAdvance(number),
                    g.dateTop, number);

        canvas.setFont(markFont);
        for (int kind = 0; kind < 3; ++kind) {
            if (cell.text[kind].isEmpty())
                continue;
            canvas.setPen(ReadableOn(color(MarkColorSlot(kind)), face));
            DrawTextTop(canvas, g.markLeft(kind), g.markTop, markTexts[kind]);
        }
        if (cell.other_calendar >= 0 && size_t(cell.other_calendar) < Others.list.size()) {
            canvas.setPen(OtherCalendarColor(Others.list[size_t(cell.other_calendar)]));
            DrawTextTop(canvas, g.markLeft(3), g.markTop, markTexts[3]);
        }

        if (g.moonShown) {
            DrawMoonImage(canvas, g.moonLeft, g.moonTop, g.moonSize, cell.moon_phase,
                          color(ColorSlot::Moon), color(ColorSlot::Shadow), face);
        }

        if (cell.holiday && g.holidayPlace != WeekButtonGeometry::HolidayPlace::None) {
            canvas.setFont(holidayFont);
            canvas.setPen(ReadableOn(color(ColorSlot::HoliDay), face));
            DrawTextTop(canvas, g.holidayLeft, g.holidayTop,
                        QString::fromUtf16(cell.holiday_name));
        }
    }
    if (WekBtnPaintBox->hasFocus())
        DrawFocusFrame(canvas, WeekButtonRect(std::clamp(WekFocusRow, 0, kWeekCellCount - 1)));
}

void TKalvoranForm::WekBtnPaintBoxMouseDown(Qt::MouseButton button, int x, int y)
{
    const int row = WeekRowAt(WekLayout, WekBtnPaintBox->width(), x, y);
    if (row < 0)
        return;
    const calinf_rec &cell = Model.WeekCells[row];
    if (cell.day == 0)
        return;
    // Zooming hides editors and selecting reloads them.
    CommitComposition();
    if (cell.day == Model.SelDay) {
        if (button != Qt::LeftButton)
            return;
        WeekZoomed = !WeekZoomed;
        ZoomedRow = WeekZoomed ? row : -1;
        for (int i = 0; i < 7; ++i) {
            QPlainTextEdit *editor = WeekEditors[i];
            if (WeekZoomed) {
                editor->setVisible(i == row);
            } else {
                const PixelRect rect = WeekEditorRect(WekLayout, i, WekMemPanel->width());
                editor->setGeometry(rect.left, rect.top, rect.width(), rect.height());
                editor->show();
            }
        }
        if (WeekZoomed)
            WeekEditors[row]->setGeometry(WekMemPanel->rect());
        WeekEditors[row]->setFocus();
        return;
    }
    if (WeekZoomed)
        ShowZoomedEditor(row);
    if (const auto serial = EncodeDate(cell.year, cell.month, cell.day))
        SelectDate(*serial);
}

void TKalvoranForm::ShowZoomedEditor(int row)
{
    ZoomedRow = row;
    QPlainTextEdit *zoomed = WeekEditors[row];
    zoomed->setGeometry(WekMemPanel->rect());
    zoomed->show();
    // Typing goes on in the zoomed editor: the focus of an editor that hides
    // would otherwise fall on whatever control comes next.
    QWidget *focused = QApplication::focusWidget();
    if (focused != zoomed
        && std::find(WeekEditors.begin(), WeekEditors.end(), focused) != WeekEditors.end())
        zoomed->setFocus();
    for (int i = 0; i < 7; ++i) {
        if (i != row)
            WeekEditors[i]->hide();
    }
}

void TKalvoranForm::WekMemoChange(int row)
{
    NoteEditor *editor = WeekNoteEditor(row);
    // Text put in by the program is no edit. Text arriving without the focus
    // is: a drag and drop gives the editor no focus, and dropped notes must
    // not be lost.
    if (LoadingEditors || editor->isReadOnly())
        return;
    const int kind = Model.CurrentKind;
    calinf_rec &cell = Model.WeekCells[row];
    const bool empty = editor->document()->isEmpty();
    const bool markChanged = cell.text[kind].isEmpty() != empty;
    // A long note would cost a copy of all of it at every key: it is taken
    // in at the next write-back. Its mark needs no more than this.
    HeldEditorTexts[row] = !empty && !cell.text[kind].isEmpty()
                           && editor->document()->characterCount() > kLongNoteLength;
    if (!HeldEditorTexts[row])
        cell.text[kind] = ToStoredText(editor->NoteText());
    cell.edited = true;
    Data.DataModified = true;
    if (markChanged && kind < 3) {
        const bool selected = Model.WeekdayOfColumn(row) == Model.SelWday;
        const PixelRect r = WeekMarkInvalidRect(WekLayout, row, selected, kind);
        WekBtnPaintBox->update(r.left, r.top, r.width(), r.height());
        // The month cell of this day lies in the selected row, which the
        // calendar draws from WeekCells.
        if (cell.month == Model.SelMonth)
            CalPaintBox->update();
    }
}

void TKalvoranForm::MemRzTabControlChanging()
{
    CommitComposition();
    Model.StoreWeekEdits();
}

void TKalvoranForm::MemRzTabControlChange(int kind)
{
    // The tab bar tells only after the switch; the model still holds the old
    // kind, so the edits are stored under it first.
    MemRzTabControlChanging();
    Model.CurrentKind = std::clamp(kind, 0, kEntryKindCount - 1);
    Model.StoreWeekEdits();
    LoadWeekEditors();
    const QColor background
        = SlotColor(ColorSlots[WeekEditorBackgroundSlot(Model.CurrentKind)]);
    const QColor text = SlotColor(ColorSlots[WeekEditorTextSlot(Model.CurrentKind)]);
    for (QPlainTextEdit *editor : WeekEditors) {
        QPalette colors = editor->palette();
        colors.setColor(QPalette::Base, background);
        colors.setColor(QPalette::Text, text);
        editor->setPalette(colors);
    }
}

void TKalvoranForm::ChgMemoActionExecute(int kind)
{
    CommitComposition();
    Model.StoreWeekEdits();
    RzPageControl1->setCurrentWidget(WeekSheet);
    if (MemRzTabControl->currentIndex() != kind)
        MemRzTabControl->setCurrentIndex(kind); // runs MemRzTabControlChange
    else
        MemRzTabControlChange(kind);
}

void TKalvoranForm::ChgTabActionExecute(int tag)
{
    CommitComposition();
    QWidget *page = nullptr;
    switch (tag) {
    case 0: page = WeekSheet; break;
    case 10: page = Memo1Sheet; break;
    case 11: page = Memo2Sheet; break;
    case 12: page = Memo3Sheet; break;
    case 20: page = FindSheet; break;
    default: return;
    }
    const int index = RzPageControl1->indexOf(page);
    if (RzPageControl1->isTabVisible(index))
        RzPageControl1->setCurrentIndex(index);
}

void TKalvoranForm::RzPageControl1Changing()
{
    CommitComposition();
    // The tab widget tells only after the switch; the week edits are the
    // same before and after it.
    Model.StoreWeekEdits();
}

void TKalvoranForm::RzPageControl1Change()
{
    if (RzPageControl1->currentWidget() != WeekSheet)
        return;
    QPlainTextEdit *editor = WeekEditors[Model.SelectedWeekIndex()];
    if (editor->isVisibleTo(this))
        editor->setFocus();
}

void TKalvoranForm::WekMemoEnter(QPlainTextEdit *editor)
{
    if (IMECheckBox->isChecked() && !editor->isReadOnly())
        SetInputMethodOpen(true);
}

void TKalvoranForm::WekMemoExit(QPlainTextEdit *editor)
{
    if (IMECheckBox->isChecked() && !editor->isReadOnly())
        SetInputMethodOpen(false);
}
