// The tab styles of the page tabs and the kind tabs, chosen on the page
// "その他" and applied at once.
#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QTabBar>
#include <QTabWidget>

#include "app/Unit1.h"
#include "model/TabOutline.h"
#include "options/TabStyle.h"
#include "settings/UsrIniFile.h"
#include "views/Painting.h"

namespace {

// A tab bar measures its tabs once; a new shape has other widths.
void Relayout(QTabBar *bar)
{
    QEvent change(QEvent::StyleChange);
    QCoreApplication::sendEvent(bar, &change);
    bar->update();
}

} // namespace

QTabBar *TKalvoranForm::PageTabBar() const
{
    return RzPageControl1->findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly);
}

void TKalvoranForm::CreateTabStyles()
{
    QTabBar *pageTabs = PageTabBar();
    PageTabStyle = new TabShapeStyle(kDefaultPageTabStyle, pageTabs);
    pageTabs->setStyle(PageTabStyle);
    KindTabStyle = new TabShapeStyle(kDefaultKindTabStyle, MemRzTabControl);
    MemRzTabControl->setStyle(KindTabStyle);
    ApplyTabColors();
    connect(TabStyle1ComboBox, &QComboBox::currentIndexChanged, this,
            &TKalvoranForm::TabStyle1ComboBoxChange);
    connect(TabStyle2ComboBox, &QComboBox::currentIndexChanged, this,
            &TKalvoranForm::TabStyle2ComboBoxChange);
}

void TKalvoranForm::FillTabStyleBoxes()
{
    const QString option = QStringLiteral("Option");
    const int pageStyle = TabStyleFromSetting(
        IniFile->ReadInteger(option, QStringLiteral("TabStyle1"), kDefaultPageTabStyle),
        kDefaultPageTabStyle);
    const int kindStyle = TabStyleFromSetting(
        IniFile->ReadInteger(option, QStringLiteral("TabStyle2"), kDefaultKindTabStyle),
        kDefaultKindTabStyle);
    for (QComboBox *box : {static_cast<QComboBox *>(TabStyle1ComboBox),
                           static_cast<QComboBox *>(TabStyle2ComboBox)})
        box->addItems(TabStyleNames());
    TabStyle1ComboBox->setCurrentIndex(pageStyle);
    TabStyle2ComboBox->setCurrentIndex(kindStyle);
    ApplyTabColors();
    TabStyle1ComboBoxChange();
    TabStyle2ComboBoxChange();
}

void TKalvoranForm::TabStyle1ComboBoxChange()
{
    const int style = TabStyle1ComboBox->currentIndex();
    if (style < 0 || !PageTabStyle)
        return;
    PageTabStyle->SetTabStyle(style);
    Relayout(PageTabBar());
}

void TKalvoranForm::TabStyle2ComboBoxChange()
{
    const int style = TabStyle2ComboBox->currentIndex();
    if (style < 0 || !KindTabStyle)
        return;
    KindTabStyle->SetTabStyle(style);
    Relayout(MemRzTabControl);
}

TabColors TKalvoranForm::TabPaintColors() const
{
    TabColors colors;
    colors.fill = SlotColor(ColorSlots[ColorSlot::BackGr]);
    colors.selected = RzPageControl1->palette().color(QPalette::Window);
    colors.outline = RzPageControl1->palette().color(QPalette::Dark);
    return colors;
}

void TKalvoranForm::ApplyTabColors()
{
    const TabColors colors = TabPaintColors();
    if (PageTabStyle) {
        PageTabStyle->SetColors(colors);
        PageTabBar()->update();
    }
    if (KindTabStyle) {
        KindTabStyle->SetColors(colors);
        MemRzTabControl->update();
    }
    TabStyle1ComboBox->SetColors(colors);
    TabStyle2ComboBox->SetColors(colors);
}
