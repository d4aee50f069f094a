#pragma once

#include <QIcon>

namespace pinkeys {

// The application's icon (window, tray, taskbar), from the program's resources. The sizes a window
// icon is made of (16, 32, 64 and 128 pixels) come from PNG files drawn from the SVG beforehand; any
// other size, mode or painting draws the SVG with Qt's SVG icon engine, which is loaded then. So the
// window's start neither loads the SVG engine nor draws the SVG four times, and every size looks as the
// SVG draws it.
QIcon AppIcon();

} // namespace pinkeys
