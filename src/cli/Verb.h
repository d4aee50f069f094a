#pragma once

#include <QStringView>

#include <vector>

namespace pinkeys {

class OwnerCall;
class VerbCall;

// One verb of the command line (`pinkeys VERB ...`): a row of the verb table. A verb runs in the
// command's own process (run) and may ask the owner of the device to do its device work (serve): the
// running window or agent over the hand-over socket, or, when none runs, a device owner the command
// makes for itself. Both halves are plain functions of one file per verb (src/cli/verbs/).
struct Verb {
    const char* name;
    // One line for `pinkeys --help`.
    const char* summary;
    // The text of `pinkeys VERB --help`: the synopsis lines without "pinkeys ", a blank line, what the
    // verb does, its options and arguments.
    const char* usage;
    // Runs the verb in the command's process; returns its exit code (ExitCode.h). Its arguments have
    // been checked for --help already.
    int (*run)(VerbCall& call);
    // Serves a request of this verb (VerbCall::ask) in the owner of the device; null when the verb
    // asks none. Must finish the call exactly once, at once or later on the owner's event loop.
    void (*serve)(OwnerCall& call);
};

// The verb table, in the order `pinkeys --help` lists it.
const std::vector<Verb>& Verbs();
// The verb named exactly `name`; null when there is none.
const Verb* FindVerb(QStringView name);

} // namespace pinkeys
