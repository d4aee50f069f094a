#pragma once

#include <QPushButton>

namespace pinkeys {

// A push button whose caption is bold: the caption of the button's own face is drawn twice, one pixel
// apart. It looks like the face's bold weight, without loading that weight's font files (for a Chinese
// caption, the bold CJK face: megabytes of font tables and most of a tenth of the window's start-up).
class BoldCaptionButton : public QPushButton {
public:
    BoldCaptionButton(const QString& caption, QWidget* parent);

    // One pixel wider than the caption (the button's least size follows).
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pinkeys
