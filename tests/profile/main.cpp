// Profiles and the record of programmed pins, in a program that links no widget or GUI library and
// runs without a display.
#include "ProfileTests.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (auto* run : {RunPinActionTests, RunProfileFileTests, RunProfileDevsimTests})
        failures += run(argc, argv);
    return failures == 0 ? 0 : 1;
}
