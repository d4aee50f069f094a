/*
 * Builds the --json object of a listed device, taking its serial, board and path from the
 * session's device list. The overload that gets an id looks up the position and the alias, then
 * hands both to the overload that gets an index, which fills the object. An access word other than
 * "ok" takes a fresh look at the node through the owner's controller.
 */
#include "cli/DeviceJson.h"

#include "cli/AliasStore.h"
#include "cli/DeviceOwner.h"
#include "platform/HidController.h"

#include <QJsonValue>

namespace pinkeys {

QString BoardWord(BoardVariant board) {
    switch (board) {
    case BoardVariant::Standard:
        return QStringLiteral("standard");
    case BoardVariant::Pro:
        return QStringLiteral("pro");
    case BoardVariant::Infrared:
        return QStringLiteral("infrared");
    case BoardVariant::Unknown:
        break;
    }
    return {};
}

QString AccessWord(const DeviceOwner& owner, const SessionDevice& device) {
    if (device.access)
        return QStringLiteral("ok");
    bool readWrite = false;
    if (owner.controller != nullptr)
        owner.controller->enumerate([&device, &readWrite](HidDevice& hid, int) {
            if (hid.path() != device.path)
                return true;
            readWrite = hid.readWriteAccess();
            return false;
        });
    // Without a controller, or when no listed node has this path, the answer stays
    // "no-permission".
    return readWrite ? QStringLiteral("busy") : QStringLiteral("no-permission");
}

QJsonObject DeviceJson(const DeviceOwner& owner, int index, const QString& alias) {
    // Not range checked: index must be a valid position in the session's list.
    const SessionDevice& device = owner.session->devices()[std::size_t(index)];
    const QString board = BoardWord(device.board);
    return {{QStringLiteral("index"), index},
            {QStringLiteral("serial"), device.serial},
            {QStringLiteral("alias"), alias.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(alias)},
            {QStringLiteral("board"), board.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(board)},
            {QStringLiteral("node"), device.path},
            {QStringLiteral("access"), AccessWord(owner, device)}};
}

QJsonObject DeviceJson(const DeviceOwner& owner, SessionDevice::Id id) {
    const std::vector<SessionDevice>& devices = owner.session->devices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].id != id)
            continue;
        // Loaded only after a match, so an unlisted id costs no file read.
        AliasStore aliases;
        aliases.load();
        return DeviceJson(owner, int(i), aliases.aliasOf(devices[i].serial));
    }
    return {};
}

} // namespace pinkeys
