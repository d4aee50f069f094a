#include "platform/fake/FakeHidDevice.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace pinkeys {

FakeHidDevice::FakeHidDevice(FakeHidDeviceConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)), model_(config_.firmware) {}

bool FakeHidDevice::hasReader() const {
    return handler_ && plugged_ && reserved_ && config_.readWriteAccess;
}

void FakeHidDevice::setDataHandler(DataHandler handler) {
    handler_ = std::move(handler);
    if (!hasReader())
        pending_.clear();
}

int FakeHidDevice::write(const std::uint8_t* buffer, int count) {
    if (!plugged_ || !config_.readWriteAccess || !buffer || count <= 0)
        return 0;
    written_.emplace_back(reinterpret_cast<const char*>(buffer), count);
    inject(model_.handleOutputReport(buffer + 1, count - 1));
    return count;
}

void FakeHidDevice::inject(const QByteArray& report) {
    if (!hasReader() || report.isEmpty())
        return;
    pending_.push_back(report);
    scheduleDelivery();
}

void FakeHidDevice::inject(const std::vector<QByteArray>& reports) {
    for (const QByteArray& report : reports)
        inject(report);
}

void FakeHidDevice::stopReader() {
    handler_ = nullptr;
    pending_.clear();
}

void FakeHidDevice::scheduleDelivery() {
    if (deliveryScheduled_ || delivering_ || pending_.empty())
        return;
    deliveryScheduled_ = true;
    QMetaObject::invokeMethod(this, &FakeHidDevice::deliverOne, Qt::QueuedConnection);
}

void FakeHidDevice::deliverOne() {
    deliveryScheduled_ = false;
    if (!hasReader()) {
        pending_.clear();
        return;
    }
    if (pending_.empty())
        return;
    const QByteArray report = pending_.front();
    pending_.pop_front();

    // The read buffer is as long as the input report and zeroed; a longer report is cut.
    const int length =
        config_.inputReportLength > 0 ? config_.inputReportLength : static_cast<int>(report.size());
    QByteArray buffer(length, '\0');
    const int read = std::min(length, static_cast<int>(report.size()));
    std::copy_n(report.constData(), read, buffer.data());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.constData());

    // The handler may stop the reader, check the device in, run a nested event loop or throw; an
    // exception goes on to the event loop, and the next report is delivered all the same.
    const DataHandler handler = handler_;
    QPointer<FakeHidDevice> alive(this);
    delivering_ = true;
    const auto next = qScopeGuard([this, alive] {
        if (!alive)
            return;
        delivering_ = false;
        scheduleDelivery();
    });
    handler(*this, bytes[0], bytes + 1, read - 1);
}

} // namespace pinkeys
