#include "keyconfig/PinBatch.h"

#include "device/DeviceLink.h"
#include "platform/Clock.h"
#include "ui/TForm1.h"

#include <QCoreApplication>
#include <QPushButton>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(PinBatch)
};

} // namespace

PinBatch::PinBatch(TForm1& form, DeviceLink& link, const PinSlots& pinSlots, Clock& clock, QObject* parent)
    : QObject(parent), form_(form), link_(link), pinSlots_(pinSlots), clock_(clock) {}

PinBatch::~PinBatch() {
    if (running_)
        link_.EndBatch();
}

void PinBatch::btnpiClick() {
    if (running_)
        return;
    batch_ = pinSlots_.table();
    running_ = true;
    form_.btnpi->setEnabled(false);
    sendFrom(0);
}

void PinBatch::sendFrom(int position) {
    while (position < PinSlots::Count && !batch_[static_cast<std::size_t>(position)].filled())
        ++position;
    if (position == PinSlots::Count) {
        finish();
        return;
    }
    const PinSlot& slot = batch_[static_cast<std::size_t>(position)];
    form_.LogMessage(Text::tr("批量设置引脚%1...").arg(position + 1));
    link_.SendBatchReport(slot.report.data(), slot.length);
    clock_.after(PauseMs, this, [this, position] { sendFrom(position + 1); });
}

void PinBatch::finish() {
    running_ = false;
    form_.btnpi->setEnabled(true);
    link_.EndBatch();
}

} // namespace pinkeys
