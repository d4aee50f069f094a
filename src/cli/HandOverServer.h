#pragma once

#include <QObject>

class QLocalSocket;

namespace pinkeys {

class InstanceGuard;
struct DeviceOwner;

// The running tool's side of the hand-over: every connection of this user's commands that reaches the
// instance guard (other users' never do) brings one request, which the verb named in it serves with
// this tool's devices, script engine and log; the answer goes back on the same connection, which is then
// closed. A request that is malformed or names no verb that serves gets an error answer; a stream that
// is not ours is closed. A request whose asker goes away is dropped with what it was waiting for.
// GUI thread; the guard and the owner must outlive the server.
class HandOverServer : public QObject {
    Q_OBJECT
public:
    HandOverServer(InstanceGuard& guard, DeviceOwner& owner, QObject* parent = nullptr);

private:
    void take(QLocalSocket* socket);

    DeviceOwner& owner_;
};

} // namespace pinkeys
