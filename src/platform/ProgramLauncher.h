#pragma once

#include <QString>

namespace pinkeys {

// Starts programs and opens items for the user's desktop. Both calls may be made from any thread.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts a command line as a program of its own, detached from the tool and never through a shell:
    // the first word (found on the search path when it names no folder) is the program, the others its
    // arguments, split by Qt's rules (blanks separate, double quotes group). False, with a reason in
    // *error, when no program was started.
    virtual bool startProgram(const QString& commandLine, QString* error) = 0;
    // Opens a web address, or a file or folder given by its absolute path, with the program the desktop
    // associates with it; its outcome is not reported.
    virtual void openItem(const QString& item) = 0;
};

} // namespace pinkeys
