#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>

#include <sys/types.h>

class QSocketNotifier;

namespace pinkeys {

// A listening Unix socket in the abstract namespace that stands for a running instance: the name is held
// exactly as long as the process holds the socket, and goes with it however the process ends; no file
// can be removed, left behind or planted. The abstract namespace is shared by all users of the network
// namespace, so every connection is checked: only processes of this user reach userConnected, others are
// closed at once. GUI thread.
class InstanceSocket : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This object holds the name now.
        Held,
        // A process of this user holds it: another instance runs.
        HeldByThisUser,
        // A process of another user holds it, or one that could not be asked who it is (it does not take
        // connections): the name cannot decide anything.
        HeldByOther,
        // No socket could be made or bound.
        Unavailable,
    };

    // `userId` is the user whose processes may connect; -1: this process's effective user. Another id
    // stands for a peer of another user in tests.
    explicit InstanceSocket(QObject* parent = nullptr, qint64 userId = -1);
    ~InstanceSocket() override;
    InstanceSocket(const InstanceSocket&) = delete;
    InstanceSocket& operator=(const InstanceSocket&) = delete;

    // Binds `name` (the abstract address without its leading zero byte, at most 107 bytes) and listens.
    // Tries again for a moment while the holder cannot be told (a holder that is just starting or ending).
    Claim claim(const QByteArray& name);
    // Gives the name up and closes every connection not taken over; the object can claim again.
    void release();
    bool held() const { return listener_ != -1; }

    // The user who holds `name` now: the listening process's user as the kernel recorded it. -1 when
    // nobody listens under the name or the holder does not take a connection at once.
    static qint64 HolderUid(const QByteArray& name);
    // A connection to the holder of `name` (a connected, non-blocking socket descriptor the caller
    // owns) when a process of user `userId` (-1: this process's effective user) holds it; -1 when
    // nobody listens under the name, the holder does not take a connection at once, or it runs as
    // another user, whom nothing may be told. `holderUid` gets the holder's user (-1 when unknown).
    static int ConnectToHolder(const QByteArray& name, qint64 userId = -1, qint64* holderUid = nullptr);

signals:
    // A process of this user connected; see InstanceGuard::userConnected.
    void userConnected(QLocalSocket* socket);

private:
    void acceptWaiting();
    void resumeAccepting();

    qint64 userId_;
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace pinkeys
