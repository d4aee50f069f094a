#include "platform/linux/hid/ReportDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {

bool inRange(int length) {
    return length >= 0 && length <= pinkeys::ReportDescriptor::kMaxReportLength;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const pinkeys::ReportDescriptor parsed = pinkeys::ReportDescriptor::parse(bytes, size);
    // Every length is 0 (no report) or holds at least the report-ID byte and one data byte.
    for (int length : {parsed.inputReportLength, parsed.outputReportLength, parsed.featureReportLength}) {
        if (!inRange(length) || length == 1) {
            __builtin_trap();
        }
    }
    return 0;
}
