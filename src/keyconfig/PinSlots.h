#pragma once

#include "keyconfig/PinSlot.h"

#include <array>

namespace pinkeys {

// The ten pin slots, indexed by the pin selector's index. Owned by the composition root for the
// window's whole life; neither saved nor loaded. GUI thread only.
class PinSlots {
public:
    static constexpr int Count = 10;
    using Table = std::array<PinSlot, Count>;

    PinSlots() = default;

    // Empties all ten slots.
    void clear();
    // Replaces slot `index` whole with {index, 64, report}; an index outside 0-9 is ignored.
    void store(int index, const KeyConfigReport& report);

    const PinSlot& operator[](int index) const { return slots_.at(static_cast<std::size_t>(index)); }
    const Table& table() const { return slots_; }

private:
    Table slots_{};
};

} // namespace pinkeys
