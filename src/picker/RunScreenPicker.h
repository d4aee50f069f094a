#pragma once

#include "picker/PickerContext.h"

#include <QPoint>
#include <QString>

namespace pinkeys {

class Clock;

// Lets the user pick a point on the screen: shows prompt in a message box, hides the main window,
// waits 500 ms (the GUI thread goes on handling events) so that the desktop repaints without it, then
// runs a fresh picker modally over a snapshot taken at that moment. Returns the picker's last point
// (EndX, EndY), however it closed. The picker itself writes a clicked point into edtpara and shows the
// main window again. GUI thread only.
QPoint RunScreenPicker(const QString& prompt, const PickerContext& context, Clock& clock);

} // namespace pinkeys
