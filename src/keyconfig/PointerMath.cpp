#include "keyconfig/PointerMath.h"

namespace pinkeys {

DivisionByZeroError::DivisionByZeroError() : std::runtime_error("Floating point division by zero") {}

std::optional<std::int64_t> AbsoluteCoordinate(int position, int screenSize) {
    if (screenSize == 0)
        return std::nullopt;
    const auto scale = static_cast<float>(double{AbsoluteRange} / screenSize);
    const auto fposition = static_cast<float>(position);
    // The product of two floats is exact in a double, so the truncation sees the exact product.
    return static_cast<std::int64_t>(static_cast<double>(fposition) * static_cast<double>(scale));
}

} // namespace pinkeys
