/*
 * Builds the widget tree of the main window in one pass and leaves pointers to it in the fields of
 * TKalvoranFormUi. The action list is created first, since buttons and menu items look up their
 * action by name and do nothing themselves but trigger it. Control thus runs from a click or a
 * menu choice to a shared action, whose behaviour is attached elsewhere. The calendar and the
 * pages are filled next, then the status bar, and last the pop-up menus, which need the paint
 * boxes they are attached to. Widgets get a parent when they are made, so Qt deletes them with the
 * form.
 */
#include "app/Unit1Ui.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "options/ActionList1.h"
#include "views/FindResultList.h"
#include "views/PaintBox.h"

namespace {

// Hands back the pointer with its own type, so that creating, naming and storing a widget fit in
// one expression. The name is read as Latin-1, so keep it plain ASCII.
template <class Widget>
Widget *Named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A flat button that runs an action and shows its hint; the face is a short
// text instead of the action's caption.
QToolButton *NavButton(const char *name, const QString &face, TAction *action, int width,
                       QWidget *parent)
{
    auto *button = Named(new QToolButton(parent), name);
    button->setText(face);
    button->setAutoRaise(true);
    button->setFixedSize(width, 28);
    // A click leaves the keyboard where it was, for instance in the editor being typed in.
    button->setFocusPolicy(Qt::NoFocus);
    // action must not be null, as its Hint is read here. The hint is copied once; a later change
    // of it does not reach the button.
    button->setToolTip(action->Hint);
    // Only the click is passed on. The button does not follow the action's enabled state, which
    // setDefaultAction would do, but that would also replace the short face.
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    return button;
}

// A menu item bound to an action: it runs the action but keeps a caption of
// its own, which the menu's owner may change before the menu opens.
QAction *BoundItem(QMenu *menu, const char *name, TAction *action)
{
    QAction *item = Named(menu->addAction(action->text()), name);
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}

// Opens menu on a right-click on widget. The signal is sent only under the CustomContextMenu
// policy, and popup() wants screen coordinates, hence mapToGlobal. popup() returns at once, so the
// choice arrives later through the items' triggered signals. With menu as the context object, the
// connection ends when the menu is deleted.
void AttachPopup(QWidget *widget, QMenu *menu)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [widget, menu](const QPoint &pos) { menu->popup(widget->mapToGlobal(pos)); });
}

QWidget *Panel(const char *name, QWidget *parent)
{
    return Named(new QWidget(parent), name);
}

} // namespace

