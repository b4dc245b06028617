#include "notice/ModalScr.h"

#include <QPalette>

TModalScrForm::TModalScrForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("ModalScrForm"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    setWindowOpacity(0.0);
    setEnabled(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(400, 320);
}
