#pragma once

namespace pinkeys {

struct AppOptions;

// The one place that chooses the implementations of the seams: makes the application object, the
// single-instance lock, the windows and the device link, and runs the event loop. Returns the process
// exit code. Called once, from main, on the main thread.
int RunPinkeys(int& argc, char** argv, const AppOptions& options);

} // namespace pinkeys
