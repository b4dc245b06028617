// The option pages in the default 720 x 540 window: every tab in view
// without scroll arrows, and no page wider than its place.
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "UiTestUtil.h"

namespace {

using OptionPagesTest = WindowTest;

TEST_F(OptionPagesTest, EveryTabAndPageIsReachableWithoutScrollingSideways)
{
    auto form = Start();
    ASSERT_EQ(form->frameGeometry().size(), QSize(720, 540));
    form->RzPageControl1->setCurrentWidget(form->OptSheet);
    QTabWidget *pages = form->RzPageControl2;
    QTabBar *tabs = pages->findChild<QTabBar *>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 7);
    QCoreApplication::processEvents();
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        const QRect tab = tabs->tabRect(i);
        EXPECT_GE(tab.left(), 0);
        EXPECT_LE(tab.right(), tabs->width() - 1);
        EXPECT_LE(tabs->mapTo(pages, tab.topRight()).x(), pages->width() - 1);
    }
    for (const QToolButton *arrow : tabs->findChildren<QToolButton *>())
        EXPECT_FALSE(arrow->isVisible());

    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QCoreApplication::processEvents();
        SCOPED_TRACE(pages->tabText(i).toStdString());
        const QScrollArea *scroll = pages->currentWidget()->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
    }
}

} // namespace
