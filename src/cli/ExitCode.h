#pragma once

namespace pinkeys {

// The exit status of a command-line verb (documented in the manual page).
enum ExitCode : int {
    ExitDone = 0,
    // The verb ran and failed: a file that cannot be read or written, a device that refused, ...
    ExitFailed = 1,
    // Bad usage: an unknown verb or option, a missing or extra argument, a bad value.
    ExitUsage = 2,
    // The device did not answer in time.
    ExitNoAnswer = 3,
    // No such device, an ambiguous one, or no permission to open it.
    ExitNoDevice = 4,
};

} // namespace pinkeys
