#include "notice/Unit2.h"

TTodayMsgForm::TTodayMsgForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TodayMsgForm"));
    setWindowTitle(QStringLiteral("本日のお知らせ"));
    resize(256, 344);
    setMinimumSize(160, 200);
    setModal(true);
}
