#pragma once

#include <QJsonObject>
#include <QString>

namespace pinkeys {

// The answer of the owner of the devices to one request of a verb: the exit code (ExitCode.h), an
// error message for standard error (empty when none) and the result, the verb's --json object.
struct OwnerReply {
    int exitCode = 0;
    QString error;
    QJsonObject result;

    QJsonObject toJson() const;
    // An answer read from the hand-over socket; a malformed one becomes a failure that says so.
    static OwnerReply fromJson(const QJsonObject& json);
};

} // namespace pinkeys
