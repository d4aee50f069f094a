#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace pinkeys {

// One line typed to pinkeys-devsim, parsed.
struct DevsimCommand {
    enum class Kind { Nothing, Press, Release, InfraredKey, InfraredCode, Log, Raw, Unplug, Plug, Quit };
    Kind kind = Kind::Nothing;
    int pin = 0;
    std::uint8_t code = 0;
    // InfraredCode: the four code bytes; Raw: the report as read, report-ID byte first.
    QByteArray bytes;
    QString text;
    // Set when the line is not a valid command; kind is then Nothing.
    QString error;

    bool operator==(const DevsimCommand&) const = default;
};

// The commands, one per line: "press N", "release N" (pin 1 to 10), "ir PIN CODE" (numbers 0 to 255),
// "ircode B2 B3 B4 B5" (hex bytes), "log TEXT", "raw HEX..." (the report, report-ID byte first, 1 to
// 1024 bytes), "unplug", "plug", "quit". A blank line is Nothing without error.
DevsimCommand parseDevsimCommand(const QString& line);

// The commands for help and error texts.
QString devsimCommandSummary();

// A whole number 0 to 2^32 - 1, decimal or hexadecimal after "0x".
std::optional<std::uint32_t> parseDevsimUnsigned(const QString& text);

} // namespace pinkeys
