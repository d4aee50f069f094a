#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace pinkeys {

// The simulator socket protocol between pinkeys-devsim (the device side) and DevsimHidController
// (the tool side). Every frame is: type (1 byte), payload length (2 bytes, least significant first),
// payload. The device side sends Hello once, then InputReport frames; the tool side sends only
// OutputReport frames. Anything else is malformed and ends the connection.
enum class DevsimFrameType : std::uint8_t { Hello = 1, InputReport = 2, OutputReport = 3 };

inline constexpr int kDevsimHeaderBytes = 3;
// Bounds every payload; a report payload is the report as read or written, report-ID byte first.
inline constexpr int kDevsimMaxPayload = 1024;
inline constexpr std::uint8_t kDevsimVersion = 1;

struct DevsimFrame {
    DevsimFrameType type = DevsimFrameType::Hello;
    QByteArray payload;
};

// What the simulated device announces; report lengths include the report-ID byte.
struct DevsimHello {
    std::uint16_t vendorId = 0x5131;
    std::uint16_t productId = 0x2019;
    int inputReportLength = 65;
    int outputReportLength = 65;
    QString serialNumber;

    bool operator==(const DevsimHello&) const = default;
};

// Empty when the payload is empty or longer than kDevsimMaxPayload.
QByteArray encodeDevsimFrame(DevsimFrameType type, const QByteArray& payload);

// Hello payload: "PKDS", version, vendor ID, product ID, input and output report lengths (16 bits each,
// least significant first), serial length (1 byte), serial as UTF-8. The serial is cut to 126 bytes on
// a character boundary.
QByteArray encodeDevsimHello(const DevsimHello& hello);
// Empty for anything that is not exactly such a payload with report lengths 1 to kDevsimMaxPayload
// and a serial of at most 126 bytes of valid UTF-8.
std::optional<DevsimHello> decodeDevsimHello(const QByteArray& payload);

} // namespace pinkeys
