#pragma once

#include "cli/DeviceOwner.h"
#include "cli/OwnerReply.h"

#include <QJsonObject>

#include <memory>

namespace pinkeys {

struct CommandLineSetup;
struct CommandOptions;
struct Verb;

// The command's own owner of the devices when no tool runs: the device list (simulated or hidraw), the
// session, maintenance and a script engine, made in the command's process without a window. The
// session asks no device for its identity by itself: the command writes only what it is asked to.
// Main thread; needs the application object.
class LocalOwner {
public:
    LocalOwner(const CommandLineSetup& setup, const CommandOptions& options);
    ~LocalOwner();
    LocalOwner(const LocalOwner&) = delete;
    LocalOwner& operator=(const LocalOwner&) = delete;

    // Handles events until the device list is complete: the first list made and no device still
    // being asked who it is, or at most `timeoutMs`.
    void waitUntilListed(int timeoutMs = 2000);
    // Serves one request of `verb` and handles events until it is finished.
    OwnerReply serve(const Verb& verb, const QJsonObject& request);
    DeviceOwner& owner() { return owner_; }

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    DeviceOwner owner_;
};

} // namespace pinkeys
