#include "platform/linux/system/InstanceSocket.h"

#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pinkeys {
namespace {

// A holder that is between bind() and listen(), or that ended a moment ago, cannot be asked who it is;
// such a state lasts microseconds. One that stays so is not an instance of ours.
constexpr int ClaimAttempts = 10;
constexpr useconds_t ClaimRetryMicroseconds = 20'000;
constexpr int Backlog = 16;
// Connections taken per wake-up, so that a flood of them cannot hold the GUI thread.
constexpr int AcceptsPerWakeUp = 64;
// After running out of file descriptors the listener rests instead of waking the thread in a loop.
constexpr int AcceptPauseMs = 1000;

// The address of `name` in the abstract namespace: a zero byte, then the name, no terminator.
socklen_t AbstractAddress(const QByteArray& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const auto size = std::min<std::size_t>(std::size_t(name.size()), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.constData(), size);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
}

bool FitsAbstractAddress(const QByteArray& name) {
    return !name.isEmpty() && std::size_t(name.size()) < sizeof(sockaddr_un::sun_path);
}

qint64 PeerUid(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return -1;
    return peer.uid;
}

int NewSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

} // namespace

InstanceSocket::InstanceSocket(QObject* parent, qint64 userId)
    : QObject(parent), userId_(userId < 0 ? qint64(::geteuid()) : userId) {}

InstanceSocket::~InstanceSocket() {
    release();
}

qint64 InstanceSocket::HolderUid(const QByteArray& name) {
    if (!FitsAbstractAddress(name))
        return -1;
    const int fd = NewSocket();
    if (fd == -1)
        return -1;
    sockaddr_un address{};
    const socklen_t size = AbstractAddress(name, address);
    // Non-blocking: a holder whose backlog is full (one that never accepts) cannot stall the start.
    qint64 uid = -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0)
        uid = PeerUid(fd);
    ::close(fd);
    return uid;
}

int InstanceSocket::ConnectToHolder(const QByteArray& name, qint64 userId, qint64* holderUid) {
    if (holderUid)
        *holderUid = -1;
    if (!FitsAbstractAddress(name))
        return -1;
    const int fd = NewSocket();
    if (fd == -1)
        return -1;
    sockaddr_un address{};
    const socklen_t size = AbstractAddress(name, address);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        ::close(fd);
        return -1;
    }
    // The kernel's record of who listens: the name itself can be taken by anyone.
    const qint64 uid = PeerUid(fd);
    if (holderUid)
        *holderUid = uid;
    if (uid == -1 || uid != (userId < 0 ? qint64(::geteuid()) : userId)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

InstanceSocket::Claim InstanceSocket::claim(const QByteArray& name) {
    if (held())
        return Claim::Held;
    if (!FitsAbstractAddress(name))
        return Claim::Unavailable;
    const int fd = NewSocket();
    if (fd == -1)
        return Claim::Unavailable;
    sockaddr_un address{};
    const socklen_t size = AbstractAddress(name, address);
    bool inUse = false;
    for (int attempt = 0; attempt < ClaimAttempts; ++attempt) {
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
            if (::listen(fd, Backlog) != 0)
                break;
            listener_ = fd;
            notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, &InstanceSocket::acceptWaiting);
            return Claim::Held;
        }
        inUse = errno == EADDRINUSE;
        if (!inUse)
            break;
        const qint64 holder = HolderUid(name);
        if (holder == qint64(::geteuid())) {
            ::close(fd);
            return Claim::HeldByThisUser;
        }
        if (holder != -1) {
            ::close(fd);
            return Claim::HeldByOther;
        }
        ::usleep(ClaimRetryMicroseconds);
    }
    ::close(fd);
    return inUse ? Claim::HeldByOther : Claim::Unavailable;
}

void InstanceSocket::release() {
    delete notifier_;
    notifier_ = nullptr;
    if (listener_ != -1)
        ::close(listener_);
    listener_ = -1;
    qDeleteAll(findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly));
}

void InstanceSocket::acceptWaiting() {
    for (int accepted = 0; accepted < AcceptsPerWakeUp && listener_ != -1; ++accepted) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd == -1) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                notifier_->setEnabled(false);
                QTimer::singleShot(AcceptPauseMs, this, &InstanceSocket::resumeAccepting);
            }
            return;
        }
        // The kernel's record of who connected, which the peer cannot forge.
        if (PeerUid(fd) != userId_) {
            ::close(fd);
            continue;
        }
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            ::close(fd);
            delete socket;
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        emit userConnected(socket);
    }
}

void InstanceSocket::resumeAccepting() {
    if (notifier_ != nullptr)
        notifier_->setEnabled(true);
}

} // namespace pinkeys
