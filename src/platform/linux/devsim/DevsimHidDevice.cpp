#include "platform/linux/devsim/DevsimHidDevice.h"

#include "devsim/protocol/DevsimSocketFolder.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <utility>

namespace pinkeys {

namespace {
// Bounds what is read ahead of the handler; the simulator sees back-pressure beyond it.
constexpr qint64 kReadBufferBytes = 16 * 1024;
constexpr qint64 kChunkBytes = 4096;
} // namespace

DevsimHidDevice::DevsimHidDevice(const QString& socketPath, QObject* parent)
    : QObject(parent), path_(socketPath), socket_(new QLocalSocket(this)) {
    socket_->setReadBufferSize(kReadBufferBytes);
    connect(socket_, &QLocalSocket::connected, this, &DevsimHidDevice::onConnected);
    connect(socket_, &QLocalSocket::readyRead, this, &DevsimHidDevice::pump);
    connect(socket_, &QLocalSocket::disconnected, this, &DevsimHidDevice::end);
    connect(socket_, &QLocalSocket::errorOccurred, this, &DevsimHidDevice::end);
}

DevsimHidDevice::~DevsimHidDevice() {
    socket_->disconnect(this);
}

void DevsimHidDevice::start() {
    socket_->connectToServer(path_);
}

void DevsimHidDevice::onConnected() {
    if (!devsimPeerIsSameUser(socket_->socketDescriptor())) {
        qWarning("pinkeys: ignoring simulator socket %s of another user", qPrintable(path_));
        end();
    }
}

void DevsimHidDevice::setReserved(bool reserved) {
    reserved_ = reserved;
    if (!reserved)
        handler_ = nullptr;
}

void DevsimHidDevice::setDataHandler(DataHandler handler) {
    handler_ = std::move(handler);
}

int DevsimHidDevice::write(const std::uint8_t* buffer, int count) {
    if (state_ != State::Listed || !buffer || count <= 0)
        return 0;
    const QByteArray frame = encodeDevsimFrame(DevsimFrameType::OutputReport,
                                               QByteArray(reinterpret_cast<const char*>(buffer), count));
    if (frame.isEmpty() || socket_->write(frame) != frame.size())
        return 0;
    socket_->flush();
    return count;
}

// Reads one frame at a time and hands each report to the handler before reading on. A nested event
// loop inside the handler does not re-enter: the outer pass reads what arrived meanwhile.
void DevsimHidDevice::pump() {
    if (pumping_)
        return;
    QPointer<DevsimHidDevice> alive(this);
    pumping_ = true;
    while (state_ != State::Gone) {
        DevsimFrame frame;
        const auto result = decoder_.next(frame);
        if (result == DevsimFrameDecoder::Result::Malformed) {
            end();
            break;
        }
        if (result == DevsimFrameDecoder::Result::NeedMore) {
            const QByteArray chunk = socket_->read(kChunkBytes);
            if (chunk.isEmpty())
                break;
            decoder_.feed(chunk);
            continue;
        }
        if (!handleFrame(frame)) {
            if (alive)
                end();
            break;
        }
        if (!alive)
            return;
    }
    if (alive)
        pumping_ = false;
}

bool DevsimHidDevice::handleFrame(const DevsimFrame& frame) {
    if (state_ == State::Connecting) {
        if (frame.type != DevsimFrameType::Hello)
            return false;
        const auto hello = decodeDevsimHello(frame.payload);
        if (!hello)
            return false;
        hello_ = *hello;
        state_ = State::Listed;
        listedSince_.start();
        emit listed();
        return true;
    }
    if (frame.type != DevsimFrameType::InputReport)
        return false;
    deliver(frame.payload);
    return true;
}

void DevsimHidDevice::deliver(const QByteArray& report) {
    if (!handler_ || !reserved_)
        return;
    // The read buffer is as long as the input report and zeroed; a longer report is cut.
    QByteArray buffer(hello_.inputReportLength, '\0');
    const int read = std::min(hello_.inputReportLength, static_cast<int>(report.size()));
    std::copy_n(report.constData(), read, buffer.data());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.constData());
    const DataHandler handler = handler_;
    try {
        handler(*this, bytes[0], bytes + 1, read - 1);
    } catch (...) {
        // This runs inside the socket's own signal, which must not be unwound: the error is raised
        // again from the event loop, and the reports behind it are read on at once.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [error = std::current_exception()] { std::rethrow_exception(error); }, Qt::QueuedConnection);
    }
}

void DevsimHidDevice::end() {
    if (state_ == State::Gone)
        return;
    const bool wasListed = state_ == State::Listed;
    if (wasListed)
        listedForMs_ = listedSince_.elapsed();
    state_ = State::Gone;
    handler_ = nullptr;
    socket_->abort();
    emit gone(wasListed);
}

} // namespace pinkeys
