#pragma once

#include "device/CommandTemplates.h"

#include <QString>

#include <optional>

namespace pinkeys {

// What a click on one of the two delay buttons does: the report to send, and the text its field is
// set back to when the typed text was no whole number.
struct DelayCommand {
    OutputReport report;
    std::optional<QString> resetText;
};

// The read-key-value report of the pin at `pinIndex` (0 to 9 for "1 P32" to "10 P34"); none when no pin
// is selected (-1).
std::optional<OutputReport> ReadKeycodeReport(int pinIndex);

// The delay during which the device ignores its keys, in seconds, from the text of edtkeyinputdelay:
// trimmed of characters 0x00-0x20, converted, its low 8 bits in byte 4. Text that does not convert
// sends the template (3 s) and sets the field back to "3".
DelayCommand InputDelayCommand(const QString& text);

// The delay before Enter, in tenths of a second, from the text of edtEnterDelay, as above in byte 5;
// text that does not convert sends 0 and sets the field back to "10".
DelayCommand EnterDelayCommand(const QString& text);

// The LED report from the text of edtpin, untrimmed: the low 8 bits of its value in byte 1, 0 in
// byte 2. Text that does not convert throws ConversionError.
OutputReport LedReport(const QString& text);

} // namespace pinkeys
