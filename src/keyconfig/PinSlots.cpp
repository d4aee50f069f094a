/*
 * Replaces whole entries of the slot table; a stored slot counts as filled until clear() zeroes
 * it.
 */
#include "keyconfig/PinSlots.h"

namespace pinkeys {

void PinSlots::clear() {
    slots_.fill(PinSlot{});
}

void PinSlots::store(int index, const KeyConfigReport& report) {
    if (index < 0 || index >= Count)
        return;
    slots_[static_cast<std::size_t>(index)] = PinSlot{index, KeyConfigReport::Size, report.image()};
}

} // namespace pinkeys
