#include "platform/linux/qt/FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace pinkeys {

FontConfigPreload::FontConfigPreload() {
    try {
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the configuration itself at the first text, as it would anyway.
    }
}

FontConfigPreload::~FontConfigPreload() {
    wait();
}

void FontConfigPreload::wait() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace pinkeys
