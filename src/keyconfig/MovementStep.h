#pragma once

#include "keyconfig/KeyConfigOutcome.h"
#include "keyconfig/KeyConfigSettings.h"

#include <cstdint>
#include <optional>

namespace pinkeys {

// One relative movement of the mouse tab or of the absolute-pointer tab's group "相对移动": the field it
// reads, the payload byte it fills (negated for left and up) and the direction bit it sets in p[0].
struct MovementStep {
    QString text;
    MovementField field;
    int payloadIndex;
    bool negated;
    std::uint8_t directionBit;
};

// The step of the movement chosen; empty for "无", a wheel step or no choice.
std::optional<MovementStep> MouseMovementStep(const MouseTabSettings& mouse);
std::optional<MovementStep> AbsMovementStep(const AbsPointerTabSettings& absPointer);

// Converts the step's field: on success writes the movement reduced to -127..127 into the payload, sets
// the direction bit, rewrites the field with the movement's magnitude and returns true. A text that does
// not convert changes nothing and returns false.
bool ApplyMovementStep(const MovementStep& step, KeyConfigOutcome& outcome);

} // namespace pinkeys
