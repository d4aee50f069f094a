/*
 * Keeps the list of accepted HID devices and runs the traffic with them, addressing them by a
 * lasting id instead of a pointer or list position. A rebuild reserves the devices, matches them
 * to their former ids, installs readers and selects the first one. Input goes from a reader
 * through the decoder to the log and then to signals. Output goes through a target lookup and a
 * per-device queue that fills only during a batch. devices_ and objects_ are parallel, so an index
 * found in one is used in the other.
 */
#include "device/DeviceSession.h"

#include "core/TextUtil.h"
#include "device/DeviceIds.h"
#include "device/EventLog.h"
#include "device/InputReportDecoder.h"
#include "platform/AppPaths.h"
#include "platform/HidController.h"

#include <QCoreApplication>

#include <algorithm>

namespace pinkeys {
namespace {

// Gives the texts the translation context "DeviceSession"; the class's own tr() would use the name
// with its namespace.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(DeviceSession)
};

constexpr int MinOutputReportLength = 64;
// Report-ID byte and the 64 command bytes.
constexpr int TransmitBufferSize = 65;

bool Accepted(const HidDevice& device) {
    return device.outputReportLength() >= MinOutputReportLength && device.vendorId() == DeviceVendorId &&
           device.productId() == DeviceProductId;
}

} // namespace

DeviceSession::DeviceSession(HidController& controller, EventLog& log, bool uiIsChinese, QObject* parent)
    : QObject(parent), controller_(controller), log_(log), uiIsChinese_(uiIsChinese) {
    connect(&controller_, &HidController::deviceChange, this, &DeviceSession::rebuild);
}

DeviceSession::~DeviceSession() {
    checkInAll();
}

// The pointer refers into devices_, so it must not be kept across a rebuild.
const SessionDevice* DeviceSession::find(Id id) const {
    const int index = indexOf(id);
    return index < 0 ? nullptr : &devices_[static_cast<std::size_t>(index)];
}

const SessionDevice* DeviceSession::current() const {
    return current_ < 0 ? nullptr : &devices_[static_cast<std::size_t>(current_)];
}

int DeviceSession::indexOf(Id id) const {
    const auto it = std::find_if(devices_.begin(), devices_.end(),
                                 [id](const SessionDevice& device) { return device.id == id; });
    return it == devices_.end() ? -1 : static_cast<int>(it - devices_.begin());
}

// A named device that is no longer listed gives no target; it does not fall back to the current
// one, so a command cannot reach a different device.
std::optional<DeviceSession::Id> DeviceSession::target(std::optional<Id> device) const {
    if (device)
        return indexOf(*device) < 0 ? std::nullopt : device;
    if (const SessionDevice* entry = current())
        return entry->id;
    return std::nullopt;
}

void DeviceSession::checkInAll() {
    for (HidDevice* device : objects_) {
        if (device != nullptr)
            controller_.checkIn(device);
    }
    objects_.clear();
}

