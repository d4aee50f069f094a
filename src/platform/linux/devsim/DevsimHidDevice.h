#pragma once

#include "devsim/protocol/DevsimFrameDecoder.h"
#include "platform/HidController.h"

#include <QElapsedTimer>
#include <QObject>

class QLocalSocket;

namespace pinkeys {

// One connection to a pinkeys-devsim socket, listed as a HID device once the simulator's hello has
// arrived. GUI thread only; owned by DevsimHidController. An exception thrown by the data handler leaves
// through the event loop, and the next report is handled all the same.
class DevsimHidDevice : public QObject, public HidDevice {
    Q_OBJECT
public:
    DevsimHidDevice(const QString& socketPath, QObject* parent);
    ~DevsimHidDevice() override;

    // Connects; listed() or gone() follow.
    void start();
    const QString& socketPath() const { return path_; }
    bool isListed() const { return state_ == State::Listed; }
    bool isGone() const { return state_ == State::Gone; }
    bool isReserved() const { return reserved_; }
    // How long the device was listed before its connection ended; 0 when it never was.
    qint64 listedForMs() const { return listedForMs_; }
    void setReserved(bool reserved);

    std::uint16_t vendorId() const override { return hello_.vendorId; }
    std::uint16_t productId() const override { return hello_.productId; }
    QString serialNumber() const override { return hello_.serialNumber; }
    QString path() const override { return path_; }
    int inputReportLength() const override { return hello_.inputReportLength; }
    int outputReportLength() const override { return hello_.outputReportLength; }
    // A connected simulator can always be read and written.
    bool readWriteAccess() const override { return true; }
    void setDataHandler(DataHandler handler) override;
    int write(const std::uint8_t* buffer, int count) override;

signals:
    // The hello arrived: the device is plugged in.
    void listed();
    // The connection ended or failed; wasListed tells whether the device had been listed.
    void gone(bool wasListed);

private:
    enum class State { Connecting, Listed, Gone };
    void onConnected();
    void pump();
    // False when the connection must end.
    bool handleFrame(const DevsimFrame& frame);
    void deliver(const QByteArray& report);
    void end();

    QString path_;
    QLocalSocket* socket_;
    DevsimFrameDecoder decoder_;
    DevsimHello hello_;
    DataHandler handler_;
    State state_ = State::Connecting;
    QElapsedTimer listedSince_;
    qint64 listedForMs_ = 0;
    bool reserved_ = false;
    bool pumping_ = false;
};

} // namespace pinkeys
