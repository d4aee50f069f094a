#pragma once

#include <QString>

#include <cstdint>

namespace pinkeys {

// What enumeration learnt about one hidraw node.
struct HidrawDeviceInfo {
    // The udev syspath: it names one connection of one device (a replug gives a new one).
    QString syspath;
    QString devnode;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    QString serialNumber;
    // Report-ID byte included; 0 when the descriptor has no report of that kind.
    int inputReportLength = 0;
    int outputReportLength = 0;
    // Reports on the wire start with their ID byte.
    bool usesReportIds = false;
    bool readWriteAccess = false;
};

} // namespace pinkeys
