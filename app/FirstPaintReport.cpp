/*
 * Runs an action once after a window's first paint: an event filter on the window sees the paint
 * event, takes itself off and queues the action; the benchmark's report is one such action.
 */
#include "app/FirstPaintReport.h"

#include <cstdio>

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace {

class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget *window, std::function<void()> action)
        : QObject(window), action_(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Taken off at once, so that a second paint cannot queue the action again.
            watched->removeEventFilter(this);
            // Queued: the action runs once this paint has been done.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    action_();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

void AfterFirstPaint(QWidget *window, std::function<void()> action)
{
    if (!window || !action)
        return;
    // The window owns the watcher, so destroying it early also drops a queued action.
    window->installEventFilter(new FirstPaintWatcher(window, std::move(action)));
}

void ReportFirstPaint(QWidget *window)
{
    if (qEnvironmentVariableIsEmpty("KALVORAN_REPORT_FIRST_PAINT"))
        return;
    AfterFirstPaint(window, [] {
        std::fputs("first-paint\n", stdout);
        std::fflush(stdout);
    });
}