// Call it once, on a new form, before any of the fields is used: they are null until then, and a
// second call would build a second tree and redirect the pointers to it.
void TKalvoranFormUi::setupUi(QMainWindow *form)
{
    form->setObjectName(QStringLiteral("TKalvoranForm"));
    form->setWindowTitle(QStringLiteral("Kalvoran"));
    form->resize(663, 471);
    // ApplyPlacement and FitPlacementToFrame read this minimum back when they fit the stored
    // bounds to the screen.
    form->setMinimumSize(300, 200);

    ActionList1 = new TActionList(form);
    Timer1 = Named(new QTimer(form), "Timer1");
    // One second between ticks. Only the interval is set here; the timer is not started.
    Timer1->setInterval(1000);

    // The two sides, and under them the bar of a failed autosave.
    QWidget *central = Panel("CentralPanel", form);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    MainSplitter = Named(new QSplitter(Qt::Horizontal, central), "MainSplitter");
    // Dragging the handle stops at a side's minimum width instead of hiding that side.
    MainSplitter->setChildrenCollapsible(false);
    centralLayout->addWidget(MainSplitter, 1);
    AutoSaveBar = Named(new QFrame(central), "AutoSaveBar");
    AutoSaveBar->setFrameShape(QFrame::StyledPanel);
    AutoSaveBar->setFocusPolicy(Qt::NoFocus);
    auto *barLayout = new QHBoxLayout(AutoSaveBar);
    barLayout->setContentsMargins(6, 2, 2, 2);
    AutoSaveLabel = Named(new QLabel(AutoSaveBar), "AutoSaveLabel");
    // Left to guess, a label may take text containing tags for markup; plain text shows it
    // literally.
    AutoSaveLabel->setTextFormat(Qt::PlainText);
    AutoSaveLabel->setWordWrap(true);
    AutoSaveLabel->setFocusPolicy(Qt::NoFocus);
    AutoSaveCloseBtn = Named(new QToolButton(AutoSaveBar), "AutoSaveCloseBtn");
    AutoSaveCloseBtn->setText(QStringLiteral("×"));
    AutoSaveCloseBtn->setToolTip(QStringLiteral("閉じる"));
    AutoSaveCloseBtn->setAutoRaise(true);
    AutoSaveCloseBtn->setFocusPolicy(Qt::NoFocus);
    barLayout->addWidget(AutoSaveLabel, 1);
    // When the message wraps to several lines, the button stays in the upper corner.
    barLayout->addWidget(AutoSaveCloseBtn, 0, Qt::AlignTop);
    // Hidden explicitly, so showing the form does not reveal it. A hidden widget takes no room in
    // the layout, so the splitter has the full height until the bar is shown.
    AutoSaveBar->hide();
    centralLayout->addWidget(AutoSaveBar);
    form->setCentralWidget(central);

    // Calendar: heading, grid, navigation buttons.
    CalPanel = Panel("CalPanel", MainSplitter);
    auto *calLayout = new QVBoxLayout(CalPanel);
    calLayout->setContentsMargins(0, 0, 0, 0);
    calLayout->setSpacing(0);
    HeaderPaintBox = new PaintBox(QStringLiteral("HeaderPaintBox"), CalPanel);
    HeaderPaintBox->setFixedHeight(60);
    CalPaintBox = new PaintBox(QStringLiteral("CalPaintBox"), CalPanel);
    CalPaintBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    CalBottomPanel = Panel("CalBottomPanel", CalPanel);
    CalBottomPanel->setFixedHeight(32);
    auto *calButtons = new QHBoxLayout(CalBottomPanel);
    // The panel's 32 pixels less 2 above and 2 below leave 28, just the height NavButton gives its
    // buttons. Change these numbers together.
    calButtons->setContentsMargins(2, 2, 2, 2);
    calButtons->setSpacing(0);
    TActionList &actions = *ActionList1;
    HelpButton = NavButton("HelpButton", QStringLiteral("?"), actions.Find("HelpAction"), 28,
                           CalBottomPanel);
    BefYearBtn = NavButton("BefYearBtn", QStringLiteral("<<"), actions.Find("BefYearAction"), 28,
                           CalBottomPanel);
    BefMonBtn = NavButton("BefMonBtn", QStringLiteral("<"), actions.Find("BefMonAction"), 28,
                          CalBottomPanel);
    TodayBtn = NavButton("TodayBtn", QStringLiteral("■"), actions.Find("TodayAction"), 28,
                         CalBottomPanel);
    NxtMonBtn = NavButton("NxtMonBtn", QStringLiteral(">"), actions.Find("NxtMonAction"), 28,
                          CalBottomPanel);
    NxtYearBtn = NavButton("NxtYearBtn", QStringLiteral(">>"), actions.Find("NxtYearAction"), 28,
                           CalBottomPanel);
    // Help stays at the left; the stretch pushes the other five to the right edge. Six buttons of
    // 28 and two margins of 2 need 172 pixels, so the calendar side cannot be dragged narrower
    // than that.
    calButtons->addWidget(HelpButton);
    calButtons->addStretch(1);
    for (QToolButton *button : {BefYearBtn, BefMonBtn, TodayBtn, NxtMonBtn, NxtYearBtn})
        calButtons->addWidget(button);
    calLayout->addWidget(HeaderPaintBox);
    calLayout->addWidget(CalPaintBox, 1);
    calLayout->addWidget(CalBottomPanel);

    // Pages.
    RzPageControl1 = Named(new QTabWidget(MainSplitter), "RzPageControl1");
    RzPageControl1->setDocumentMode(false);
    // The stretch factors below go by index, so the order matters: the calendar is 0, the pages
    // are 1. When the window is widened, the pages take the extra width and the calendar keeps its
    // own.
    MainSplitter->addWidget(CalPanel);
    MainSplitter->addWidget(RzPageControl1);
    MainSplitter->setStretchFactor(0, 0);
    MainSplitter->setStretchFactor(1, 1);

    // Week page: day buttons | seven editors, navigation and kind tabs below.
    WeekSheet = Panel("WeekSheet", RzPageControl1);
    auto *weekLayout = new QVBoxLayout(WeekSheet);
    weekLayout->setContentsMargins(0, 0, 0, 0);
    weekLayout->setSpacing(0);
    WekPanel = Panel("WekPanel", WeekSheet);
    auto *wekPanelLayout = new QHBoxLayout(WekPanel);
    wekPanelLayout->setContentsMargins(0, 0, 0, 0);
    WekSplitter = Named(new QSplitter(Qt::Horizontal, WekPanel), "WekSplitter");
    WekSplitter->setChildrenCollapsible(false);
    WekBtnPaintBox = new PaintBox(QStringLiteral("WekBtnPaintBox"), WekSplitter);
    WekMemPanel = Panel("WekMemPanel", WekSplitter);
    // The panel gets no layout or children here that could give it a minimum width; these 40
    // pixels keep the splitter from squeezing it to nothing.
    WekMemPanel->setMinimumWidth(40);
    WekSplitter->addWidget(WekBtnPaintBox);
    WekSplitter->addWidget(WekMemPanel);
    WekSplitter->setStretchFactor(0, 0);
    WekSplitter->setStretchFactor(1, 1);
    wekPanelLayout->addWidget(WekSplitter);
    WekBottomPanel = Panel("WekBottomPanel", WeekSheet);
    auto *wekBottomLayout = new QHBoxLayout(WekBottomPanel);
    wekBottomLayout->setContentsMargins(0, 0, 0, 0);
    wekBottomLayout->setSpacing(0);
    WekNavPanel = Panel("WekNavPanel", WekBottomPanel);
    auto *wekNavLayout = new QHBoxLayout(WekNavPanel);
    wekNavLayout->setContentsMargins(0, 0, 0, 0);
    wekNavLayout->setSpacing(0);
    BefWekBtn = NavButton("BefWekBtn", QStringLiteral("<"), actions.Find("BefWekAction"), 32,
                          WekNavPanel);
    // Shares its action with TodayBtn and the TodayItem of the calendar menu, so the three do the
    // same.
    TodayBtn2 = NavButton("TodayBtn2", QStringLiteral("■"), actions.Find("TodayAction"), 32,
                          WekNavPanel);
    NxtWekBtn = NavButton("NxtWekBtn", QStringLiteral(">"), actions.Find("NxtWekAction"), 32,
                          WekNavPanel);
    // With a stretch on both sides, the three buttons, 96 pixels together, stay centred when
    // WekNavPanel is made wider than they need.
    wekNavLayout->addStretch(1);
    for (QToolButton *button : {BefWekBtn, TodayBtn2, NxtWekBtn})
        wekNavLayout->addWidget(button);
    wekNavLayout->addStretch(1);
    WebTabPanel = Panel("WebTabPanel", WekBottomPanel);
    auto *webTabLayout = new QHBoxLayout(WebTabPanel);
    webTabLayout->setContentsMargins(0, 0, 0, 0);
    MemRzTabControl = Named(new QTabBar(WebTabPanel), "MemRzTabControl");
    // The tabs hang downwards, as they sit below the editors they belong to.
    MemRzTabControl->setShape(QTabBar::RoundedSouth);
    MemRzTabControl->setDrawBase(false);
    MemRzTabControl->setExpanding(false);
    MemRzTabControl->setFocusPolicy(Qt::NoFocus);
    MemRzTabControl->setUsesScrollButtons(false);
    // Four tabs, indices 0 to 3, exist from the start with empty captions, so setTabText can fill
    // them in later.
    for (int kind = 0; kind < 4; ++kind)
        MemRzTabControl->addTab(QString());
    webTabLayout->addWidget(MemRzTabControl);
    webTabLayout->addStretch(1);
    wekBottomLayout->addWidget(WekNavPanel);
    wekBottomLayout->addWidget(WebTabPanel, 1);
    weekLayout->addWidget(WekPanel, 1);
    weekLayout->addWidget(WekBottomPanel);
    // Tab indices follow the order of the addTab calls: week 0, memos 1 to 3, search 4, options 5.
    // A page put in between shifts the ones after it. The first page added also becomes the
    // current one.
    RzPageControl1->addTab(WeekSheet, QStringLiteral("週間予定"));

    // Memo pages: one editor each, filling the page.
    const char *memoSheets[] = {"Memo1Sheet", "Memo2Sheet", "Memo3Sheet"};
    const char *memoEditors[] = {"ToDoMemo1", "ToDoMemo2", "ToDoMemo3"};
    QWidget **sheets[] = {&Memo1Sheet, &Memo2Sheet, &Memo3Sheet};
    QPlainTextEdit **editors[] = {&ToDoMemo1, &ToDoMemo2, &ToDoMemo3};
    for (int page = 0; page < 3; ++page) {
        QWidget *sheet = Panel(memoSheets[page], RzPageControl1);
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *editor = Named(new QPlainTextEdit(sheet), memoEditors[page]);
        // With the bar always there, the text width stays the same and wrapped lines do not reflow
        // once the text outgrows the page.
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        layout->addWidget(editor);
        *sheets[page] = sheet;
        *editors[page] = editor;
        RzPageControl1->addTab(sheet, QString());
    }

    // Search page.
    FindSheet = Panel("FindSheet", RzPageControl1);
    auto *findLayout = new QVBoxLayout(FindSheet);
    // Made without a parent; addLayout below hands it to findLayout, which owns it from then on.
    auto *findRow = new QHBoxLayout;
    FindWdLabel = Named(new QLabel(QStringLiteral("検索語"), FindSheet), "FindWdLabel");
    FindStrComboBox = Named(new QComboBox(FindSheet), "FindStrComboBox");
    FindStrComboBox->setEditable(true);
    // By default, Enter in an editable combo box adds the typed text to the list. This turns that
    // off, so entries come only from code.
    FindStrComboBox->setInsertPolicy(QComboBox::NoInsert);
    FindStrComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TAction *startFind = actions.Find("StartFindAction");
    // Caption and hint are copied from the action now and do not follow it later.
    FindBtn = Named(new QPushButton(startFind->text(), FindSheet), "FindBtn");
    FindBtn->setToolTip(startFind->Hint);
    QObject::connect(FindBtn, &QPushButton::clicked, startFind, &QAction::trigger);
    findRow->addWidget(FindWdLabel);
    findRow->addWidget(FindStrComboBox, 1);
    findRow->addWidget(FindBtn);
    FindListBox = Named(new FindResultList(FindSheet), "FindListBox");
    findLayout->addLayout(findRow);
    findLayout->addWidget(FindListBox, 1);
    FindPopupMenu = Named(new QMenu(form), "FindPopupMenu");
    FindCopySelItem = BoundItem(FindPopupMenu, "FindCopySelItem", actions.Find("FindCopySelAction"));
    FindCopyAllItem = BoundItem(FindPopupMenu, "FindCopyAllItem", actions.Find("FindCopyAllAction"));
    AttachPopup(FindListBox, FindPopupMenu);
    RzPageControl1->addTab(FindSheet, QString());

    // Options page.
    OptSheet = Panel("OptSheet", RzPageControl1);
    auto *optLayout = new QVBoxLayout(OptSheet);
    optLayout->setContentsMargins(2, 2, 2, 2);
    RzPageControl2 = Named(new QTabWidget(OptSheet), "RzPageControl2");
    optLayout->addWidget(RzPageControl2);
    // Called only after RzPageControl2 exists, because the option pages go into it. The fields of
    // those pages are null until this returns.
    setupOptionPages(form);
    RzPageControl1->addTab(OptSheet, QString());

    // Status bar.
    RzStatusBar1 = Named(new QStatusBar(form), "RzStatusBar1");
    RzStatusPane1 = Named(new QLabel(RzStatusBar1), "RzStatusPane1");
    RzStatusPane2 = Named(new QLabel(RzStatusBar1), "RzStatusPane2");
    RzStatusPane2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RzStatusPane3 = Named(new QLabel(RzStatusBar1), "RzStatusPane3");
    RzStatusBar1->addWidget(RzStatusPane1);
    RzStatusBar1->addWidget(RzStatusPane2);
    // The third pane takes the spare width, so the first two stay as wide as their texts.
    RzStatusBar1->addWidget(RzStatusPane3, 1);
    SyncStatusPane = Named(new QLabel(RzStatusBar1), "SyncStatusPane");
    // Hidden before it is added: the status bar shows a new widget unless it was explicitly
    // hidden.
    SyncStatusPane->setVisible(false);
    // A permanent widget sits at the right end and stays visible while a temporary showMessage
    // text covers the other panes.
    RzStatusBar1->addPermanentWidget(SyncStatusPane);
    form->setStatusBar(RzStatusBar1);

    // Pop-up menus of the calendar, the day buttons and the month heading.
    CalPopupMenu = Named(new QMenu(form), "CalPopupMenu");
    NxtFulMonItem = BoundItem(CalPopupMenu, "NxtFulMonItem", actions.Find("NxtFulAction"));
    NxtNewMonItem = BoundItem(CalPopupMenu, "NxtNewMonItem", actions.Find("NxtNewAction"));
    CalPopupMenu->addSeparator();
    MovCntDay1Item = BoundItem(CalPopupMenu, "MovCntDay1Item", actions.Find("CntDay1Action"));
    MovCntDay2Item = BoundItem(CalPopupMenu, "MovCntDay2Item", actions.Find("CntDay2Action"));
    TodayItem = BoundItem(CalPopupMenu, "TodayItem", actions.Find("TodayAction"));
    CalPopupMenu->addSeparator();
    MovInpDayItem = BoundItem(CalPopupMenu, "MovInpDayItem", actions.Find("InpDateAction"));
    // Both paint boxes open the same menu object, so a caption changed on one of its items shows
    // in both places.
    AttachPopup(CalPaintBox, CalPopupMenu);
    AttachPopup(WekBtnPaintBox, CalPopupMenu);
    // No entries are added here. They have to be in place before the menu opens; aboutToShow,
    // which popup() emits, is early enough.
    JumpPopupMenu = Named(new QMenu(form), "JumpPopupMenu");
    AttachPopup(HeaderPaintBox, JumpPopupMenu);
}
