/*
 * Lets a test act on a picker whose modal show blocks the caller. A PickerDriver must exist before
 * the picker opens: its timer ticks in the picker's own event loop and hands the first visible one
 * to the test. The mouse helpers go through PickerMouse, which turns device pixels into logical
 * ones.
 */
#include "PickerTestSupport.h"

#include "picker/TForm2.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QtEndian>

namespace pinkeys {

PickerDriver::PickerDriver(std::function<void(TForm2&)> act) : act_(std::move(act)) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &PickerDriver::poll);
    timer_.start();
}

void PickerDriver::poll() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* picker = qobject_cast<TForm2*>(widget);
        if (!picker || !picker->isVisible())
            continue;
        // Stopped before act_ runs, because an act that spins the event loop would otherwise be
        // called again.
        timer_.stop();
        ran_ = true;
        act_(*picker);
        if (picker->isVisible()) {
            leftOpen_ = true;
            picker->close();
        }
        return;
    }
}

void PickerMouse(TForm2& picker, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                 QPoint device) {
    // At a ratio of 2, device pixel (121, 45) becomes (60.5, 22.5).
    const QPointF local = QPointF(device) / picker.devicePixelRatioF();
    QMouseEvent event(type, local, picker.mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&picker, &event);
}

void PickerPress(TForm2& picker, QPoint device, Qt::MouseButton button) {
    PickerMouse(picker, QEvent::MouseButtonPress, button, button, device);
}

void PickerMove(TForm2& picker, QPoint device, Qt::MouseButtons buttons) {
    PickerMouse(picker, QEvent::MouseMove, Qt::NoButton, buttons, device);
}

void PickerRelease(TForm2& picker, QPoint device, Qt::MouseButton button) {
    // A release reports the buttons still held, here none.
    PickerMouse(picker, QEvent::MouseButtonRelease, button, Qt::NoButton, device);
}

void PickerClick(TForm2& picker, QPoint device) {
    PickerPress(picker, device);
    PickerRelease(picker, device);
}

TempCurrentDir::TempCurrentDir() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}

TempCurrentDir::~TempCurrentDir() {
    // Leaves the directory before dir_ deletes it.
    QDir::setCurrent(previous_);
}

BmpHeader ReadBmpHeader(const QByteArray& file) {
    BmpHeader h;
    // 54 bytes are the 14-byte file header plus the 40-byte info header.
    if (file.size() < 54 || !file.startsWith("BM"))
        return h;
    const uchar* p = reinterpret_cast<const uchar*>(file.constData());
    h.valid = true;
    h.fileSize = qFromLittleEndian<quint32>(p + 2);
    h.pixelOffset = qFromLittleEndian<quint32>(p + 10);
    h.infoSize = qFromLittleEndian<quint32>(p + 14);
    h.width = qFromLittleEndian<qint32>(p + 18);
    // Signed, because BMP marks top-down rows by a negative height.
    h.height = qFromLittleEndian<qint32>(p + 22);
    h.bitsPerPixel = qFromLittleEndian<quint16>(p + 28);
    h.compression = qFromLittleEndian<quint32>(p + 30);
    return h;
}

} // namespace pinkeys
