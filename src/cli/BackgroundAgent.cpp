/*
 * Connects device events to script runs without a window. The session's scriptRequested signal
 * leads to runScriptOf(), which hands the engine the pin and, for a device with a serial, a lookup
 * that may supply the script. The session, the maintenance and the engine write to one shared log.
 */
#include "cli/BackgroundAgent.h"

#include "platform/GlobalHotkey.h"
#include "profile/PinRecordStore.h"

#include <stdexcept>

namespace pinkeys {

BackgroundAgent::BackgroundAgent(HidController& controller, Clock& clock, RunEnvironment environment,
                                 ProfileScripts profileScripts, bool uiIsChinese, QObject* parent)
    : QObject(parent), log_(clock), session_(controller, log_, uiIsChinese), maintenance_(session_, log_),
      engine_(log_, clock, std::move(environment)), profileScripts_(std::move(profileScripts)) {
    connect(&session_, &DeviceSession::scriptRequested, this, &BackgroundAgent::runScriptOf);
}

// The runs end here, while the members still exist; they are destroyed after this body.
BackgroundAgent::~BackgroundAgent() {
    engine_.stopAll();
}

// The returned function opens the record anew at each call, so a record changed between two runs
// counts from the next run on.
BackgroundAgent::ProfileScripts BackgroundAgent::RecordedScripts(const QString& folder) {
    return [folder](const QString& serial, int pinCode) -> std::optional<ScriptEngine::PinScript> {
        const PinRecordStore store(folder);
        QStringList problems;
        const Profile record = store.load(serial, &problems);
        const ProfilePin* pin = record.pin(pinCode);
        if (pin != nullptr && pin->action.kind == PinAction::Kind::Script)
            return ScriptEngine::PinScript{QStringLiteral("%1 (pin %2)").arg(store.fileOf(serial), QString::number(pinCode)),
                                           pin->action.script};
        // Problems matter once no script was found; returning nullopt instead would hide the
        // unreadable record.
        if (!problems.isEmpty())
            throw std::runtime_error(problems.join(QStringLiteral("; ")).toStdString());
        return std::nullopt;
    };
}

void BackgroundAgent::useEmergencyStopKey(GlobalHotkey& hotkey) {
    engine_.useEmergencyStopKey(hotkey);
}

void BackgroundAgent::runScriptOf(DeviceSession::Id device, int pinCode) {
    const SessionDevice* entry = session_.find(device);
    if (!profileScripts_ || entry == nullptr || entry->serial.isEmpty()) {
        engine_.runPinScript(pinCode, device);
        return;
    }
    // The lambda holds copies of the lookup and the serial, because it is called on the run's
    // thread, when `entry` may no longer be valid.
    engine_.runPinScript(pinCode, device, [lookup = profileScripts_, serial = entry->serial, pinCode] {
        return lookup(serial, pinCode);
    });
}

} // namespace pinkeys
