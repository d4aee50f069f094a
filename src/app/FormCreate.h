#pragma once

namespace pinkeys {

class DeviceListBinding;
class GlobalHotkey;
class PinSlots;
class TForm1;

// The main window's start state, run once after the window is made and before it is shown, writing
// its log lines in order: clears the pin slots; in run-script mode logs "run script mode" and leaves the
// window minimised; logs the build date; in product mode logs "Product mode" and shows the maintenance
// buttons; hides the pages that start hidden; selects pin 3; registers F9 (logging a failure); fills
// the screen size in device pixels; activates the first page; in the English build applies the English
// captions. GUI thread.
void FormCreate(TForm1& form, PinSlots& pinSlots, GlobalHotkey& hotkey);

// Shows the window as FormCreate left it, centred on the primary screen; a window that starts minimised
// (run-script mode) is centred when it first comes up.
void ShowMainWindow(TForm1& form);

// F9 pressed anywhere: the identity request, with the window left as it is.
void WndProcF9(DeviceListBinding& deviceList);

// The main window is going away.
void FormDestroy(GlobalHotkey& hotkey);

} // namespace pinkeys