// Entries are built afresh, so board returns to Unknown until the device answers an identity
// request again, and the current device becomes the first entry whatever was selected before.
void DeviceSession::rebuild() {
    checkInAll();
    devices_.clear();
    current_ = -1;
    const std::map<const HidDevice*, Id> previous = std::move(knownIds_);
    knownIds_.clear();
    bool found = false;
    controller_.enumerate([this, &previous, &found](HidDevice& device, int index) {
        if (!Accepted(device))
            return true;
        HidDevice* reserved = controller_.checkOut(index);
        SessionDevice entry;
        const auto known = previous.find(reserved);
        // With ids 1 and 2 given out, a device that stays keeps its 1, and a new one gets 3 even
        // if 2 has gone. A failed reservation has no object to match, so it takes a new id at each
        // rebuild.
        entry.id = reserved != nullptr && known != previous.end() ? known->second : ++lastId_;
        entry.vendorId = device.vendorId();
        entry.productId = device.productId();
        entry.serial = device.serialNumber();
        entry.path = device.path();
        entry.inputReportLength = device.inputReportLength();
        entry.outputReportLength = device.outputReportLength();
        entry.access = reserved != nullptr && device.readWriteAccess();
        devices_.push_back(entry);
        objects_.push_back(reserved);
        if (reserved != nullptr)
            knownIds_.emplace(reserved, entry.id);
        log_.write(uiIsChinese_ ? Text::tr("检测到设备已连接") : QStringLiteral("Device Connected..."));
        if (!device.readWriteAccess() && !accessDeniedLogged_) {
            accessDeniedLogged_ = true;
            log_.write(Text::tr("无法读写设备，请安装 udev 规则 70-pinkeys.rules 后重新插入设备"));
        }
        found = true;
        return true;
    });
    // Discards the queues of devices that have gone. A device that stays keeps its running batch
    // and its held reports.
    std::erase_if(writers_, [this](const auto& writer) { return indexOf(writer.first) < 0; });
    // Readers are installed once the list is complete, so the id they capture can be found when a
    // report arrives.
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        if (objects_[i] != nullptr)
            read(*objects_[i], devices_[i].id);
    }
    // Set before devicesChanged so that receivers already see a valid current index; select(0)
    // below then logs the device and signals currentChanged.
    if (!devices_.empty())
        current_ = 0;
    emit devicesChanged();
    if (devices_.empty())
        return;
    select(0);
    if (found && identifyOnRebuild_)
        requestIdentity();
}

void DeviceSession::read(HidDevice& device, Id id) {
    // Without access an empty handler is set, so no reports are passed on. Otherwise the handler
    // captures the id, which stays right when the device's list position changes.
    if (!device.readWriteAccess()) {
        device.setDataHandler({});
        return;
    }
    device.setDataHandler([this, id](HidDevice&, std::uint8_t reportId, const std::uint8_t* data, int count) {
        handleInputReport(id, reportId, data, count);
    });
}

void DeviceSession::select(int index) {
    if (index < 0 || index >= static_cast<int>(devices_.size()))
        return;
    current_ = index;
    const SessionDevice& device = devices_[static_cast<std::size_t>(index)];
    // A device that another program has reserved is listed but never talked to.
    if (objects_[static_cast<std::size_t>(index)] != nullptr)
        log_.write(QString::asprintf("VID=%04X PID=%04X ", device.vendorId, device.productId));
    emit currentChanged(index);
}

void DeviceSession::requestIdentity(std::optional<Id> device) {
    const std::optional<Id> to = target(device);
    if (!to)
        return;
    // Signalled before the write so that receivers can clear the old identity before an answer
    // comes in.
    emit identityRequested(*to);
    send(CmdIdentity, *to);
}

// The order is fixed: the raw bytes in product mode, the decoded log lines, the typed signals,
// then reportDecoded. scriptRequested comes last, so the receivers of reportDecoded that are
// called directly have applied the report before a script is asked for.
void DeviceSession::handleInputReport(Id id, std::uint8_t reportId, const std::uint8_t* data, int count) {
    if (data == nullptr || count < 0)
        count = 0;
    if (ProductMode())
        log_.write(QStringLiteral("R ") + HexBytes(&reportId, 1) + QLatin1Char(' ') + HexBytes(data, count));

    const DecodedInputReport decoded =
        DecodeInputReport(InputReport::FromBytes(reportId, data, count), uiIsChinese_);
    for (const QString& line : decoded.logLines)
        log_.write(line);
    if (decoded.identity) {
        const int index = indexOf(id);
        // The index is looked up after the log lines are written, and a device no longer listed is
        // skipped. An Unknown answer leaves a board already known in place.
        if (index >= 0 && decoded.identity->board != BoardVariant::Unknown)
            devices_[static_cast<std::size_t>(index)].board = decoded.identity->board;
        emit identityReceived(id, *decoded.identity);
    }
    for (const PinEvent& event : decoded.pinEvents)
        emit pinEvent(id, event.pin, event.pressed);
    if (decoded.infraredKey)
        emit infraredKey(id, *decoded.infraredKey);
    if (decoded.irCodeText)
        emit infraredCode(id, *decoded.irCodeText);
    if (decoded.deviceLog)
        emit deviceLogText(id, *decoded.deviceLog);
    if (decoded.answeredCommand)
        emit commandAnswered(id, *decoded.answeredCommand);
    emit reportDecoded(id, decoded);
    if (decoded.runPinScript)
        emit scriptRequested(id, *decoded.runPinScript);
}

