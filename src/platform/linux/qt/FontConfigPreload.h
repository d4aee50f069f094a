#pragma once

#include <thread>

namespace pinkeys {

// Loads the desktop's font configuration on a thread of its own: fontconfig reads its XML files and
// the font caches of every font folder, a fifth of the work of a start, while Qt connects to the display
// and the program sets itself up. Qt's font database then finds it loaded when the window measures its
// first text. Made before the QApplication; its destruction waits for the thread.
class FontConfigPreload {
public:
    FontConfigPreload();
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Returns once the configuration is loaded. Called before the first text is measured: a text
    // measured sooner would load it once more, beside the thread.
    void wait();

private:
    std::thread thread_;
};

} // namespace pinkeys
