/*
 * Takes a snapshot from the other capture first and turns to the desktop portal only when that one
 * comes back null. The portal path asks over D-Bus, reads the image file named in the reply and
 * cuts the primary screen out of it. The kept portal snapshot is also the switch for live colours:
 * while it is non-null, livePixel reads from it, otherwise from the other capture. Each failed
 * step of the portal path leaves its reason in lastError_ and gives a null image.
 */
#include "platform/linux/qt/PortalScreenCapture.h"

#include "platform/linux/portal/PortalRequest.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include <cmath>

namespace pinkeys {
namespace {

constexpr QRgb Black = 0xff000000;

} // namespace

QImage PrimaryScreenOfShot(const QImage& shot, QRect desktop, QRect primary, QSize primaryDevice) {
    if (shot.isNull() || desktop.isEmpty() || primary.isEmpty())
        return {};
    // Worked out per axis: a 6400 x 2160 shot of a 3200 x 1080 desktop gives 2 and 2.
    const double scaleX = double(shot.width()) / desktop.width();
    const double scaleY = double(shot.height()) / desktop.height();
    // The shot's first pixel is the desktop's top-left, which need not be (0, 0): with a screen to
    // the left of the primary one, desktop may start at x = -1280, and the primary screen at 0
    // then lies 1280 logical pixels in, 2560 in the shot at scale 2.
    const QPoint offset = primary.topLeft() - desktop.topLeft();
    const QRect part(QPoint(qRound(offset.x() * scaleX), qRound(offset.y() * scaleY)),
                     QSize(qRound(primary.width() * scaleX), qRound(primary.height() * scaleY)));
    QImage image = shot.copy(part).convertToFormat(QImage::Format_RGB32);
    if (primaryDevice.isValid() && image.size() != primaryDevice)
        image = image.scaled(primaryDevice, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image.setDevicePixelRatio(1);
    return image;
}

PortalScreenCapture::PortalScreenCapture(ScreenCapture& fallback, std::function<QDBusConnection()> bus,
                                         std::chrono::milliseconds timeout)
    : fallback_(fallback), bus_(std::move(bus)), timeout_(timeout) {}

QImage PortalScreenCapture::grabScreen() {
    QImage image = fallback_.grabScreen();
    if (!image.isNull()) {
        // Dropping the old portal snapshot hands livePixel back to the other capture.
        portalSnapshot_ = QImage();
        return image;
    }
    portalSnapshot_ = portalShot();
    return portalSnapshot_;
}

QImage PortalScreenCapture::portalShot() {
    const QDBusConnection bus = bus_();
    // A second's slack: file systems keep coarse modification times.
    const QDateTime asked = QDateTime::currentDateTime().addSecs(-1);
    const PortalReply reply = CallPortalRequest(bus, QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                QStringLiteral("Screenshot"), {QString()},
                                                {{QStringLiteral("interactive"), false}}, timeout_);
    if (!reply.granted()) {
        lastError_ = reply.answered ? QStringLiteral("the desktop refused the screenshot") : reply.error;
        return {};
    }
    const QUrl uri(reply.results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) {
        lastError_ = QStringLiteral("the screenshot is not a local file: %1").arg(uri.toString());
        return {};
    }
    const QString path = uri.toLocalFile();
    const QImage shot(path);
    // The file was made for this snapshot only: it does not stay behind in the user's pictures.
    if (QFileInfo(path).lastModified() >= asked)
        QFile::remove(path);
    // Tested after the removal, so that a fresh file that cannot be read is removed too.
    if (shot.isNull()) {
        lastError_ = QStringLiteral("the screenshot %1 cannot be read").arg(path);
        return {};
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) {
        lastError_ = QStringLiteral("no screen");
        return {};
    }
    lastError_.clear();
    return PrimaryScreenOfShot(shot, primary->virtualGeometry(), primary->geometry(), fallback_.screenSize());
}

QRgb PortalScreenCapture::livePixel(int x, int y) {
    if (portalSnapshot_.isNull())
        return fallback_.livePixel(x, y);
    if (!portalSnapshot_.rect().contains(x, y))
        return Black;
    // Black has only the alpha bits set, so the OR makes the colour opaque and leaves its channels
    // alone.
    return portalSnapshot_.pixel(x, y) | Black;
}

// Holds for portal snapshots too, as they are resized to this size when it is valid.
QSize PortalScreenCapture::screenSize() const {
    return fallback_.screenSize();
}

} // namespace pinkeys