void DeviceSession::send(const std::uint8_t* bytes, int length, std::optional<Id> device) {
    const std::optional<Id> to = target(device);
    if (!to)
        return;
    // Creates the device's writer on first use, with no batch running, so the report is then
    // written at once.
    Writer& writer = writers_[*to];
    if (!writer.batchRunning) {
        write(*to, bytes, length);
        return;
    }
    // Holds a zero-padded copy, so the caller's buffer need not outlive this call.
    Writer::HeldReport report{{}, std::clamp(length, 0, TransmitBufferSize - 1)};
    if (bytes != nullptr)
        std::copy_n(bytes, report.length, report.bytes.begin());
    writer.held.push_back(report);
}

void DeviceSession::sendInBatch(Id device, const std::uint8_t* bytes, int length) {
    if (indexOf(device) < 0)
        return;
    // Set before the write, so that a report sent from a handler of the write's log line is
    // already held back.
    writers_[device].batchRunning = true;
    write(device, bytes, length);
}

void DeviceSession::endBatch(Id device) {
    const auto it = writers_.find(device);
    if (it == writers_.end())
        return;
    it->second.batchRunning = false;
    // A report written here may start another batch on the device (a handler of the log); the rest
    // waits for that one.
    while (writers_.count(device) != 0 && !writers_[device].batchRunning && !writers_[device].held.empty()) {
        const Writer::HeldReport report = writers_[device].held.front();
        writers_[device].held.pop_front();
        write(device, report.bytes.data(), report.length);
    }
}

void DeviceSession::write(Id id, const std::uint8_t* bytes, int length) {
    // Resolves the id at the moment of writing, so a report for a device that has since gone is
    // dropped.
    const int index = indexOf(id);
    if (index < 0)
        return;
    HidDevice* device = objects_[static_cast<std::size_t>(index)];
    std::array<std::uint8_t, TransmitBufferSize> report{};
    if (bytes != nullptr && length > 0)
        std::copy_n(bytes, std::min(length, TransmitBufferSize - 1), report.begin() + 1);
    if (device == nullptr)
        return;

    // A device whose output report is longer than the command gets the rest as zeros.
    const int writeCount = std::max(device->outputReportLength(), 0);
    std::vector<std::uint8_t> padded;
    const std::uint8_t* buffer = report.data();
    int bufferSize = TransmitBufferSize;
    // For a report length of 129, the 65 prepared bytes are followed by 64 zeros. For 65 or less,
    // the fixed buffer is used and writeCount limits what is sent.
    if (writeCount > TransmitBufferSize) {
        padded.assign(static_cast<std::size_t>(writeCount), 0);
        std::copy(report.begin(), report.end(), padded.begin());
        buffer = padded.data();
        bufferSize = writeCount;
    }
    // A failed write that returns a negative number counts as 0, which keeps the logged length
    // within the buffer.
    const int written = std::clamp(device->write(buffer, std::min(writeCount, bufferSize)), 0, bufferSize);

    if (ProductMode())
        log_.write(QStringLiteral("W ") + HexBytes(buffer, 1) + QLatin1Char(' ') +
                   HexBytes(buffer + 1, std::max(written - 1, 0)));
}

} // namespace pinkeys
