/*
 * Sends arbitrary bytes through the frame decoder in equal chunks, so that headers and payloads
 * are split at many places. Each frame taken is checked for its payload size, and a valid Hello
 * must survive encoding and decoding.
 */
#include "devsim/protocol/DevsimFrameDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace pinkeys;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte sets the chunk size, 1 to 97, and is not part of the stream: 200 gives 200 %
    // 97 + 1 = 7.
    const std::size_t chunk = data[0] % 97 + 1;
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    DevsimFrameDecoder decoder;
    for (std::size_t at = 0; at < length; at += chunk) {
        const std::size_t n = length - at < chunk ? length - at : chunk;
        decoder.feed(stream + at, static_cast<qsizetype>(n));
        DevsimFrame frame;
        DevsimFrameDecoder::Result result;
        while ((result = decoder.next(frame)) == DevsimFrameDecoder::Result::Frame) {
            if (frame.payload.isEmpty() || frame.payload.size() > kDevsimMaxPayload)
                std::abort();
            if (frame.type == DevsimFrameType::Hello) {
                const auto hello = decodeDevsimHello(frame.payload);
                // A payload that does not decode is fine; one that does must come back equal.
                if (hello && decodeDevsimHello(encodeDevsimHello(*hello)) != hello)
                    std::abort();
            }
        }
        if (result == DevsimFrameDecoder::Result::Malformed)
            return 0;
        // What stays buffered is less than one whole frame.
        if (decoder.buffered() >= kDevsimHeaderBytes + kDevsimMaxPayload)
            std::abort();
    }
    return 0;
}
