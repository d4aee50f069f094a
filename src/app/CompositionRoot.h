#pragma once

#include "app/AppIcon.h"

#include <functional>
#include <memory>

namespace pinkeys {

struct AppOptions;
class Dialogs;
class TForm1;

// What a program's main chooses besides the options: the shipped program takes ShippedSeams(); a
// program built for tests brings its own.
struct ProgramSeams {
    // The message boxes and the standard error box.
    std::function<std::unique_ptr<Dialogs>()> makeDialogs;
    // Called once the windows are made and FormCreate has run, before the window is shown; may be empty.
    std::function<void(TForm1& form)> windowsMade;
};

// Qt message boxes, nothing else.
ProgramSeams ShippedSeams();

// The one place that chooses the implementations of the seams: makes the application object, the
// single-instance lock, the windows and the device link, and runs the event loop. Returns the process
// exit code. Called once, from main, on the main thread.
int RunPinkeys(int& argc, char** argv, const AppOptions& options, const ProgramSeams& seams);

// The whole program behind main(): reads the command line, prints help, version or errors, sets the
// unlock password, or runs the windows with `seams`. Returns the exit code.
int PinkeysMain(int argc, char** argv, const ProgramSeams& seams);

} // namespace pinkeys
