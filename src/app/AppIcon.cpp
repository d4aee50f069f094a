/*
 * Serves the application icon from two sources: ready-made pixels for square pixmaps in Normal
 * mode at a listed size, and the SVG resource for everything else. Each is turned into a Qt object
 * on first request and kept in the engine for later ones.
 */
#include "app/AppIcon.h"

#include "app/AppIconPixels.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <vector>

namespace pinkeys {
namespace {

class AppIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        svg().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The sizes drawn beforehand are pixels of the program (the four sizes X11 asks for a window
        // icon at start, without loading an image reader or the SVG renderer).
        if (mode == QIcon::Normal && size.width() == size.height()) {
            const std::vector<IconPixels>& drawnSizes = WindowIconPixels();
            for (std::size_t i = 0; i < drawnSizes.size(); ++i) {
                const IconPixels& drawn = drawnSizes[i];
                if (size.width() != drawn.size)
                    continue;
                // QImage wraps the array without copying it; at four bytes a pixel the rows need
                // no padding.
                if (drawn_[i].isNull())
                    drawn_[i] = QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(drawn.pixels),
                                                          drawn.size, drawn.size, QImage::Format_ARGB32));
                return drawn_[i];
            }
        }
        return svg().pixmap(size, mode, state);
    }

    // The SVG scales, so any requested size is granted unchanged.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QString key() const override { return QStringLiteral("pinkeys"); }

    // The copy takes along the pixmaps and SVG icon made so far; the caller owns it.
    QIconEngine* clone() const override { return new AppIconEngine(*this); }

private:
    QIcon& svg() {
        if (svg_.isNull())
            svg_ = QIcon(QStringLiteral(":/pinkeys/pinkeys.svg"));
        return svg_;
    }

    // Slot i belongs to entry i of WindowIconPixels(); a null pixmap means not made yet.
    std::vector<QPixmap> drawn_ = std::vector<QPixmap>(WindowIconPixels().size());
    QIcon svg_;
};

} // namespace

QIcon AppIcon() {
    // QIcon takes ownership of the engine.
    return QIcon(new AppIconEngine);
}

} // namespace pinkeys
