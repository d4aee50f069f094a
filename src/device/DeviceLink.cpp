/*
 * Mirrors the accepted HID devices in the form's list box and carries reports both ways between
 * them and the tool. A device change rebuilds the list: old reservations go back, accepted devices
 * are reserved again, the first row is selected and given the input handler, and the identity is
 * requested. Row number and position in entries_ must agree, since the selected row picks the
 * target of a write. While a batch runs, ordinary reports queue in held_ with the target they were
 * asked for, and EndBatch drains the queue through the same write path.
 */
#include "device/DeviceLink.h"

#include "core/TextUtil.h"
#include "device/CommandTemplates.h"
#include "device/DeviceIds.h"
#include "device/InputReportDispatcher.h"
#include "platform/AppPaths.h"
#include "platform/HidController.h"
#include "ui/TForm1.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>
#include <array>

namespace pinkeys {
namespace {

constexpr int MinOutputReportLength = 64;
// Report-ID byte and the 64 command bytes.
constexpr int TransmitBufferSize = 65;

bool Accepted(const HidDevice& device) {
    return device.outputReportLength() >= MinOutputReportLength && device.vendorId() == DeviceVendorId &&
           device.productId() == DeviceProductId;
}

} // namespace

// The filter sits on the viewport because a Qt item view receives its mouse presses there, not on
// the list widget itself.
DeviceLink::DeviceLink(TForm1& form, HidController& controller, QObject* parent)
    : QObject(parent), form_(form), controller_(controller),
      dispatcher_(std::make_unique<InputReportDispatcher>(form)) {
    connect(&controller_, &HidController::deviceChange, this, &DeviceLink::HidCtlDeviceChange);
    connect(form_.DevListBox, &QListWidget::currentRowChanged, this, &DeviceLink::currentRowChanged);
    connect(form_.DevListBox, &QListWidget::itemClicked, this, &DeviceLink::itemClicked);
    form_.DevListBox->viewport()->installEventFilter(this);
    connect(form_.btnReadDEVID, &QPushButton::clicked, this, &DeviceLink::btnReadDEVIDClick);
}

DeviceLink::~DeviceLink() {
    checkInAll();
}

void DeviceLink::setRunPinScript(std::function<void(int)> runPinScript) {
    dispatcher_->setRunPinScript(std::move(runPinScript));
}

void DeviceLink::checkInAll() {
    for (HidDevice* device : entries_) {
        if (device != nullptr)
            controller_.checkIn(device);
    }
    entries_.clear();
}

// Checks the row against both list and vector because they differ for a moment during a rebuild,
// when entries_ is emptied before the list box. Null can also mean that the row's device could not
// be reserved.
HidDevice* DeviceLink::selectedDevice() const {
    const int row = form_.DevListBox->currentRow();
    if (row < 0 || row >= form_.DevListBox->count() || static_cast<std::size_t>(row) >= entries_.size())
        return nullptr;
    return entries_[static_cast<std::size_t>(row)];
}

bool DeviceLink::listed(const HidDevice* device) const {
    return device != nullptr && std::find(entries_.begin(), entries_.end(), device) != entries_.end();
}

// The rebuilding_ flag silences currentRowChanged while rows are cleared and reselected, so the
// selection is logged once, by the direct DevListBoxClick call.
void DeviceLink::HidCtlDeviceChange() {
    const QScopedValueRollback<bool> rebuilding(rebuilding_, true);
    // These old pointers are only compared with the new entries, not dereferenced, as some of
    // their devices may be gone.
    const std::vector<HidDevice*> wasBound = std::move(bound_);
    bound_.clear();
    checkInAll();
    form_.DevListBox->clear();
    form_.edtDevid->clear();
    controller_.enumerate([this](HidDevice& device, int index) { return HidCtlEnumerate(device, index); });
    // The controller keeps the object of a device that stays plugged in, so a device listed again is the
    // same object: one that had the dispatcher gets it back.
    for (HidDevice* device : entries_) {
        if (device != nullptr && std::find(wasBound.begin(), wasBound.end(), device) != wasBound.end())
            bind(*device);
    }
    // Drops reports waiting for devices no longer listed; otherwise EndBatch would write through
    // pointers the link no longer holds.
    std::erase_if(held_, [this](const HeldReport& report) { return !listed(report.device); });
    if (form_.DevListBox->count() == 0)
        return;
    form_.DevListBox->setCurrentRow(0);
    DevListBoxClick();
    BindDataHandler();
    // The flag is set for each accepted device, including one that was listed before, so a rebuild
    // that lists a device asks for the identity again. During a batch that request is held like
    // other reports.
    if (newDeviceFound_) {
        newDeviceFound_ = false;
        btnReadDEVIDClick();
    }
}

bool DeviceLink::HidCtlEnumerate(HidDevice& device, int index) {
    form_.DevListBox->setCurrentRow(-1);
    form_.DevListBox->clearSelection();
    if (!Accepted(device))
        return true;
    form_.DevListBox->addItem(
        QString::asprintf("Device VID=%04X PID=%04X  SID:", device.vendorId(), device.productId()) +
        device.serialNumber());
    // Pushed even when the reservation gave null, to keep one slot per row. The controller's index
    // counts skipped devices too, so index 3 may well be row 0.
    entries_.push_back(controller_.checkOut(index));
    form_.LogMessage(form_.uiIsChinese() ? tr("检测到设备已连接") : QStringLiteral("Device Connected..."));
    if (!device.readWriteAccess() && !accessDeniedLogged_) {
        accessDeniedLogged_ = true;
        form_.LogMessage(tr("无法读写设备，请安装 udev 规则 70-pinkeys.rules 后重新插入设备"));
    }
    newDeviceFound_ = true;
    return true;
}

void DeviceLink::DevListBoxClick() {
    if (const HidDevice* device = selectedDevice())
        form_.LogMessage(QString::asprintf("VID=%04X PID=%04X ", device->vendorId(), device->productId()));
}

// A change of the current entry by the user, whatever the input; the rebuild logs by itself.
void DeviceLink::currentRowChanged() {
    if (!rebuilding_)
        DevListBoxClick();
}

// A click that made another entry current was logged as that change; a click on the entry that was
// current already is logged here.
void DeviceLink::itemClicked() {
    // With row 0 current, pressing row 1 stores 0 and then makes row 1 current, which
    // currentRowChanged logs; here 1 differs from 0 and nothing is logged twice. Pressing row 0
    // again gives 0 on both sides and logs here.
    if (form_.DevListBox->currentRow() == rowAtPress_)
        DevListBoxClick();
}

// Sees the press before the list does, so the stored row is the one current before the click.
// Returning false lets the list handle the press as usual.
bool DeviceLink::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_.DevListBox->viewport() && event->type() == QEvent::MouseButtonPress)
        rowAtPress_ = form_.DevListBox->currentRow();
    return false;
}

