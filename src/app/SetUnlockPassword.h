#pragma once

namespace pinkeys {

class UnlockPassword;

// `pinkeys --set-unlock-password`: reads a new unlock password from standard input, without echo and
// twice when it is a terminal, else as one line; trims characters 0x00-0x20 from both ends as the
// password dialog does; refuses an empty one; stores its hash. Prompts and messages go to standard
// error. Returns the exit code: 0 when stored, 1 otherwise. Needs no display and no application object.
int SetUnlockPassword(UnlockPassword& setting);

} // namespace pinkeys
