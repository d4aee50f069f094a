/*
 * Speaks the simulator's frame protocol over a local socket. A valid hello turns a connecting
 * device into a listed one, and pump() then passes input reports to the handler while the device
 * is reserved. Endings go through end(), and a device that is gone does not come back.
 */
#include "platform/linux/DevsimHidDevice.h"

#include "platform/linux/DevsimSocketFolder.h"

#include <QLocalSocket>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace pinkeys {

namespace {
// Bounds what is read ahead of the handler; the simulator sees back-pressure beyond it.
constexpr qint64 kReadBufferBytes = 16 * 1024;
constexpr qint64 kChunkBytes = 4096;
} // namespace

DevsimHidDevice::DevsimHidDevice(const QString& socketPath, QObject* parent)
    : QObject(parent), m_path(socketPath), m_socket(new QLocalSocket(this)) {
    m_socket->setReadBufferSize(kReadBufferBytes);
    connect(m_socket, &QLocalSocket::connected, this, &DevsimHidDevice::onConnected);
    connect(m_socket, &QLocalSocket::readyRead, this, &DevsimHidDevice::pump);
    connect(m_socket, &QLocalSocket::disconnected, this, &DevsimHidDevice::end);
    connect(m_socket, &QLocalSocket::errorOccurred, this, &DevsimHidDevice::end);
}

DevsimHidDevice::~DevsimHidDevice() {
    // The socket is a child and is destroyed after this destructor has run; its signals must not
    // reach a half-destroyed device.
    m_socket->disconnect(this);
}

void DevsimHidDevice::start() {
    m_socket->connectToServer(m_path);
}

void DevsimHidDevice::onConnected() {
    // The descriptor exists only once connected. Ending here emits gone(false), which makes the
    // controller mark the path as failed.
    if (!devsimPeerIsSameUser(m_socket->socketDescriptor())) {
        qWarning("pinkeys: ignoring simulator socket %s of another user", qPrintable(m_path));
        end();
    }
}

void DevsimHidDevice::setReserved(bool reserved) {
    m_reserved = reserved;
    // The next holder starts without the previous one's handler.
    if (!reserved)
        m_handler = nullptr;
}

void DevsimHidDevice::setDataHandler(DataHandler handler) {
    m_handler = std::move(handler);
}

int DevsimHidDevice::write(const std::uint8_t* buffer, int count) {
    if (m_state != State::Listed || !buffer || count <= 0)
        return 0;
    const QByteArray frame = encodeDevsimFrame(DevsimFrameType::OutputReport,
                                               QByteArray(reinterpret_cast<const char*>(buffer), count));
    // The result is all or nothing: a frame that could not be encoded or was only partly accepted
    // counts as 0.
    if (frame.isEmpty() || m_socket->write(frame) != frame.size())
        return 0;
    m_socket->flush();
    return count;
}

// Reads one frame at a time and hands each report to the handler before reading on. A nested event
// loop inside the handler does not re-enter: the outer pass reads what arrived meanwhile.
void DevsimHidDevice::pump() {
    if (m_pumping)
        return;
    // A handler or a slot may delete this device. The pointer then turns null, and no member, not
    // even m_pumping, may be touched.
    QPointer<DevsimHidDevice> alive(this);
    m_pumping = true;
    while (m_state != State::Gone) {
        DevsimFrame frame;
        const auto result = m_decoder.next(frame);
        if (result == DevsimFrameDecoder::Result::Malformed) {
            end();
            break;
        }
        if (result == DevsimFrameDecoder::Result::NeedMore) {
            const QByteArray chunk = m_socket->read(kChunkBytes);
            // Nothing is left to read; the decoder keeps a partial frame, and the next readyRead
            // continues from there.
            if (chunk.isEmpty())
                break;
            m_decoder.feed(chunk);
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
        m_pumping = false;
}

// The first frame must be a hello and later ones input reports. Anything else, a second hello
// included, returns false, and pump() ends the connection.
bool DevsimHidDevice::handleFrame(const DevsimFrame& frame) {
    if (m_state == State::Connecting) {
        if (frame.type != DevsimFrameType::Hello)
            return false;
        const auto hello = decodeDevsimHello(frame.payload);
        if (!hello)
            return false;
        m_hello = *hello;
        m_state = State::Listed;
        emit listed();
        return true;
    }
    if (frame.type != DevsimFrameType::InputReport)
        return false;
    deliver(frame.payload);
    return true;
}

void DevsimHidDevice::deliver(const QByteArray& report) {
    // Reports without a reservation or handler are dropped, not kept for later, so the stream
    // keeps moving.
    if (!m_handler || !m_reserved)
        return;
    // The read buffer is as long as the input report and zeroed; a longer report is cut.
    QByteArray buffer(m_hello.inputReportLength, '\0');
    // With a length of 65, a 3-byte report gives read = 3: the handler gets the first byte as the
    // ID and a data count of 2.
    const int read = std::min(m_hello.inputReportLength, static_cast<int>(report.size()));
    std::copy_n(report.constData(), read, buffer.data());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.constData());
    // Calls a copy, because the handler may replace or clear m_handler while it runs.
    const DataHandler handler = m_handler;
    handler(*this, bytes[0], bytes + 1, read - 1);
}

void DevsimHidDevice::end() {
    if (m_state == State::Gone)
        return;
    const bool wasListed = m_state == State::Listed;
    // Set before abort(), which can emit disconnected and so call end() again; the check at the
    // top then returns, and gone is emitted once.
    m_state = State::Gone;
    m_handler = nullptr;
    m_socket->abort();
    emit gone(wasListed);
}

} // namespace pinkeys
