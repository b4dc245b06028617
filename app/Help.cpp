/*
 * Ties screen areas to help pages by context numbers and shows the pages in one reused window.
 * ConnectHelp, run once the widgets and actions exist, stores the numbers as properties and puts a
 * key filter on the application. F1 then goes from the filter to the form, which checks that no
 * command holds the key, climbs from the focused widget to the nearest number and turns it into a
 * page address. An address whose page is not in the resources ends at the contents. The version
 * page's link is filled and opened here too.
 */
#include "app/Help.h"
#include "settings/WindowSettings.h"

#include <QGroupBox>
#include <QHideEvent>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include "app/AppIcon.h"
#include "app/Unit1.h"
#include "calendar/ProgramClock.h"
#include "options/ActionList1.h"

namespace {

const char *const kHelpContextProperty = "HelpContext";
const QString kHelpRoot = QStringLiteral("qrc:/help/");

// The page of the main window as a whole.
constexpr int kMainWindowContext = 1;

// The help key inside the main window: the topic of the focused area. A
// command holding F1 never lets the key get here (its shortcut takes it
// first), but FormHelp asks again for a command that is disabled.
class HelpKeyFilter : public QObject {
public:
    explicit HelpKeyFilter(TKalvoranForm *form) : QObject(form), Form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1
            || (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // An application filter also sees the key on its way to the native window object, which is
        // no widget. Keys in other windows, such as the help window, are left alone.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != Form)
            return false;
        Form->HelpKeyPressed(widget);
        // Consumed here: an unhandled key would go on to the parent widgets, and each would ask
        // for help again.
        return true;
    }

private:
    TKalvoranForm *Form;
};

} // namespace

// Built on the first call and kept, so the reference stays valid while the program runs.
const QList<HelpTopic> &HelpTopics()
{
    static const QList<HelpTopic> topics = {
        {1, "main.html"},         {4, "calendar.html"},   {5, "week.html"},
        {6, "memo.html"},         {7, "search.html"},     {8, "options.html"},
        {9, "opt-data.html"},     {10, "opt-colors.html"}, {11, "opt-fonts.html"},
        {12, "opt-notice.html"},  {13, "opt-other.html"}, {14, "opt-shortcut.html"},
        {15, "version.html"},     {kSyncPageContext, "sync.html"},
    };
    return topics;
}

QUrl HelpContentsAddress()
{
    return QUrl(kHelpRoot + QStringLiteral("index.html"));
}

QUrl HelpTopicAddress(int context)
{
    for (const HelpTopic &topic : HelpTopics()) {
        if (topic.context == context) {
            const QUrl address(kHelpRoot + QLatin1String(topic.page));
            // Context 5 gives qrc:/help/week.html, or the contents if that page is not in the
            // resources.
            return HelpPageExists(address) ? address : HelpContentsAddress();
        }
    }
    return HelpContentsAddress();
}

bool HelpPageExists(const QUrl &address)
{
    // For qrc:/help/week.html the path is /help/week.html, and the colon in front makes it the
    // resource name QFile opens. An anchor is not part of the path, so it does not affect the
    // answer.
    return address.scheme() == QStringLiteral("qrc")
           && QFile::exists(QLatin1Char(':') + address.path());
}

void SetHelpContext(QObject *object, int context)
{
    object->setProperty(kHelpContextProperty, context);
}

int HelpContextOf(const QObject *object)
{
    // A missing property reads as 0 and the climb goes on, so a group with its own number goes
    // before the page around it.
    for (; object; object = object->parent()) {
        const int context = object->property(kHelpContextProperty).toInt();
        if (context > 0)
            return context;
    }
    return 0;
}

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("HelpBrowser"));
    setOpenExternalLinks(true);
}

void HelpBrowser::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    // Anchors within a page keep their page; a page we do not have is the
    // contents, never an empty window or an error.
    const QUrl resolved = source().resolved(name);
    // Checked on the resolved address: week.html followed from qrc:/help/index.html is looked up
    // as qrc:/help/week.html, not as a bare name without a scheme.
    if (resolved.scheme() == QStringLiteral("qrc") && !HelpPageExists(resolved)) {
        QTextBrowser::doSetSource(HelpContentsAddress(), type);
        return;
    }
    QTextBrowser::doSetSource(name, type);
}

void THelpForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when minimizing, and is not a close.
    if (Hidden && !event->spontaneous())
        Hidden(frameGeometry());
}

