/*
 * Resolves the device a request names and delivers the request's single answer. device() matches
 * the field against the session's list and the stored aliases and ends the call itself on failure,
 * so a verb that gets nullopt has only to return. Success and failure both pass through finish(),
 * which accepts the first answer and schedules the call's deletion.
 */
#include "cli/OwnerCall.h"

#include "cli/AliasStore.h"
#include "cli/DeviceChoice.h"
#include "cli/DeviceJson.h"
#include "cli/DeviceOwner.h"
#include "cli/ExitCode.h"


namespace pinkeys {

OwnerCall::OwnerCall(QJsonObject request, DeviceOwner& owner, Done done, QObject* parent)
    : QObject(parent), request_(std::move(request)), owner_(owner), done_(std::move(done)) {}

std::optional<SessionDevice::Id> OwnerCall::device(const QString& field) {
    if (owner_.session == nullptr) {
        fail(ExitNoDevice, QStringLiteral("this pinkeys has no devices"));
        return std::nullopt;
    }
    AliasStore aliases;
    aliases.load();
    const std::vector<SessionDevice>& devices = owner_.session->devices();
    std::vector<DeviceCandidate> candidates;
    // The index is the position in the session's list, so choice.index can be used on `devices`
    // directly.
    for (std::size_t i = 0; i < devices.size(); ++i)
        candidates.push_back({int(i), devices[i].serial, aliases.aliasOf(devices[i].serial), devices[i].path});
    const DeviceChoice choice = ChooseDevice(request_.value(field).toString(), candidates,
                                             owner_.userPicksCurrent ? owner_.session->currentIndex() : -1);
    if (choice.index < 0) {
        fail(ExitNoDevice, choice.error);
        return std::nullopt;
    }
    const SessionDevice& device = devices[std::size_t(choice.index)];
    if (!device.access) {
        const bool busy = AccessWord(owner_, device) == QLatin1String("busy");
        fail(ExitNoDevice,
             busy ? QStringLiteral("the device %1 (%2) is busy: another user of it holds it")
                        .arg(choice.index)
                        .arg(device.path)
                  : QStringLiteral("no permission to read and write the device %1 (%2): install the udev rule "
                                   "70-pinkeys.rules, which gives the user at the seat access, and plug the "
                                   "device in again")
                        .arg(choice.index)
                        .arg(device.path));
        return std::nullopt;
    }
    return device.id;
}

void OwnerCall::finish(const OwnerReply& reply) {
    if (finished_)
        return;
    finished_ = true;
    // The callback is moved into a local and no member is touched after it runs, so it may bring
    // about the end of this object. deleteLater leaves the call alive for a caller still on the
    // stack, such as device() after fail().
    const Done done = std::move(done_);
    deleteLater();
    if (done)
        done(reply);
}

} // namespace pinkeys
