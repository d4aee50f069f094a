/*
 * Decodes arbitrary input reports in both interface languages and checks the bounds of the result.
 */
#include "device/InputReportDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte is passed on its own, so it is not counted: 4096 bytes or more give 4095, a
    // single byte gives 0.
    const int count = static_cast<int>(size > 4096 ? 4096 : size) - 1;
    const pinkeys::InputReport report = pinkeys::InputReport::FromBytes(bytes[0], bytes + 1, count);
    for (bool uiIsChinese : {true, false}) {
        const pinkeys::DecodedInputReport decoded = pinkeys::DecodeInputReport(report, uiIsChinese);
        if (decoded.logLines.size() > 10 ||
            (decoded.pinIndex && (*decoded.pinIndex < -1 || *decoded.pinIndex > 9)))
            __builtin_trap();
    }
    return 0;
}
