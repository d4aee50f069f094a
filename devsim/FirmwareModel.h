#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace pinkeys {

// The board variants the identity answer tells apart by its hardware-type byte.
enum class BoardKind { Standard, Pro, Infrared };

// Who the simulated device says it is.
struct FirmwareSettings {
    BoardKind board = BoardKind::Standard;
    QString serial = QStringLiteral("0001");
    std::uint32_t deviceId = 1;
    std::uint32_t firmwareVersion = 1;
};

// A model of the device's firmware: it answers output reports as the device does, keeps the pin
// configurations it is sent and makes the input reports of pin, infrared and log events.
// Pure and deterministic; every input report it returns is the report as read from the device,
// report-ID byte (0) first, then the 64 data bytes.
class FirmwareModel {
public:
    static constexpr int kReportBytes = 64;
    static constexpr int kPinCount = 10;
    using Command = std::array<std::uint8_t, kReportBytes>;

    using Settings = FirmwareSettings;

    explicit FirmwareModel(Settings settings = {});

    const Settings& settings() const { return settings_; }
    // The hardware-type byte of the identity answer: 0x80 pro, 0x20 infrared, 0 standard.
    static std::uint8_t hardwareType(BoardKind board);

    // One output report: the 64 bytes after the report-ID byte. Returns the device's answers.
    std::vector<QByteArray> handleOutputReport(const Command& command);
    // As above for `count` bytes; missing bytes count as 0, bytes past 64 are ignored.
    std::vector<QByteArray> handleOutputReport(const std::uint8_t* bytes, int count);

    // Pin events for pins 1 to 10; other pins give nothing.
    std::vector<QByteArray> press(int pin);
    std::vector<QByteArray> release(int pin);
    std::vector<QByteArray> infraredKey(std::uint8_t pin, std::uint8_t code);
    std::vector<QByteArray> infraredCode(std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5);
    // Device log text as UTF-8, cut to at most 63 bytes without splitting a character.
    std::vector<QByteArray> log(const QString& text);

    // The stored configuration of a pin code, if any.
    const Command* storedConfiguration(std::uint8_t pinCode) const;
    std::uint16_t pressedMask() const { return pressed_; }

private:
    static QByteArray answer(std::uint8_t code);
    QByteArray identity() const;
    QByteArray pinEvent(int pin) const;

    Settings settings_;
    std::map<std::uint8_t, Command> pins_;
    std::uint16_t pressed_ = 0;
};

} // namespace pinkeys
