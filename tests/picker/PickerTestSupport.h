#pragma once

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace pinkeys {

class TForm2;

// Acts on the next picker that is shown (from inside its modal show), once. A picker that is still
// open after act is closed with its close command, so that a failed check never hangs the test.
class PickerDriver : public QObject {
public:
    explicit PickerDriver(std::function<void(TForm2&)> act);
    bool ran() const { return ran_; }
    // The picker was still open when act returned.
    bool leftOpen() const { return leftOpen_; }

private:
    void poll();

    std::function<void(TForm2&)> act_;
    QTimer timer_;
    bool ran_ = false;
    bool leftOpen_ = false;
};

// Mouse events on the picker at device pixels, sent as the window system would (the position is the
// logical one, fractional when the desktop scales).
void PickerMouse(TForm2& picker, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                 QPoint device);
void PickerPress(TForm2& picker, QPoint device, Qt::MouseButton button = Qt::LeftButton);
void PickerMove(TForm2& picker, QPoint device, Qt::MouseButtons buttons = Qt::LeftButton);
void PickerRelease(TForm2& picker, QPoint device, Qt::MouseButton button = Qt::LeftButton);
void PickerClick(TForm2& picker, QPoint device);

// Makes a fresh temporary directory the current directory for its lifetime.
class TempCurrentDir {
public:
    TempCurrentDir();
    ~TempCurrentDir();
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// The fields of a BMP file's headers that tell its layout.
struct BmpHeader {
    bool valid = false; // "BM" and at least both headers
    quint32 fileSize = 0;
    quint32 pixelOffset = 0;
    quint32 infoSize = 0;
    qint32 width = 0;
    qint32 height = 0;
    quint16 bitsPerPixel = 0;
    quint32 compression = 0;
};
BmpHeader ReadBmpHeader(const QByteArray& file);

} // namespace pinkeys
