#include "views/Glyphs.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <utility>
#include <vector>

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

namespace {

// The glyph as an icon that is drawn at the pixel ratio it is painted at: a
// window moved to a screen of another ratio gets a picture made for that
// ratio, not the one it was made with enlarged. One picture per ratio is
// made when first painted and kept; each is an ordinary pixmap icon, so the
// disabled and active looks are the style's as before.
class TextGlyphEngine : public QIconEngine {
public:
    TextGlyphEngine(const QFont &font, const QString &text, const QColor &background, const QColor &textColor)
        : font_(font), text_(text), background_(background), textColor_(textColor)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter && painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        IconAt(ratio).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // size in device pixels, as the styles ask at a ratio of 1.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return IconAt(1.0).pixmap(size, 1.0, mode, state);
    }
    // size in device pixels at the ratio scale.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return IconAt(scale).pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return IconAt(1.0).actualSize(size, mode, state);
    }
    QIconEngine *clone() const override { return new TextGlyphEngine(*this); }

private:
    const QIcon &IconAt(qreal ratio)
    {
        if (!(ratio > 0))
            ratio = 1.0;
        for (const auto &[madeAt, icon] : icons_) {
            if (madeAt == ratio)
                return icon;
        }
        // A few screens' ratios at most; more means something keeps asking
        // for odd ones, so start over.
        constexpr size_t kKeptRatios = 8;
        if (icons_.size() >= kKeptRatios)
            icons_.clear();
        const QImage glyph = MakeTextGlyphImage(font_, text_, background_, textColor_, ratio);
        icons_.emplace_back(ratio, glyph.isNull() ? QIcon() : QIcon(QPixmap::fromImage(glyph)));
        return icons_.back().second;
    }

    QFont font_;
    QString text_;
    QColor background_;
    QColor textColor_;
    std::vector<std::pair<qreal, QIcon>> icons_;
};

} // namespace

void MakeTextGlyph(QAbstractButton *button, const QString &text, const QColor &background,
                   const QColor &textColor)
{
    if (!button)
        return;
    const QFontMetrics metrics(button->font());
    button->setIcon(QIcon(new TextGlyphEngine(button->font(), text, background, textColor)));
    button->setIconSize(QSize(metrics.horizontalAdvance(text) + 4, metrics.height() + 4));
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
