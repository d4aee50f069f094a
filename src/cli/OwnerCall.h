#pragma once

#include "cli/OwnerReply.h"
#include "device/DeviceSession.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pinkeys {

struct DeviceOwner;

// One request being served by the owner of the devices (see Verb::serve). The call lives until it is
// finished, or until the asker is gone or the owner ends, whichever comes first: use it as the context
// object of every connection and timer of the request, so that none outlives it. GUI thread.
class OwnerCall : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const OwnerReply& reply)>;

    OwnerCall(QJsonObject request, DeviceOwner& owner, Done done, QObject* parent = nullptr);

    const QJsonObject& request() const { return request_; }
    DeviceOwner& owner() { return owner_; }
    bool isFinished() const { return finished_; }

    // The device the request names in `field` (see ResolveDevice: serial, alias, list index or a unique
    // part of the name; absent or empty: the current device). When there is none, or it is ambiguous,
    // or not accessible, the call is finished with ExitNoDevice and a message listing the candidates,
    // and nullopt returned.
    std::optional<SessionDevice::Id> device(const QString& field = QStringLiteral("device"));

    // Answers the asker and ends the call (deleted later); later calls do nothing.
    void finish(const OwnerReply& reply);
    void succeed(const QJsonObject& result = {}) { finish({0, {}, result}); }
    void fail(int exitCode, const QString& error, const QJsonObject& result = {}) {
        finish({exitCode, error, result});
    }

private:
    QJsonObject request_;
    DeviceOwner& owner_;
    Done done_;
    bool finished_ = false;
};

} // namespace pinkeys
