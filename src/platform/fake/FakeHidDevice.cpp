#include "platform/fake/FakeHidDevice.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace pinkeys {

FakeHidDevice::FakeHidDevice(FakeHidDeviceConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_model(m_config.firmware) {}

bool FakeHidDevice::hasReader() const {
    return m_handler && m_plugged && m_reserved && m_config.readWriteAccess;
}

void FakeHidDevice::setDataHandler(DataHandler handler) {
    m_handler = std::move(handler);
    if (!hasReader())
        m_pending.clear();
}

int FakeHidDevice::write(const std::uint8_t* buffer, int count) {
    if (!m_plugged || !m_config.readWriteAccess || !buffer || count <= 0)
        return 0;
    m_written.emplace_back(reinterpret_cast<const char*>(buffer), count);
    inject(m_model.handleOutputReport(buffer + 1, count - 1));
    return count;
}

void FakeHidDevice::inject(const QByteArray& report) {
    if (!hasReader() || report.isEmpty())
        return;
    m_pending.push_back(report);
    scheduleDelivery();
}

void FakeHidDevice::inject(const std::vector<QByteArray>& reports) {
    for (const QByteArray& report : reports)
        inject(report);
}

void FakeHidDevice::stopReader() {
    m_handler = nullptr;
    m_pending.clear();
}

void FakeHidDevice::scheduleDelivery() {
    if (m_deliveryScheduled || m_delivering || m_pending.empty())
        return;
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(this, &FakeHidDevice::deliverOne, Qt::QueuedConnection);
}

void FakeHidDevice::deliverOne() {
    m_deliveryScheduled = false;
    if (!hasReader()) {
        m_pending.clear();
        return;
    }
    if (m_pending.empty())
        return;
    const QByteArray report = m_pending.front();
    m_pending.pop_front();

    // The read buffer is as long as the input report and zeroed; a longer report is cut.
    const int length =
        m_config.inputReportLength > 0 ? m_config.inputReportLength : static_cast<int>(report.size());
    QByteArray buffer(length, '\0');
    const int read = std::min(length, static_cast<int>(report.size()));
    std::copy_n(report.constData(), read, buffer.data());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.constData());

    // The handler may stop the reader, check the device in or run a nested event loop.
    const DataHandler handler = m_handler;
    QPointer<FakeHidDevice> alive(this);
    m_delivering = true;
    handler(*this, bytes[0], bytes + 1, read - 1);
    if (!alive)
        return;
    m_delivering = false;
    scheduleDelivery();
}

} // namespace pinkeys
