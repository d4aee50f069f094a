#pragma once

#include "platform/ProgramLauncher.h"

namespace pinkeys {

// Programs through QProcess::startDetached (no shell; the working folder is the tool's), items through
// the desktop's opener (QDesktopServices: xdg-open or the desktop's own service) on the application's
// thread; an item handed over once the application object is gone opens nothing.
class DesktopProgramLauncher : public ProgramLauncher {
public:
    bool startProgram(const QString& commandLine, QString* error) override;
    void openItem(const QString& item) override;
};

} // namespace pinkeys
