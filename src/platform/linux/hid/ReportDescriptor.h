#pragma once

#include <cstddef>
#include <cstdint>

namespace pinkeys {

// What a HID report descriptor says about the sizes of its reports. Pure: no I/O.
//
// Each length is the largest report of that kind in bytes with the report-ID byte counted, as HID
// capabilities give it: 1 + max over report IDs of ceil(bits / 8), also when the descriptor uses no
// report IDs (the ID byte is then 0). A kind without any report has length 0.
struct ReportDescriptor {
    // Lengths are clamped here; the kernel refuses larger reports (HID_MAX_BUFFER_SIZE).
    static constexpr int kMaxReportLength = 16384;
    // Push beyond this depth is ignored and marks the descriptor malformed.
    static constexpr int kMaxPushDepth = 16;

    int inputReportLength = 0;
    int outputReportLength = 0;
    int featureReportLength = 0;
    // True when the descriptor has a Report ID item: reports then start with their ID byte.
    bool usesReportIds = false;
    // False for truncated items, unbalanced collections or Push/Pop, invalid report IDs, clamped lengths.
    // The lengths are still the best reading of what could be parsed.
    bool wellFormed = true;

    static ReportDescriptor parse(const std::uint8_t* data, std::size_t size);
};

} // namespace pinkeys
