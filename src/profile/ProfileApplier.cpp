/*
 * Writes a profile's pins to a device one after another as a batch. start encodes all pins into
 * plan_, then writeFrom sends one and has the clock call it for the next after a pause. finish
 * ends the batch on success and on the first failure; pins sent before a failure stay written.
 */
#include "profile/ProfileApplier.h"

#include "keyconfig/KeyConfigEncoder.h"
#include "keyconfig/PinBatch.h"
#include "keyconfig/PinProgrammer.h"
#include "platform/Clock.h"

#include <exception>

namespace pinkeys {

ProfileApplier::ProfileApplier(PinProgrammer& programmer, DeviceSession& session, Clock& clock, QObject* parent)
    : QObject(parent), programmer_(programmer), session_(session), clock_(clock) {}

ProfileApplier::~ProfileApplier() {
    // Ends the batch when the applier goes away in the middle of a run.
    if (running_)
        session_.endBatch(device_);
}

std::vector<KeyConfigOutcome> ProfileApplier::plan(const Profile& profile) {
    std::vector<KeyConfigOutcome> outcomes;
    outcomes.reserve(profile.pins.size());
    // Settings count pins from 0, the profile from 1: pin 4 goes in as 3.
    for (const ProfilePin& pin : profile.pins)
        outcomes.push_back(EncodeKeyConfig(SettingsOfAction(pin.action, pin.pin - 1, pin.trigger)));
    return outcomes;
}

void ProfileApplier::start(const Profile& profile, DeviceSession::Id device) {
    if (running_)
        return;
    plan_ = plan(profile);
    device_ = device;
    running_ = true;
    emit runningChanged(true);
    writeFrom(0);
}

void ProfileApplier::writeFrom(std::size_t index) {
    // An empty profile gets here at once and counts as success.
    if (index == plan_.size()) {
        finish(true, {});
        return;
    }
    const KeyConfigOutcome& outcome = plan_[index];
    if (!outcome.message.isEmpty() || !outcome.send) {
        finish(false, QStringLiteral("pin %1: nothing to send").arg(outcome.report.pinCode));
        return;
    }
    try {
        programmer_.program(outcome, device_, PinProgrammer::Write::InBatch);
    } catch (const std::exception& error) {
        finish(false, QStringLiteral("pin %1: %2").arg(outcome.report.pinCode).arg(QString::fromUtf8(error.what())));
        return;
    }
    emit pinWritten(static_cast<int>(index + 1), static_cast<int>(plan_.size()), outcome.report.pinCode);
    clock_.after(PinBatch::PauseMs, this, [this, index] { writeFrom(index + 1); });
}

void ProfileApplier::finish(bool ok, const QString& error) {
    // Cleared before the signals, so a slot of finished can call start again.
    running_ = false;
    session_.endBatch(device_);
    emit runningChanged(false);
    emit finished(ok, error);
}

} // namespace pinkeys