THelpForm::THelpForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("THelpForm"));
    // The program's name goes with it: the window stands on its own in the
    // desktop's task list.
    setWindowTitle(QStringLiteral("ヘルプ - Kalvoran"));
    resize(640, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    auto makeButton = [this, bar](const char *name, const QString &text) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        bar->addWidget(button);
        return button;
    };
    QToolButton *contents = makeButton("HelpContentsBtn", QStringLiteral("目次"));
    QToolButton *back = makeButton("HelpBackBtn", QStringLiteral("戻る"));
    QToolButton *forward = makeButton("HelpForwardBtn", QStringLiteral("進む"));
    bar->addStretch(1);
    Browser = new HelpBrowser(this);
    layout->addLayout(bar);
    layout->addWidget(Browser, 1);

    // The browser's signals tell later changes only; the history starts empty, so both buttons
    // start disabled.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QToolButton::clicked, this, [this] { ShowPage(HelpContentsAddress()); });
    connect(back, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, Browser, &QTextBrowser::forward);
    connect(Browser, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Closing only hides the window, as WA_DeleteOnClose is not set; ShowHelp relies on this to
    // use it again.
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void THelpForm::ShowPage(const QUrl &address)
{
    Browser->setSource(HelpPageExists(address) ? address : HelpContentsAddress());
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

QUrl THelpForm::CurrentPage() const
{
    return Browser->source();
}

// TKalvoranForm: help and the version page.

void TKalvoranForm::ConnectHelp()
{
    SetHelpContext(this, kMainWindowContext);
    SetHelpContext(CalPanel, 4);
    SetHelpContext(ActionList1->Find(QStringLiteral("NxtYearAction")), 4);
    SetHelpContext(ActionList1->Find(QStringLiteral("BefYearAction")), 4);
    SetHelpContext(WeekSheet, 5);
    for (QWidget *sheet : {Memo1Sheet, Memo2Sheet, Memo3Sheet})
        SetHelpContext(sheet, 6);
    SetHelpContext(FindSheet, 7);
    SetHelpContext(OptSheet, 8);
    const std::array<QWidget *, 7> optionPages = {Opt1TabSheet, Opt2TabSheet, Opt3TabSheet,
                                                  Opt4TabSheet, Opt5TabSheet, Opt6TabSheet,
                                                  VersionTabSheet};
    // The array's order sets the topic: Opt1TabSheet gets 9 and VersionTabSheet, at index 6, gets
    // 15, the number of version.html. A page inserted in between would shift those after it.
    for (int i = 0; i < static_cast<int>(optionPages.size()); ++i)
        SetHelpContext(optionPages[i], 9 + i);
    SetHelpContext(SyncGroupBox, kSyncPageContext);
    SetHelpContext(SyncStatusPane, kSyncPageContext);

    // An opener assigned before this call is kept.
    if (!OpenUrl)
        OpenUrl = [](const QUrl &address) { QDesktopServices::openUrl(address); };
    connect(ActionList1->Find(QStringLiteral("HelpAction")), &QAction::triggered, this,
            &TKalvoranForm::HelpActionExecute);
    UrlLabel->setTextFormat(Qt::RichText);
    // The label then only reports the click, and the address is opened through OpenUrl instead.
    UrlLabel->setOpenExternalLinks(false);
    connect(UrlLabel, &QLabel::linkActivated, this, [this] { UrlLabelClick(); });
    // Installed on the application because the key goes to the focused child, where a filter on
    // the form would not see it.
    qApp->installEventFilter(new HelpKeyFilter(this));
}

// Tells whether the request may go on. The help command passes whatever the shortcuts are; the
// help key is refused while a command in the list has plain F1, even a disabled one.
bool TKalvoranForm::FormHelp(HelpCommand command)
{
    if (command == HelpCommand::Contents)
        return true;
    // F1 given to a command is that command's key, no longer the help key.
    for (const TAction *action : ActionList1->Actions) {
        if (action->ShortCut() == Qt::Key_F1)
            return false;
    }
    return true;
}

void TKalvoranForm::HelpActionExecute()
{
    if (FormHelp(HelpCommand::Contents))
        ShowHelp(HelpContentsAddress());
}

void TKalvoranForm::HelpKeyPressed(QWidget *focused)
{
    if (!FormHelp(HelpCommand::Context))
        return;
    QWidget *area = focused ? focused : this;
    // A clicked page tab keeps the focus on the tab row: the page it shows
    // is the area the user is in.
    if (qobject_cast<QTabBar *>(area)) {
        // A tab row's parent is its QTabWidget; a tab row standing elsewhere stays the area
        // itself.
        if (auto *pages = qobject_cast<QTabWidget *>(area->parentWidget());
            pages && pages->currentWidget())
            area = pages->currentWidget();
    }
    const int context = HelpContextOf(area);
    ShowHelp(HelpTopicAddress(context > 0 ? context : kMainWindowContext));
}

void TKalvoranForm::ShowHelp(const QUrl &address)
{
    // Made on the first request and kept as the form's child. It is placed before ShowPage first
    // shows it, and each later close writes its bounds to the settings if IniFile is set.
    if (!HelpForm) {
        HelpForm = new THelpForm(this);
        HelpForm->setWindowIcon(KalvoranIcon());
        PlaceHelpWindow();
        HelpForm->Hidden = [this](const QRect &outer) {
            if (IniFile)
                WriteHelpPlacement(*IniFile, outer);
        };
    }
    HelpForm->ShowPage(address);
}

QString MakerPageAddress()
{
#ifdef KALVORAN_HOMEPAGE
    // The setting must be a quoted literal, since QStringLiteral takes it at compile time.
    return QStringLiteral(KALVORAN_HOMEPAGE);
#else
    return QString();
#endif
}

void TKalvoranForm::ShowVersionPage(const QString &address)
{
    MakerPage = address;
    IconImage->setPixmap(KalvoranIconPixmap(32, devicePixelRatioF()));
    VersionLabel->setText(VersionCaption(VersionNumber));
    // Escaped because an ampersand or quotation mark in the address would break the link's markup.
    // Both arguments go into one arg call, which replaces them in a single pass, so a percent
    // sequence such as %20 in the address is not taken for a placeholder.
    UrlLabel->setText(address.isEmpty() ? QString()
                                        : QStringLiteral("<a href=\"%1\" style=\"color: aqua;\">%2</a>")
                                              .arg(address.toHtmlEscaped(), address.toHtmlEscaped()));
    UrlLabel->setToolTip(address);
    UrlLabel->setVisible(!address.isEmpty());
}

void TKalvoranForm::UrlLabelClick()
{
    if (!MakerPage.isEmpty() && OpenUrl)
        OpenUrl(QUrl(MakerPage));
}
