#pragma once

#include <cstdint>
#include <vector>

namespace pinkeys {

// One size of the window icon, drawn beforehand from the SVG: size × size pixels, 0xAARRGGBB (not
// premultiplied), rows top to bottom.
struct IconPixels {
    int size;
    const std::uint32_t* pixels;
};

// The sizes a desktop asks of a window icon (16, 32, 64 and 128 pixels), made at build time from
// packaging/icons.
const std::vector<IconPixels>& WindowIconPixels();

} // namespace pinkeys
