/*
 * Checks that IDs read from arbitrary text by parseHidId are read back the same from one fixed
 * spelling. Text that does not parse ends the run.
 */
#include "platform/linux/hid/HidrawProbe.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<pinkeys::HidIds> ids = pinkeys::parseHidId(text);
    if (!ids)
        return 0;
    // What was read is read again from the property as the kernel writes it.
    char canonical[32];
    // Four digits, two colons and twice eight digits make 22 characters, which fit the 32 bytes
    // with the terminator.
    std::snprintf(canonical, sizeof canonical, "0003:%08X:%08X", ids->vendorId, ids->productId);
    const std::optional<pinkeys::HidIds> again = pinkeys::parseHidId(canonical);
    if (!again || again->vendorId != ids->vendorId || again->productId != ids->productId)
        __builtin_trap();
    return 0;
}
