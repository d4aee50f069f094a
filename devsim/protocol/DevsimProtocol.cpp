/*
 * Builds and checks the bytes of the simulator protocol. encodeDevsimHello makes a payload that
 * encodeDevsimFrame then wraps in a header, and decodeDevsimHello takes the payload back after the
 * frame has been cut from the stream.
 */
#include "devsim/protocol/DevsimProtocol.h"

#include <QStringDecoder>

namespace pinkeys {

namespace {

constexpr char kMagic[] = "PKDS";
constexpr int kMagicBytes = 4;
// Magic, version, four 16-bit fields and the serial length: 4 + 1 + 8 + 1 = 14. The serial length
// is therefore at offset 13 and the serial starts at 14.
constexpr int kFixedHelloBytes = kMagicBytes + 1 + 4 * 2 + 1;
constexpr int kMaxSerialBytes = 126;

void put16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// The casts keep a byte such as 0x80 from widening to a negative number where char is signed. The
// caller makes sure that at + 1 is inside the array.
int get16(const QByteArray& in, int at) {
    return static_cast<std::uint8_t>(in[at]) | (static_cast<std::uint8_t>(in[at + 1]) << 8);
}

bool validReportLength(int length) {
    return length >= 1 && length <= kDevsimMaxPayload;
}

} // namespace

QByteArray encodeDevsimFrame(DevsimFrameType type, const QByteArray& payload) {
    if (payload.isEmpty() || payload.size() > kDevsimMaxPayload)
        return {};
    QByteArray frame;
    frame.reserve(kDevsimHeaderBytes + payload.size());
    frame.append(static_cast<char>(type));
    put16(frame, static_cast<int>(payload.size()));
    frame.append(payload);
    return frame;
}

QByteArray encodeDevsimHello(const DevsimHello& hello) {
    QByteArray serial = hello.serialNumber.toUtf8();
    if (serial.size() > kMaxSerialBytes) {
        qsizetype end = kMaxSerialBytes;
        // serial[end] is the first byte to be cut. If it is a UTF-8 continuation byte (10xxxxxx),
        // the cut falls inside a character and moves back to its lead byte: a three-byte character
        // at 125 to 127 leaves 125 bytes.
        while (end > 0 && (static_cast<std::uint8_t>(serial[end]) & 0xC0) == 0x80)
            --end;
        serial.truncate(end);
    }
    QByteArray payload(kMagic, kMagicBytes);
    payload.append(static_cast<char>(kDevsimVersion));
    put16(payload, hello.vendorId);
    put16(payload, hello.productId);
    put16(payload, hello.inputReportLength);
    put16(payload, hello.outputReportLength);
    payload.append(static_cast<char>(serial.size()));
    payload.append(serial);
    return payload;
}

std::optional<DevsimHello> decodeDevsimHello(const QByteArray& payload) {
    // The size is checked first, so the fixed offsets read below exist.
    if (payload.size() < kFixedHelloBytes || !payload.startsWith(QByteArray(kMagic, kMagicBytes)) ||
        static_cast<std::uint8_t>(payload[kMagicBytes]) != kDevsimVersion)
        return std::nullopt;
    const int serialBytes = static_cast<std::uint8_t>(payload[kFixedHelloBytes - 1]);
    if (serialBytes > kMaxSerialBytes || payload.size() != kFixedHelloBytes + serialBytes)
        return std::nullopt;
    DevsimHello hello;
    hello.vendorId = static_cast<std::uint16_t>(get16(payload, 5));
    hello.productId = static_cast<std::uint16_t>(get16(payload, 7));
    hello.inputReportLength = get16(payload, 9);
    hello.outputReportLength = get16(payload, 11);
    if (!validReportLength(hello.inputReportLength) || !validReportLength(hello.outputReportLength))
        return std::nullopt;
    // Stateless makes a sequence broken off at the end an error instead of keeping it for a later
    // call. The decoding happens in the assignment to serialNumber, so hasError has a meaning only
    // after it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    hello.serialNumber = utf8(payload.mid(kFixedHelloBytes));
    if (utf8.hasError())
        return std::nullopt;
    return hello;
}

} // namespace pinkeys
