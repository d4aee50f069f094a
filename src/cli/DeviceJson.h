#pragma once

#include "device/DeviceSession.h"

#include <QJsonObject>
#include <QString>

namespace pinkeys {

struct DeviceOwner;

// The words of the --json output for a board variant: "standard", "pro", "infrared"; empty when unknown.
QString BoardWord(BoardVariant board);

// Whether a listed device can be used: "ok", "no-permission" (its node may not be read and written)
// or "busy" (it could not be reserved: another user of it holds it).
QString AccessWord(const DeviceOwner& owner, const SessionDevice& device);

// A listed device as the --json output names it: {"index", "serial", "alias" (null when none), "board"
// (null until the device told it), "node", "access"}.
QJsonObject DeviceJson(const DeviceOwner& owner, int index, const QString& alias);
// The same for the listed device `id`, its alias read from the alias file; empty when it is not listed.
QJsonObject DeviceJson(const DeviceOwner& owner, SessionDevice::Id id);

} // namespace pinkeys
