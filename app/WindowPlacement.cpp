// The main window's placement on a real desktop. The settings file holds
// outer bounds, frame included; Qt places a window's frame but sizes its
// client area, and the frame's size is known only once the window manager
// has framed the window.
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "app/Unit1.h"
#include "settings/UsrIniFile.h"
#include "settings/WindowSettings.h"

namespace {

// The primary monitor first.
QList<QRect> ScreenRects()
{
    QList<QRect> rects;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        rects.append(primary->geometry());
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            rects.append(screen->geometry());
    }
    return rects;
}

Placement PlacementOf(const QRect &bounds)
{
    Placement placement;
    placement.left = bounds.left();
    placement.top = bounds.top();
    placement.width = bounds.width();
    placement.height = bounds.height();
    return placement;
}

QRect RectOf(const Placement &placement)
{
    return QRect(placement.left, placement.top, placement.width, placement.height);
}

} // namespace

void TKalvoranForm::ApplyPlacement()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    ScreenGeometry screenGeometry;
    if (screen) {
        screenGeometry.width = screen->geometry().width();
        screenGeometry.height = screen->geometry().height();
    }
    screenGeometry.monitorCount = static_cast<int>(QGuiApplication::screens().size());

    Placement current = PlacementOf(geometry());
    Placement placement = ReadPlacement(*IniFile, current, 720, 540, screenGeometry);
    const WindowState state = placement.state;
    // A settings file may hold anything; the window ends on screen all the
    // same. Its laid-out minimum is asked for only once it is shown: asking
    // now would polish the controls before their fonts are set.
    placement = KeepOnScreen(placement, ScreenRects(), minimumSize());
    placement.state = state;

    StoredBounds = RectOf(placement);
    PlacementFrame = QMargins();
    PlacementPending = true;
    // Before the window exists, a move places its frame; the client area
    // takes the outer size until the frame is known.
    move(placement.left, placement.top);
    resize(placement.width, placement.height);
    if (state == WindowState::Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (state == WindowState::Minimized)
        setWindowState(windowState() | Qt::WindowMinimized);
}

void TKalvoranForm::WatchPlacement()
{
    if (QWindow *window = windowHandle()) {
        window->removeEventFilter(this);
        window->installEventFilter(this);
    }
}

void TKalvoranForm::PlacementEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        FitPlacementToFrame();
        break;
    default:
        break;
    }
}

void TKalvoranForm::FitPlacementToFrame()
{
    // A window started maximised gets its normal bounds when it first
    // becomes normal.
    if (!PlacementPending || windowState() != Qt::WindowNoState || !windowHandle())
        return;
    const QMargins margins = windowHandle()->frameMargins();
    if (margins.isNull())
        return;
    PlacementPending = false;
    PlacementFrame = margins;
    const QSize minimum = minimumSizeHint().expandedTo(minimumSize())
                          + QSize(margins.left() + margins.right(),
                                  margins.top() + margins.bottom());
    StoredBounds = RectOf(KeepOnScreen(PlacementOf(StoredBounds), ScreenRects(), minimum));
    setGeometry(StoredBounds.marginsRemoved(margins));
}

QRect TKalvoranForm::OuterNormalBounds() const
{
    if (windowState() == Qt::WindowNoState)
        return frameGeometry();
    // Maximised or minimised since the start: the bounds it was given.
    if (PlacementPending)
        return StoredBounds;
    return normalGeometry().marginsAdded(PlacementFrame);
}

void TKalvoranForm::PlaceHelpWindow()
{
    if (!HelpForm)
        return;
    // Outer bounds: the ones it was last closed with, or beside the main
    // window; its frame is taken to be the main window's.
    const QRect stored = ReadHelpPlacement(*IniFile);
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : frameGeometry();
    const QRect outer
        = stored.isValid()
              ? RectOf(KeepOnScreen(PlacementOf(stored), ScreenRects(), QSize(200, 150)))
              : HelpWindowBounds(frameGeometry(), workArea, QSize(640, 600));
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    HelpForm->move(outer.topLeft());
    HelpForm->resize(outer.marginsRemoved(frame).size());
}
