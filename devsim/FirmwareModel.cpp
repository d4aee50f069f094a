/*
 * Answers commands and makes event reports from two pieces of state: the configurations stored by
 * pin code and the mask of pressed pins. Every report starts in answer() as 65 zero bytes with its
 * code in data byte 0, and the other methods fill in their fields. Commands are chosen by their
 * first byte. A configuration stored by one command later decides whether press() adds a second
 * report.
 */
#include "FirmwareModel.h"

#include <algorithm>
#include <utility>

namespace pinkeys {

namespace {

constexpr std::uint8_t kConfigurePin = 0x10;
constexpr std::uint8_t kReadKeyValue = 0x11;
constexpr std::uint8_t kSetDelay = 0x1E;
constexpr std::uint8_t kIdentity = 0x22;
constexpr std::uint8_t kPinEvent = 0x23;
constexpr std::uint8_t kRunPinScript = 0x24;
constexpr std::uint8_t kClearConfiguration = 0x27;
constexpr std::uint8_t kInfraredKey = 0x28;
constexpr std::uint8_t kInfraredCode = 0x29;
constexpr std::uint8_t kDeviceLog = 0xF0;
// Not a report code: press() compares it with the low five bits of a stored configuration's byte
// 2.
constexpr std::uint8_t kPcOperationKind = 0x05;

// data[n] is byte n + 1 of the report: the report-ID byte comes first.
char& at(QByteArray& report, int n) {
    return report[n + 1];
}

// The value 0x01020304 at position 4 puts 04 03 02 01 into data bytes 4 to 7.
void putLsbFirst(QByteArray& report, int first, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at(report, first + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Longest prefix of at most `limit` bytes that ends on a UTF-8 character boundary.
QByteArray cutUtf8(const QByteArray& text, int limit) {
    if (text.size() <= limit)
        return text;
    int end = limit;
    // Bytes of the form 10xxxxxx continue a character, so a cut in front of one would split it.
    // With a limit of 63 and a two-byte character at 62 and 63, end moves back to 62.
    while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.left(end);
}

} // namespace

FirmwareModel::FirmwareModel(Settings settings) : settings_(std::move(settings)) {}

std::uint8_t FirmwareModel::hardwareType(BoardKind board) {
    switch (board) {
    case BoardKind::Pro:
        return 0x80;
    case BoardKind::Infrared:
        return 0x20;
    case BoardKind::Standard:
        break;
    }
    return 0x00;
}

QByteArray FirmwareModel::answer(std::uint8_t code) {
    QByteArray report(kReportBytes + 1, '\0');
    at(report, 0) = static_cast<char>(code);
    return report;
}

std::vector<QByteArray> FirmwareModel::handleOutputReport(const std::uint8_t* bytes, int count) {
    // Zero filled, so a null pointer or a count of 0 becomes a command with first byte 0, which
    // gets no answer.
    Command command{};
    if (bytes && count > 0)
        std::copy_n(bytes, std::min(count, kReportBytes), command.begin());
    return handleOutputReport(command);
}

std::vector<QByteArray> FirmwareModel::handleOutputReport(const Command& command) {
    switch (command[0]) {
    case kConfigurePin:
        // The whole command is kept under its pin code and replaces an earlier one. Any byte value
        // is accepted as the code, not just 1 to 10.
        pins_[command[1]] = command;
        return {answer(kConfigurePin)};
    case kReadKeyValue:
    case kSetDelay:
        return {answer(command[0])};
    case kIdentity:
        return {identity()};
    case kClearConfiguration:
        // Only the configurations go; pins held down stay in the pressed mask.
        pins_.clear();
        return {answer(kClearConfiguration)};
    default:
        return {};
    }
}

// The serial text is not part of this answer; the server puts it into its Hello instead.
QByteArray FirmwareModel::identity() const {
    QByteArray report = answer(kIdentity);
    putLsbFirst(report, 4, settings_.deviceId);
    at(report, 14) = static_cast<char>(0x8A);
    at(report, 15) = static_cast<char>(0x99);
    putLsbFirst(report, 16, settings_.firmwareVersion);
    at(report, 21) = static_cast<char>(hardwareType(settings_.board));
    return report;
}

// The pin is used as a data index, so callers check its range first. Its byte is 1 for a release
// too; only the mask tells the two apart, so pressed_ must be updated before the call.
QByteArray FirmwareModel::pinEvent(int pin) const {
    QByteArray report = answer(kPinEvent);
    at(report, pin) = 1;
    at(report, 32) = static_cast<char>(0xA1);
    at(report, 33) = static_cast<char>(0xBB);
    // High byte first, unlike putLsbFirst(): pins 1 and 9 held together give mask 0x0101, pin 9
    // alone gives 01 00.
    at(report, 34) = static_cast<char>(pressed_ >> 8);
    at(report, 35) = static_cast<char>(pressed_ & 0xFF);
    return report;
}

std::vector<QByteArray> FirmwareModel::press(int pin) {
    if (pin < 1 || pin > kPinCount)
        return {};
    // Pin 1 is bit 0, so pin 3 sets 0x0004.
    pressed_ = static_cast<std::uint16_t>(pressed_ | (1u << (pin - 1)));
    std::vector<QByteArray> reports{pinEvent(pin)};
    const Command* stored = storedConfiguration(static_cast<std::uint8_t>(pin));
    // The upper three bits are ignored: 0x25 matches as 0x05 does, while 0x15 does not.
    if (stored && ((*stored)[2] & 0x1F) == kPcOperationKind) {
        QByteArray run = answer(kRunPinScript);
        at(run, 1) = static_cast<char>(pin);
        reports.push_back(run);
    }
    return reports;
}

std::vector<QByteArray> FirmwareModel::release(int pin) {
    if (pin < 1 || pin > kPinCount)
        return {};
    // Releasing a pin that is not down leaves the mask as it was but still gives an event.
    pressed_ = static_cast<std::uint16_t>(pressed_ & ~(1u << (pin - 1)));
    return {pinEvent(pin)};
}

std::vector<QByteArray> FirmwareModel::infraredKey(std::uint8_t pin, std::uint8_t code) {
    QByteArray report = answer(kInfraredKey);
    at(report, 1) = static_cast<char>(pin);
    at(report, 2) = static_cast<char>(code);
    return {report};
}

std::vector<QByteArray> FirmwareModel::infraredCode(std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                                                    std::uint8_t b5) {
    QByteArray report = answer(kInfraredCode);
    // Each parameter goes to the data byte of its number; data byte 1 stays 0.
    at(report, 2) = static_cast<char>(b2);
    at(report, 3) = static_cast<char>(b3);
    at(report, 4) = static_cast<char>(b4);
    at(report, 5) = static_cast<char>(b5);
    return {report};
}

std::vector<QByteArray> FirmwareModel::log(const QString& text) {
    QByteArray report = answer(kDeviceLog);
    const QByteArray bytes = cutUtf8(text.toUtf8(), kReportBytes - 1);
    // Index 2 is data byte 1, just after the code. Replacing as many bytes as are inserted keeps
    // the report at 65 bytes.
    report.replace(2, bytes.size(), bytes);
    return {report};
}

// The pointer leads into the map: a clear command invalidates it, and a new configuration for the
// same pin code changes what it shows.
const FirmwareModel::Command* FirmwareModel::storedConfiguration(std::uint8_t pinCode) const {
    const auto it = pins_.find(pinCode);
    return it == pins_.end() ? nullptr : &it->second;
}

} // namespace pinkeys
