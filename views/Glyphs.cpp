#include "views/Glyphs.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cmath>

const std::array<NavGlyph, 9> NavGlyphs = {{
    {"HelpButton", u"?"},
    {"BefYearBtn", u"<<"},
    {"BefMonBtn", u"<"},
    {"TodayBtn", u"■"},
    {"NxtMonBtn", u">"},
    {"NxtYearBtn", u">>"},
    {"BefWekBtn", u"<"},
    {"TodayBtn2", u"■"},
    {"NxtWekBtn", u">"},
}};

QImage MakeTextGlyphImage(const QFont &font, const QString &text, const QColor &background,
                          const QColor &textColor, qreal devicePixelRatio)
{
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text) + 4, metrics.height() + 4);
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(static_cast<int>(std::ceil(size.width() * ratio)),
                 static_cast<int>(std::ceil(size.height() * ratio)), QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(ratio);
    const QRgb keyColour = background.rgb();
    image.fill(keyColour);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(textColor);
        painter.setBrush(Qt::NoBrush);
        painter.drawText(QPointF(2, 2 + metrics.ascent()), text);
    }
    // The background colour is the transparent one; smoothed edge pixels keep
    // their blend with it, as they would show on the window.
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == keyColour)
                line[x] = 0;
        }
    }
    return image;
}

void MakeTextGlyph(QAbstractButton *button, const QString &text, const QColor &background,
                   const QColor &textColor)
{
    if (!button)
        return;
    const QImage glyph = MakeTextGlyphImage(button->font(), text, background, textColor,
                                            button->devicePixelRatioF());
    if (glyph.isNull())
        return;
    button->setIcon(QIcon(QPixmap::fromImage(glyph)));
    button->setIconSize(glyph.deviceIndependentSize().toSize());
}

int MakeNavGlyphs(QWidget *window, const QColor &background, const QColor &textColor)
{
    if (!window)
        return 0;
    int found = 0;
    for (const NavGlyph &glyph : NavGlyphs) {
        auto *button = window->findChild<QAbstractButton *>(QLatin1String(glyph.button));
        if (!button)
            continue;
        MakeTextGlyph(button, QString::fromUtf16(glyph.text), background, textColor);
        ++found;
    }
    return found;
}
