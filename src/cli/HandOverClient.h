#pragma once

#include "cli/OwnerReply.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pinkeys {

// The command's side of the hand-over: asks the running tool of this user (the holder of the instance
// socket `socketName`) to serve a request, and waits for its answer. Blocking; no event loop needed.
class HandOverClient {
public:
    // `userId` is the user the holder must run as; -1: this process's effective user.
    explicit HandOverClient(QByteArray socketName, qint64 userId = -1);

    // Whether a tool of this user runs and takes connections. Connects; the connection is kept for ask().
    bool connect();
    // Sends the request and waits for the answer; an error answer when the tool hangs up without one
    // or speaks no hand-over. connect() must have returned true.
    // Waits at most `timeoutMs` for the answer (-1: as long as it takes).
    OwnerReply ask(const QJsonObject& request, int timeoutMs = -1);
    // The holder's user when the name is held by another user's process (see connect()), else -1.
    qint64 strangerUid() const { return strangerUid_; }

    ~HandOverClient();
    HandOverClient(const HandOverClient&) = delete;
    HandOverClient& operator=(const HandOverClient&) = delete;

private:
    QByteArray socketName_;
    qint64 userId_;
    int fd_ = -1;
    qint64 strangerUid_ = -1;
};

} // namespace pinkeys
