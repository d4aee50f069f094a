#pragma once

class QLineEdit;
class QWidget;

namespace pinkeys {

class Dialogs;
class ScreenCapture;

// What a picker works with. Everything here outlives the picker; GUI thread only.
struct PickerContext {
    // Hidden while the picker runs; the picker shows it again when it closes.
    QWidget& mainWindow;
    // Receives "x,y" of a point picked with a click.
    QLineEdit& edtpara;
    ScreenCapture& screen;
    Dialogs& dialogs;
};

} // namespace pinkeys
