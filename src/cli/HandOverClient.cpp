/*
 * Sends one request as a length-prefixed JSON frame over the instance socket and blocks until a
 * whole answer frame has come back. connect() obtains the descriptor that ask() then writes to and
 * reads from, and the destructor closes it. Failures of the exchange come back as an OwnerReply
 * with ExitFailed instead of being thrown. One deadline covers sending and receiving together.
 */
#include "cli/HandOverClient.h"

#include "cli/ExitCode.h"
#include "cli/HandOverFrame.h"
#include "platform/linux/system/InstanceSocket.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pinkeys {
namespace {

OwnerReply Broken(const QString& why) {
    return {ExitFailed, QStringLiteral("the running pinkeys did not answer: %1").arg(why), {}};
}

// Waits for `events` on fd until the deadline; false on timeout or error.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    // The remaining time is computed anew on each turn, so a signal that interrupts poll does not
    // lengthen the wait. A deadline that never expires gives -1, which poll takes as no limit; the
    // cap at 1 << 30 ms keeps the value within an int.
    for (;;) {
        pollfd entry{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        const int result = ::poll(&entry, 1, left < 0 ? -1 : int(std::min<qint64>(left, 1 << 30)));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

HandOverClient::HandOverClient(QByteArray socketName, qint64 userId)
    : socketName_(std::move(socketName)), userId_(userId) {}

HandOverClient::~HandOverClient() {
    if (fd_ != -1)
        ::close(fd_);
}

bool HandOverClient::connect() {
    if (fd_ != -1)
        return true;
    qint64 holder = -1;
    fd_ = InstanceSocket::ConnectToHolder(socketName_, userId_, &holder);
    // The holder's uid is kept only when no connection came about; a successful one resets it to
    // -1.
    strangerUid_ = fd_ == -1 ? holder : -1;
    return fd_ != -1;
}

OwnerReply HandOverClient::ask(const QJsonObject& request, int timeoutMs) {
    if (fd_ == -1)
        return Broken(QStringLiteral("not connected"));
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    const QByteArray frame = EncodeHandOverFrame(request);
    if (frame.isEmpty())
        return {ExitFailed, QStringLiteral("the request is too big to hand over"), {}};
    qsizetype sent = 0;
    while (sent < frame.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE; without it SIGPIPE would by
        // default end the command. A partial send moves `sent` on, and the rest follows on the
        // next turn.
        const ssize_t written = ::send(fd_, frame.constData() + sent, std::size_t(frame.size() - sent), MSG_NOSIGNAL);
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLOUT, deadline))
            continue;
        return Broken(errno == EPIPE || errno == ECONNRESET ? QStringLiteral("it closed the connection")
                                                            : QStringLiteral("it took no request"));
    }
    HandOverFrameDecoder decoder;
    char buffer[16384];
    for (;;) {
        QJsonObject answer;
        // The decoder is asked before the socket is read, since a frame may arrive in many pieces:
        // an answer of 40000 bytes takes at least three reads of this buffer.
        const HandOverFrameDecoder::Status status = decoder.next(answer);
        if (status == HandOverFrameDecoder::Status::Message)
            return OwnerReply::fromJson(answer);
        if (status == HandOverFrameDecoder::Status::Broken)
            return Broken(decoder.error());
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got > 0) {
            decoder.append(QByteArrayView(buffer, got));
            continue;
        }
        if (got == 0 || (got < 0 && errno == ECONNRESET))
            return Broken(QStringLiteral("it closed the connection"));
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLIN, deadline))
            continue;
        return Broken(deadline.hasExpired() ? QStringLiteral("no answer in time") : QString::fromLocal8Bit(strerror(errno)));
    }
}

} // namespace pinkeys
