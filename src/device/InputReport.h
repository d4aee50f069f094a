#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace pinkeys {

// One HID input report as the decoder sees it: the report-ID byte and the first DataSize data bytes
// (data byte 0 is the code). Bytes a shorter report does not carry read as 0.
struct InputReport {
    static constexpr int DataSize = 64;

    std::uint8_t reportId = 0;
    std::array<std::uint8_t, DataSize> data{};
    // Data bytes received; may exceed DataSize, whose extra bytes are not decoded.
    int count = 0;

    // `data` may be null when count <= 0; a negative count counts as 0.
    static InputReport FromBytes(std::uint8_t reportId, const std::uint8_t* data, int count) {
        InputReport report;
        report.reportId = reportId;
        report.count = data == nullptr ? 0 : std::max(count, 0);
        if (report.count > 0)
            std::memcpy(report.data.data(), data, static_cast<std::size_t>(report.decodedCount()));
        return report;
    }

    int decodedCount() const { return std::min(count, DataSize); }
};

} // namespace pinkeys
