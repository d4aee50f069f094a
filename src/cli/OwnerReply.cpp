/*
 * Converts a reply to and from the JSON object that travels over the hand-over socket.
 */
#include "cli/OwnerReply.h"

#include "cli/ExitCode.h"

#include <QJsonValue>

namespace pinkeys {

QJsonObject OwnerReply::toJson() const {
    return {{QStringLiteral("exit"), exitCode},
            {QStringLiteral("error"), error},
            {QStringLiteral("result"), result}};
}

OwnerReply OwnerReply::fromJson(const QJsonObject& json) {
    const QJsonValue exit = json.value(QStringLiteral("exit"));
    // toInt() gives 0 for a fraction, so 2.5 fails the comparison, and 256 fails the range. A
    // missing `error` or `result` is accepted and reads as empty.
    if (!exit.isDouble() || exit.toDouble() != double(exit.toInt()) || exit.toInt() < 0 || exit.toInt() > 255)
        return {ExitFailed, QStringLiteral("the running pinkeys gave an answer without an exit code"), {}};
    return {exit.toInt(), json.value(QStringLiteral("error")).toString(),
            json.value(QStringLiteral("result")).toObject()};
}

} // namespace pinkeys
