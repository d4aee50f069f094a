/*
 * Sends a copied slot table as a chain of timed steps. start() fixes the table and the device id,
 * and sendFrom() writes one filled slot, then has the clock call it again for the next position,
 * until none is left and finish() ends the session's batch. running_ stays set through the pauses,
 * so a second start() can't replace batch_ or device_ midway.
 */
#include "keyconfig/PinBatch.h"

#include "device/EventLog.h"
#include "keyconfig/ProgrammedPins.h"
#include "platform/Clock.h"

#include <QCoreApplication>

namespace pinkeys {

PinBatch::PinBatch(DeviceSession& session, EventLog& log, const PinSlots& pinSlots, Clock& clock,
                   QObject* parent)
    : QObject(parent), session_(session), log_(log), pinSlots_(pinSlots), clock_(clock) {}

PinBatch::~PinBatch() {
    if (running_)
        session_.endBatch(device_);
}

void PinBatch::start(std::optional<DeviceSession::Id> device) {
    if (running_)
        return;
    // Without a device the batch still logs each pin and keeps its pauses, as writes to no device are
    // silent.
    const SessionDevice* target = device ? session_.find(*device) : session_.current();
    device_ = target != nullptr ? target->id : 0;
    batch_ = pinSlots_.table();
    running_ = true;
    emit runningChanged(true);
    sendFrom(0);
}

void PinBatch::sendFrom(int position) {
    // Empty slots cost no pause: with only positions 2 and 5 filled, the calls come with 0, 3 and
    // 6, and the last one reaches Count.
    while (position < PinSlots::Count && !batch_[static_cast<std::size_t>(position)].filled())
        ++position;
    if (position == PinSlots::Count) {
        finish();
        return;
    }
    const PinSlot& slot = batch_[static_cast<std::size_t>(position)];
    log_.write(tr("批量设置引脚%1...").arg(position + 1));
    session_.sendInBatch(device_, slot.report.data(), slot.length);
    const SessionDevice* target = session_.find(device_);
    if (record_ != nullptr && target != nullptr && target->access) {
        const QString error = record_->resent(*target, KeyConfigReport::fromImage(slot.report));
        if (!error.isEmpty())
            log_.write(tr("无法保存引脚记录：%1").arg(error));
    }
    emit pinSent(position);
    clock_.after(PauseMs, this, [this, position] { sendFrom(position + 1); });
}

void PinBatch::finish() {
    // Cleared before the signal, so that a receiver of runningChanged(false) can already start the
    // next batch.
    running_ = false;
    session_.endBatch(device_);
    emit runningChanged(false);
}

} // namespace pinkeys
