#include "platform/linux/qt/ScreenPixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformscreen.h>

namespace pinkeys {

// The platform screen's geometry is the native one, before Qt divides it by the scale factor; the
// windowing system reports it (X RandR, Wayland outputs) and every platform plugin has it.
QSize DevicePixelSize(const QScreen& screen) {
    const QPlatformScreen* platformScreen = screen.handle();
    return platformScreen ? platformScreen->geometry().size() : QSize();
}

QSize PrimaryScreenDevicePixelSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? DevicePixelSize(*screen) : QSize();
}

} // namespace pinkeys
