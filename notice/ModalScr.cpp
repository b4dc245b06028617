#include "notice/ModalScr.h"

#include <algorithm>
#include <cstdlib>

#ifdef KALVORAN_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <QEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include "app/Unit1.h"
#include "model/TodayNotice.h"
#include "notice/Unit2.h"

TModalScrForm::TModalScrForm(TKalvoranForm *mainForm)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      MainForm(mainForm)
{
    if (MainForm)
        MainForm->installEventFilter(this);
    setObjectName(QStringLiteral("ModalScrForm"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    SetOpacity(0);
    setEnabled(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(400, 320);
}

bool TModalScrForm::DesktopComposites()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform != QLatin1String("xcb"))
        return true; // no window system to ask (offscreen): nothing goes black
#ifdef KALVORAN_HAVE_XCB
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The screen of the display name, as in ":0.1"; 0 when none is given.
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    if (const qsizetype dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        screen = display.mid(dot + 1).toInt();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()),
        nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false; // nobody ever named it: no compositor
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool composited = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return composited;
#else
    return false;
#endif
}

void TModalScrForm::SetOpacity(int alpha)
{
    Alpha = std::clamp(alpha, 0, 255);
    setWindowOpacity(Alpha / 255.0);
}

void TModalScrForm::setVisible(bool visible)
{
    if (visible && !isVisible())
        FormShow();
    QWidget::setVisible(visible);
    // A window shown without activation may be stacked under the one it is
    // to cover.
    if (visible)
        raise();
}

void TModalScrForm::FormShow()
{
    if (!MainForm)
        return;
    const QRect window = MainForm->frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(window.center());
    if (!screen)
        screen = MainForm->screen();
    const QRect monitor = screen ? screen->geometry() : window;
    setGeometry(DimmingBounds(monitor, window));
    // Kept above the main window by the desktop, as a window it owns.
    if (!windowHandle())
        create();
    if (windowHandle() && MainForm->windowHandle())
        windowHandle()->setTransientParent(MainForm->windowHandle());
}

void TModalScrForm::FormActivate()
{
    // The notice keeps the focus when the user reaches the screen.
    TTodayMsgForm *notice = MainForm ? MainForm->TodayMsgForm : nullptr;
    if (notice && notice->isVisible()) {
        notice->raise();
        notice->activateWindow();
    }
}

bool TModalScrForm::eventFilter(QObject *watched, QEvent *event)
{
    // The desktop may frame and place the main window only after the
    // screen has been laid over it: the screen follows.
    if (watched == MainForm && isVisible()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        FormShow();
    return QWidget::eventFilter(watched, event);
}

bool TModalScrForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}
