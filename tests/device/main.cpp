/*
 * Runs four device test suites in turn under one QApplication, going on after failures, and exits
 * 1 if any failed.
 */
#include "DeviceTests.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += RunCommandTemplatesTests(argc, argv);
    failures += RunInputReportDecoderTests(argc, argv);
    failures += RunDeviceSessionTests(argc, argv);
    failures += RunDeviceMaintenanceTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
