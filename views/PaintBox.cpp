#include "views/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "views/AccessibleItems.h"

PaintBox::PaintBox(const QString &name, QWidget *parent) : QWidget(parent)
{
    // Before any box can be asked for its interface.
    InstallPaintBoxAccessibility();
    setObjectName(name);
    setAutoFillBackground(true);
}

void PaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    emit Paint(painter);
}

void PaintBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y(), false);
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y(), true);
}

void PaintBox::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    emit MouseWheel(delta);
}
