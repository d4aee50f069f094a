#pragma once

#include "keyconfig/KeyConfigReport.h"

namespace pinkeys {

// The stored copy of the last configuration built for one pin. All zero when empty; otherwise length 64
// and pinIndex equal to the slot's own position.
struct PinSlot {
    int pinIndex = 0;
    // Report bytes to send: 64 when filled, 0 when empty.
    int length = 0;
    KeyConfigReport::Image report{};

    bool filled() const { return length > 0; }
    friend bool operator==(const PinSlot&, const PinSlot&) = default;
};

} // namespace pinkeys
