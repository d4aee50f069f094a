#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace pinkeys {

// A division by zero in a typed setting (a screen width or height of 0); what() is the text the error
// box shows.
class DivisionByZeroError : public std::runtime_error {
public:
    DivisionByZeroError();
};

// The device's absolute pointer range: 0 at the screen's first pixel, 4095 at its far edge.
inline constexpr int AbsoluteRange = 4095;

// A typed movement reduced to -127..127 by the remainder of division by 128 that keeps the sign of
// the dividend: 200 gives 72, -200 gives -72.
constexpr int MovementValue(int typed) {
    return typed % 128;
}

// The low 8 bits of -value, without overflow for any int.
constexpr std::uint8_t NegatedByte(int value) {
    return static_cast<std::uint8_t>((0U - static_cast<unsigned>(value)) & 0xFFU);
}

// The device coordinate of screen position `position` on a screen `screenSize` device pixels long:
// the position as a 32-bit float times 4095 / screenSize stored as a 32-bit float, truncated toward
// zero. Positions outside the screen are not clamped (-10 on 1920 gives -21). Empty for a screen
// size of 0.
std::optional<std::int64_t> AbsoluteCoordinate(int position, int screenSize);

} // namespace pinkeys
