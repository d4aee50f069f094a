#pragma once

#include "platform/HidController.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace pinkeys {

// One input report as a data handler saw it.
struct Received {
    std::uint8_t reportId;
    QByteArray data;
};

// The devices the controller lists now, in its order.
inline std::vector<HidDevice*> listed(HidController& controller) {
    std::vector<HidDevice*> devices;
    controller.enumerate([&](HidDevice& device, int) {
        devices.push_back(&device);
        return true;
    });
    return devices;
}

} // namespace pinkeys
