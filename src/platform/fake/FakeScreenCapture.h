#pragma once

#include "platform/ScreenCapture.h"

namespace pinkeys {

// A screen for tests: serves a given image as the snapshot and as the live screen.
class FakeScreenCapture : public ScreenCapture {
public:
    explicit FakeScreenCapture(const QImage& screen);

    QImage grabScreen() override;
    QRgb livePixel(int x, int y) override;
    QSize screenSize() const override { return screen_.size(); }

    // How many snapshots were taken.
    int grabCount() const { return grabCount_; }

private:
    QImage screen_;
    int grabCount_ = 0;
};

} // namespace pinkeys
