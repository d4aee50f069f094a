#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

namespace pinkeys {

// Click, double-click and key-press events of any widget, for the handlers that the window's controls
// have besides their own signals (a double-click on a label, a click into an edit). Clicks and
// double-clicks are the left button's. The hook is a child of the widget and ends with it. The
// callbacks run on the GUI thread; the event goes on to the widget.
void OnClick(QWidget* widget, std::function<void()> handler);
void OnDoubleClick(QWidget* widget, std::function<void()> handler);
void OnKeyPress(QWidget* widget, std::function<void(QKeyEvent* event)> handler);

} // namespace pinkeys
