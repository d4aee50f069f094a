#pragma once

#include "platform/ProgramLauncher.h"

namespace pinkeys {

// Programs through QProcess::startDetached (no shell; the working folder is the tool's), items through
// the desktop's opener xdg-open, started the same way. Needs no application object.
class DesktopProgramLauncher : public ProgramLauncher {
public:
    bool startProgram(const QString& commandLine, QString* error) override;
    void openItem(const QString& item) override;
};

} // namespace pinkeys