void DeviceLink::BindDataHandler() {
    HidDevice* device = selectedDevice();
    if (device == nullptr || std::find(bound_.begin(), bound_.end(), device) != bound_.end())
        return;
    bind(*device);
}

// A device without access gets an empty handler and stays out of bound_. The handler captures the
// dispatcher, which the link owns, so it must not be called after the link has ended.
void DeviceLink::bind(HidDevice& device) {
    if (!device.readWriteAccess()) {
        device.setDataHandler({});
        return;
    }
    InputReportDispatcher* dispatcher = dispatcher_.get();
    device.setDataHandler(
        [dispatcher](HidDevice& from, std::uint8_t reportId, const std::uint8_t* data, int count) {
            dispatcher->HandleInputReport(from, reportId, data, count);
        });
    bound_.push_back(&device);
}

void DeviceLink::SendReport(const std::uint8_t* bytes, int length) {
    if (!batchRunning_) {
        write(selectedDevice(), bytes, length);
        return;
    }
    HidDevice* device = selectedDevice();
    if (device == nullptr)
        return;
    // The bytes start as zeros and the length is clamped to 0 to 64, so a short or null input is
    // held as a zero-padded command.
    HeldReport report{device, {}, std::clamp(length, 0, TransmitBufferSize - 1)};
    if (bytes != nullptr)
        std::copy_n(bytes, report.length, report.bytes.begin());
    held_.push_back(report);
}

void DeviceLink::SendBatchReport(const std::uint8_t* bytes, int length) {
    // Set before the write, so a report asked for while the write is under way already waits.
    batchRunning_ = true;
    write(selectedDevice(), bytes, length);
}

void DeviceLink::EndBatch() {
    batchRunning_ = false;
    // The flag is tested on each pass because a write may lead to a new batch, which keeps the
    // remaining reports waiting. The report is copied and removed before writing, so changes to
    // the queue meanwhile cannot affect it.
    while (!held_.empty() && !batchRunning_) {
        const HeldReport report = held_.front();
        held_.pop_front();
        write(report.device, report.bytes.data(), report.length);
    }
}

void DeviceLink::write(HidDevice* device, const std::uint8_t* bytes, int length) {
    std::array<std::uint8_t, TransmitBufferSize> report{};
    // Command bytes start at index 1, leaving index 0 as the report ID 0. Three bytes fill indexes
    // 1 to 3, and the rest stay 0.
    if (bytes != nullptr && length > 0)
        std::copy_n(bytes, std::min(length, TransmitBufferSize - 1), report.begin() + 1);
    if (device == nullptr)
        return;

    // A device whose output report is longer than the command gets the rest as zeros.
    const int writeCount = std::max(device->outputReportLength(), 0);
    std::vector<std::uint8_t> padded;
    const std::uint8_t* buffer = report.data();
    int bufferSize = TransmitBufferSize;
    if (writeCount > TransmitBufferSize) {
        padded.assign(static_cast<std::size_t>(writeCount), 0);
        std::copy(report.begin(), report.end(), padded.begin());
        buffer = padded.data();
        bufferSize = writeCount;
    }
    // A negative result counts as 0 bytes written. The log shows the ID byte and then written - 1
    // command bytes: 64 for a result of 65, none for 0 or 1.
    const int written = std::clamp(device->write(buffer, std::min(writeCount, bufferSize)), 0, bufferSize);

    if (ProductMode())
        form_.LogMessage(QStringLiteral("W ") + HexBytes(buffer, 1) + QLatin1Char(' ') +
                         HexBytes(buffer + 1, std::max(written - 1, 0)));
}

void DeviceLink::btnReadDEVIDClick() {
    // Emptied first so the old ID is not shown while the answer is awaited.
    form_.edtDevid->clear();
    SendReport(CmdIdentity.data(), static_cast<int>(CmdIdentity.size()));
}

} // namespace pinkeys
