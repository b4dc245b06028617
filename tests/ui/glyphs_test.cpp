/*
 * Checks the small pictures that turn short texts such as "<<" into button icons. The plain
 * picture is tested first, for its size, colours, transparency and scaling. It then serves as the
 * expected result for the icon on a button, which is painted at several device pixel ratios and
 * compared pixel for pixel. Last, a window with named buttons shows that each text reaches its own
 * button. Sizes are worked out from the font's metrics, so the tests hold with different fonts.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QToolButton>
#include <QWidget>

#include "views/Glyphs.h"

namespace {

const QColor kBackground(30, 60, 90);
const QColor kText(250, 240, 10);

TEST(Glyphs, TextGlyphSizeColoursAndTransparency)
{
    QFont font;
    font.setPixelSize(16);
    for (const QString text : {QStringLiteral("<<"), QStringLiteral("■"), QStringLiteral("?")}) {
        const QImage glyph = MakeTextGlyphImage(font, text, kBackground, kText);
        const QFontMetrics metrics(font);
        // The 4 is a border of two pixels on each side: a text 18 pixels wide needs a picture 22
        // wide.
        ASSERT_EQ(glyph.size(), QSize(metrics.horizontalAdvance(text) + 4, metrics.height() + 4))
            << text.toStdString();
        int inked = 0;
        int drawn = 0;
        int transparent = 0;
        for (int y = 0; y < glyph.height(); ++y) {
            for (int x = 0; x < glyph.width(); ++x) {
                const QRgb pixel = glyph.pixel(x, y);
                ASSERT_NE(pixel, kBackground.rgb()) << "the background colour stays transparent";
                // An exact match with the opaque text colour counts as inked, while drawn takes in
                // all fully opaque pixels. Softened edge pixels may therefore occur, but the pure
                // colour has to appear somewhere.
                inked += pixel == kText.rgb() ? 1 : 0;
                drawn += qAlpha(pixel) == 255 ? 1 : 0;
                transparent += qAlpha(pixel) == 0 ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 0) << text.toStdString();
        EXPECT_GT(drawn, 8) << text.toStdString();
        EXPECT_GT(transparent, glyph.width() * glyph.height() / 2) << text.toStdString();
        // The two-pixel border is never drawn on.
        for (int x = 0; x < glyph.width(); ++x)
            EXPECT_EQ(qAlpha(glyph.pixel(x, 0)), 0);
    }
}

TEST(Glyphs, DevicePixelRatioScalesThePicture)
{
    QFont font;
    font.setPixelSize(16);
    const QImage normal = MakeTextGlyphImage(font, QStringLiteral(">"), kBackground, kText, 1.0);
    const QImage doubled = MakeTextGlyphImage(font, QStringLiteral(">"), kBackground, kText, 2.0);
    // Twice the pixels but the same logical size, so the icon grows sharper and not larger.
    EXPECT_EQ(doubled.size(), normal.size() * 2);
    EXPECT_EQ(doubled.deviceIndependentSize(), QSizeF(normal.size()));
}

// The icon painted at (3, 5) on a canvas of the ratio, as a window's painter
// would draw it.
QImage PaintedAt(const QIcon &icon, const QSize &iconSize, qreal ratio)
{
    QImage canvas(qRound(60 * ratio), qRound(50 * ratio), QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter starts, so that (3, 5) and the icon size count as logical
    // units. At ratio 1.5 the canvas has 90 x 75 pixels.
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(QPoint(3, 5), iconSize));
    return canvas;
}

TEST(Glyphs, ButtonGlyphFollowsTheRatioItIsPaintedAt)
{
    // A window that moves to a screen of another ratio paints its buttons at
    // that ratio: the glyph must be the one made for it, not the first one
    // enlarged.
    QToolButton button;
    QFont font;
    font.setPixelSize(16);
    button.setFont(font);
    MakeTextGlyph(&button, QStringLiteral("<<"), kBackground, kText);
    const QSize iconSize = button.iconSize();
    // The closing 1.0 shows that pictures made for larger ratios do not replace the first one.
    for (const qreal ratio : {1.0, 2.0, 1.5, 1.0}) {
        SCOPED_TRACE(ratio);
        const QImage glyph = MakeTextGlyphImage(font, QStringLiteral("<<"), kBackground, kText, ratio);
        ASSERT_EQ(glyph.deviceIndependentSize().toSize(), iconSize);
        EXPECT_EQ(PaintedAt(button.icon(), iconSize, ratio), PaintedAt(QIcon(QPixmap::fromImage(glyph)), iconSize, ratio));
        // The styles ask for a pixmap at the ratio of the device.
        const QPixmap pixmap = button.icon().pixmap(iconSize, ratio);
        EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
        // QImage compares unequal when the formats differ, so the pixmap's image is converted
        // first.
        EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32), glyph);
    }
}

TEST(Glyphs, NavGlyphsGoToTheNamedButtons)
{
    QWidget window;
    std::vector<QToolButton *> buttons;
    for (const NavGlyph &glyph : NavGlyphs) {
        if (QLatin1String(glyph.button) == QLatin1String("TodayBtn2"))
            continue; // a window without the week view's middle button
        auto *button = new QToolButton(&window);
        button->setObjectName(QLatin1String(glyph.button));
        buttons.push_back(button);
    }
    // TodayBtn2 has no button here, so it must be passed over without ending the run and without
    // being counted.
    EXPECT_EQ(MakeNavGlyphs(&window, kBackground, kText), 8);
    for (QToolButton *button : buttons) {
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        const QFontMetrics metrics(button->font());
        EXPECT_EQ(button->iconSize().height(), metrics.height() + 4);
    }
    const auto *help = window.findChild<QToolButton *>(QStringLiteral("HelpButton"));
    const auto *nextYear = window.findChild<QToolButton *>(QStringLiteral("NxtYearBtn"));
    const auto *nextMonth = window.findChild<QToolButton *>(QStringLiteral("NxtMonBtn"));
    ASSERT_TRUE(help && nextYear && nextMonth);
    const QFontMetrics metrics(nextYear->font());
    // Widths tell which text a button received: ">>" is wider than ">". One button's metrics serve
    // all three, which relies on their sharing a font.
    EXPECT_EQ(help->iconSize().width(), metrics.horizontalAdvance(QStringLiteral("?")) + 4);
    EXPECT_EQ(nextYear->iconSize().width(), metrics.horizontalAdvance(QStringLiteral(">>")) + 4);
    EXPECT_EQ(nextMonth->iconSize().width(), metrics.horizontalAdvance(QStringLiteral(">")) + 4);
    EXPECT_EQ(MakeNavGlyphs(nullptr, kBackground, kText), 0);
}

} // namespace
