#pragma once

#include <QObject>

namespace pinkeys {

// XTest input against Xvfb, received by a window of its own connection, on the us, de and fr layouts.
class TestXTestInputInjector : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void typesEveryLevelOfTheLayout_data();
    void typesEveryLevelOfTheLayout();
    void runsAtOnceBindKeysOfTheirOwn();
    void keysArriveAsTheirKeysyms_data();
    void keysArriveAsTheirKeysyms();
    void clicksAtADesktopPixel();
    void primaryMonitorOriginIsAdded();
    void noDisplayGivesNoInjector();
};

// Programs and items started for the desktop, without a shell.
class TestDesktopProgramLauncher : public QObject {
    Q_OBJECT
private slots:
    void startsAProgramWithArgumentsWithoutAShell();
    void missingProgramFails();
    void startsFromAThreadOfItsOwn();
    void opensItemsWithTheDesktopsOpener();
};

} // namespace pinkeys
