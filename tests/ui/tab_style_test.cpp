// Tab styles: the stored choice and its default, the tabs painted in the
// chosen shape at once, and the previews of the two style lists.
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

#include "IniLines.h"
#include "UiTestUtil.h"
#include "model/TabOutline.h"
#include "options/TabStyle.h"
#include "views/Painting.h"

namespace {

QImage Grab(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class TabStyleWindowTest : public WindowTest {
protected:
    QString Option(const QString &key) const
    {
        return IniValue(Lines(IniPath()), QStringLiteral("Option"), key);
    }
};

struct StoredCase {
    const char *settings; // [Option] lines
    int page, kind;       // styles in effect
    const char *written1, *written2;
};

// Out-of-range indexes read as the defaults SingleSlant (4) and BackSlant (0).
const StoredCase kStoredCases[] = {
    {"", 4, 0, "4", "0"},
    {"TabStyle1=2\nTabStyle2=5\n", 2, 5, "2", "5"},
    {"TabStyle1=99\nTabStyle2=-1\n", 4, 0, "4", "0"},
    {"TabStyle1=6\nTabStyle2=x\n", 4, 0, "4", "0"},
};

TEST_F(TabStyleWindowTest, StoredStylesAndTheirDefaults)
{
    for (const StoredCase &c : kStoredCases) {
        SCOPED_TRACE(c.settings);
        WriteIni(QStringLiteral("[Option]\n") + QLatin1String(c.settings));
        {
            auto form = Start();
            EXPECT_EQ(form->TabStyle1ComboBox->count(), kTabStyleCount);
            EXPECT_EQ(form->TabStyle1ComboBox->itemText(0), QStringLiteral("BackSlant"));
            EXPECT_EQ(form->TabStyle2ComboBox->itemText(5), QStringLiteral("SquareCorners"));
            EXPECT_EQ(form->TabStyle1ComboBox->currentIndex(), c.page);
            EXPECT_EQ(form->TabStyle2ComboBox->currentIndex(), c.kind);
            EXPECT_EQ(form->PageTabStyle->TabStyleIndex(), c.page);
            EXPECT_EQ(form->KindTabStyle->TabStyleIndex(), c.kind);
            ASSERT_TRUE(form->close());
        }
        EXPECT_EQ(Option(QStringLiteral("TabStyle1")), QLatin1String(c.written1));
        EXPECT_EQ(Option(QStringLiteral("TabStyle2")), QLatin1String(c.written2));
    }
}

// The tabs after a choice look as after a restart with that choice, and not
// as before it.
TEST_F(TabStyleWindowTest, ChosenShapePaintedAtOnce)
{
    QImage pageBefore, kindBefore, pageAfter, kindAfter;
    {
        auto form = Start();
        pageBefore = Grab(form->PageTabBar());
        kindBefore = Grab(form->MemRzTabControl);
        form->TabStyle1ComboBox->setCurrentIndex(TabStyle::DoubleSlant);
        form->TabStyle2ComboBox->setCurrentIndex(TabStyle::RoundCorners);
        EXPECT_EQ(form->PageTabStyle->TabStyleIndex(), TabStyle::DoubleSlant);
        EXPECT_EQ(form->KindTabStyle->TabStyleIndex(), TabStyle::RoundCorners);
        // The tab widget lays its tab bar out when the events come round.
        QCoreApplication::processEvents();
        pageAfter = Grab(form->PageTabBar());
        kindAfter = Grab(form->MemRzTabControl);
        ASSERT_TRUE(form->close());
    }
    EXPECT_NE(pageAfter, pageBefore);
    EXPECT_NE(kindAfter, kindBefore);
    EXPECT_EQ(Option(QStringLiteral("TabStyle1")), QStringLiteral("2"));
    EXPECT_EQ(Option(QStringLiteral("TabStyle2")), QStringLiteral("3"));

    auto restarted = Start();
    EXPECT_EQ(restarted->PageTabBar()->size(), pageAfter.size());
    EXPECT_EQ(restarted->MemRzTabControl->size(), kindAfter.size());
    EXPECT_EQ(Grab(restarted->PageTabBar()), pageAfter);
    EXPECT_EQ(Grab(restarted->MemRzTabControl), kindAfter);
}

TEST_F(TabStyleWindowTest, TabsTakeTheirColoursFromOnePlace)
{
    auto form = Start();
    const TabColors colors = form->TabPaintColors();
    EXPECT_EQ(form->PageTabStyle->Colors(), colors);
    EXPECT_EQ(form->KindTabStyle->Colors(), colors);
    EXPECT_EQ(form->TabStyle1ComboBox->Colors(), colors);
    EXPECT_EQ(colors.fill, SlotColor(form->ColorSlots[ColorSlot::BackGr]));

    // A new background colour reaches the unselected kind tabs.
    const QImage before = Grab(form->MemRzTabControl);
    form->ColorSlots[ColorSlot::BackGr] = 0x0000FF; // red, as a TColor
    form->ApplyTabColors();
    EXPECT_EQ(form->KindTabStyle->Colors().fill, QColor(255, 0, 0));
    const QImage after = Grab(form->MemRzTabControl);
    EXPECT_NE(after, before);
}

// ---- Previews ---------------------------------------------------------------

const TabColors kPreviewColors{QColor(10, 200, 10), QColor(240, 240, 240), QColor(0, 0, 120)};

QImage Preview(const QComboBox &box, int style, bool selected)
{
    QImage image(80, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    TabStyleComboBoxDrawItem(canvas, box, style, selected, QRect(0, 0, 80, 20), kPreviewColors);
    return image;
}

struct PixelCase {
    int style;
    int tag; // 0: tabs above (TabStyle1ComboBox), 1: below (TabStyle2ComboBox)
    QPoint at;
    enum Expect { Fill, Outline, Window } expect;
};

// Item 80 x 20: a = 4, e = 64, t = 2, b = 18, h = 16. BackSlant above has
// its slant from (4, 18) to (20, 2); below, from (4, 2) to (20, 18).
// SquareCorners fills 4..64 x 2..18.
const PixelCase kPixelCases[] = {
    {TabStyle::SquareCorners, 0, {30, 10}, PixelCase::Fill},
    {TabStyle::SquareCorners, 0, {4, 10}, PixelCase::Outline},
    {TabStyle::SquareCorners, 0, {64, 10}, PixelCase::Outline},
    {TabStyle::SquareCorners, 0, {30, 2}, PixelCase::Outline},
    {TabStyle::SquareCorners, 0, {2, 10}, PixelCase::Window},
    {TabStyle::SquareCorners, 0, {70, 10}, PixelCase::Window},
    {TabStyle::SquareCorners, 0, {30, 0}, PixelCase::Window},
    {TabStyle::BackSlant, 0, {8, 15}, PixelCase::Fill},
    {TabStyle::BackSlant, 0, {8, 5}, PixelCase::Window},
    {TabStyle::BackSlant, 0, {20, 2}, PixelCase::Outline},
    {TabStyle::BackSlant, 1, {8, 15}, PixelCase::Window},
    {TabStyle::BackSlant, 1, {8, 5}, PixelCase::Fill},
    {TabStyle::BackSlant, 1, {20, 18}, PixelCase::Outline},
    {TabStyle::BackSlant, 1, {40, 10}, PixelCase::Fill},
};

TEST_F(TabStyleWindowTest, PreviewPixels)
{
    auto form = Start();
    const QComboBox *boxes[] = {form->TabStyle1ComboBox, form->TabStyle2ComboBox};
    const QColor window = form->TabStyle1ComboBox->palette().color(QPalette::Base);
    for (const PixelCase &c : kPixelCases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " tag " << c.tag << " at "
                                        << c.at.x() << "," << c.at.y());
        const QImage image = Preview(*boxes[c.tag], c.style, false);
        const QColor expected = c.expect == PixelCase::Fill      ? kPreviewColors.fill
                                : c.expect == PixelCase::Outline ? kPreviewColors.outline
                                                                 : window;
        EXPECT_EQ(image.pixelColor(c.at), expected);
    }
}

TEST_F(TabStyleWindowTest, SelectedPreviewOnTheHighlightColour)
{
    auto form = Start();
    const QImage image = Preview(*form->TabStyle1ComboBox, TabStyle::SingleSlant, true);
    EXPECT_EQ(image.pixelColor(72, 10),
              form->TabStyle1ComboBox->palette().color(QPalette::Highlight));
    EXPECT_EQ(image.pixelColor(30, 10), kPreviewColors.fill);
    // No text: the area right of the tab is one colour.
    for (int x = 66; x < 80; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(image.pixelColor(x, y), image.pixelColor(72, 10)) << x << "," << y;
}

} // namespace
