/*
 * Splits a relative movement into a description and its execution. The two selector functions map
 * the chosen direction to a MovementStep, and ApplyMovementStep converts its text and writes the
 * result into the outcome, so the tabs share one conversion despite their different payload
 * layouts.
 */
#include "keyconfig/MovementStep.h"

#include "core/IntConversion.h"
#include "keyconfig/PointerMath.h"

#include <cstdlib>

namespace pinkeys {
namespace {

// Mouse report: p[1] X, p[2] Y, with the direction bits of p[0].
constexpr int MouseX = 1;
constexpr int MouseY = 2;
// These bits do not follow the sign of the byte: left is negated and has one, down is not negated
// and has one, up is negated and has none.
constexpr std::uint8_t MovingLeft = 0x10;
constexpr std::uint8_t MovingDown = 0x20;
// Relative report of the absolute-pointer tab: p[3] X, p[4] Y.
constexpr int RelativeX = 3;
constexpr int RelativeY = 4;

} // namespace

std::optional<MovementStep> MouseMovementStep(const MouseTabSettings& mouse) {
    switch (mouse.move) {
    case MoveChoice::Left:
        return MovementStep{mouse.left, MovementField::Left, MouseX, true, MovingLeft};
    case MoveChoice::Right:
        return MovementStep{mouse.right, MovementField::Right, MouseX, false, 0};
    case MoveChoice::Up:
        return MovementStep{mouse.up, MovementField::Up, MouseY, true, 0};
    case MoveChoice::Down:
        return MovementStep{mouse.down, MovementField::Down, MouseY, false, MovingDown};
    default:
        // EncodeMouseTab takes the empty result as its cue to check for a wheel step.
        return std::nullopt;
    }
}

// This layout has no direction bits, so the sign of the byte alone tells left from right and up
// from down.
std::optional<MovementStep> AbsMovementStep(const AbsPointerTabSettings& absPointer) {
    switch (absPointer.move) {
    case MoveChoice::Left:
        return MovementStep{absPointer.left, MovementField::AbsLeft, RelativeX, true, 0};
    case MoveChoice::Right:
        return MovementStep{absPointer.right, MovementField::AbsRight, RelativeX, false, 0};
    case MoveChoice::Up:
        return MovementStep{absPointer.up, MovementField::AbsUp, RelativeY, true, 0};
    case MoveChoice::Down:
        return MovementStep{absPointer.down, MovementField::AbsDown, RelativeY, false, 0};
    default:
        return std::nullopt;
    }
}

// For Left with "10" on the mouse tab, p[0] goes from 0x08 to 0x18, p[1] holds -10 as a byte
// (0xF6), and the field is rewritten as "10".
bool ApplyMovementStep(const MovementStep& step, KeyConfigOutcome& outcome) {
    const std::optional<int> typed = TryStrToInt(step.text);
    if (!typed)
        return false;
    const int v = MovementValue(*typed);
    auto& p = outcome.report.payload;
    // ORed in because p[0] may already hold other bits, such as the mouse report's base bit.
    p[0] |= step.directionBit;
    p[static_cast<std::size_t>(step.payloadIndex)] =
        step.negated ? NegatedByte(v) : static_cast<std::uint8_t>(v & 0xFF);
    outcome.newMovement = MovementRewrite{step.field, QString::number(std::abs(v))};
    return true;
}

} // namespace pinkeys
