#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace pinkeys {

// The board variant a device names in its identity answer.
enum class BoardVariant { Unknown, Standard, Pro, Infrared };

// The identity answer (code 0x22): the device ID, and the firmware information when the answer
// carries it.
struct DeviceIdentity {
    std::uint32_t deviceId = 0;
    bool hasFirmware = false;
    std::uint32_t firmware = 0;
    int hardwareType = 0;
    BoardVariant board = BoardVariant::Unknown;
};

// A pin pressed or released (code 0x23); pins count from 1.
struct PinEvent {
    int pin = 0;
    bool pressed = false;
};

// A key of the infrared remote (code 0x28): the pin it stands for (1 to 10, anything else stands for
// none) and the key's code.
struct InfraredKey {
    int pin = 0;
    std::uint8_t key = 0;
};

// What one input report means: the log lines it writes, what it changes in the main window, in the
// order the window applies it, and the same as typed values for every other face.
struct DecodedInputReport {
    // The window layout an identity answer asks for; it lasts for the rest of the run.
    enum class Board { Unchanged, Pro, Infrared };

    QStringList logLines;
    std::optional<QString> devidText; // edtDevid
    Board board = Board::Unchanged;
    std::optional<int> pinIndex;       // cbbPIN item to select; -1 selects none
    std::optional<QString> irCodeText; // edtIRcode
    std::optional<int> runPinScript;   // pin code of a "run this pin's script" request

    std::optional<DeviceIdentity> identity;
    std::vector<PinEvent> pinEvents;
    std::optional<InfraredKey> infraredKey;
    // The text of a device log report (code 0xF0).
    std::optional<QString> deviceLog;
    // The command an acknowledgement answers (codes 0x10, 0x11, 0x1E, 0x21, 0x27).
    std::optional<std::uint8_t> answeredCommand;
};

} // namespace pinkeys
