#include "app/AppIcon.h"

#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSysInfo>

#include <array>

#include <png.h>

namespace pinkeys {
namespace {

constexpr std::array DrawnSizes{16, 32, 64, 128};

// A PNG file of the resources, read with libpng (which Qt's own PNG reader uses as well): QImageReader
// would first load every image format plugin to ask whether one of them reads PNG.
QImage ReadPng(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.constData(), static_cast<std::size_t>(data.size())))
        return {};
    // QImage::Format_ARGB32 holds 0xAARRGGBB words: B, G, R, A bytes on a little-endian machine.
    png.format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_ARGB32);
    if (image.isNull() || !png_image_finish_read(&png, nullptr, image.bits(),
                                                 static_cast<png_int_32>(image.bytesPerLine()), nullptr)) {
        png_image_free(&png);
        return {};
    }
    return image;
}

class AppIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        svg().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (mode == QIcon::Normal && size.width() == size.height()) {
            for (std::size_t i = 0; i < DrawnSizes.size(); ++i) {
                if (size.width() != DrawnSizes[i])
                    continue;
                QPixmap& drawn = drawn_[i];
                if (drawn.isNull())
                    drawn = QPixmap::fromImage(
                        ReadPng(QStringLiteral(":/pinkeys/icons/pinkeys-%1.png").arg(DrawnSizes[i])));
                if (!drawn.isNull())
                    return drawn;
            }
        }
        return svg().pixmap(size, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QString key() const override { return QStringLiteral("pinkeys"); }

    QIconEngine* clone() const override { return new AppIconEngine(*this); }

private:
    QIcon& svg() {
        if (svg_.isNull())
            svg_ = QIcon(QStringLiteral(":/pinkeys/pinkeys.svg"));
        return svg_;
    }

    std::array<QPixmap, DrawnSizes.size()> drawn_;
    QIcon svg_;
};

} // namespace

QIcon AppIcon() {
    return QIcon(new AppIconEngine);
}

} // namespace pinkeys
