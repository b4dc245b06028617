#include "app/AppIcon.h"

#include <array>
#include <map>

#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace {

// Rendered from the scalable picture at build time, one picture per size:
// no SVG library is loaded at start, and the icon shows even where Qt's SVG
// plugins are not installed.
constexpr std::array<int, 8> kSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// Reads only the picture a size asks for, when it is asked (a QIcon made
// with addFile decodes every file at once).
class IconSizesEngine : public QIconEngine {
public:
    IconSizesEngine *clone() const override { return new IconSizesEngine(*this); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int size : kSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        const int pixels = qMax(1, qRound(qMax(size.width(), size.height()) * scale));
        // The smallest picture at least that large, else the largest.
        int picked = kSizes.back();
        for (int candidate : kSizes) {
            if (candidate >= pixels) {
                picked = candidate;
                break;
            }
        }
        QImage &image = images_[picked];
        if (image.isNull()) {
            QImageReader reader(QStringLiteral(":/icons/%1x%1/kalvoran.png").arg(picked), "png");
            // Told the format, Qt does not load every image plugin to ask it.
            reader.setAutoDetectImageFormat(false);
            image = reader.read();
        }
        QPixmap pixmap = QPixmap::fromImage(
            image.width() == pixels ? image
                                    : image.scaled(pixels, pixels, Qt::KeepAspectRatio,
                                                   Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }

private:
    std::map<int, QImage> images_;
};

} // namespace

QIcon KalvoranIcon()
{
    return QIcon(new IconSizesEngine);
}

QPixmap KalvoranIconPixmap(int size, qreal devicePixelRatio)
{
    return KalvoranIcon().pixmap(QSize(size, size), devicePixelRatio);
}
