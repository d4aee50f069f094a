/*
 * Runs four Qt test objects one after another under one QApplication, each in its own block so
 * that it is destroyed before the next is built, and turns the summed failures into the exit code.
 */
#include "TestX11GlobalHotkey.h"
#include "TestX11WindowActivation.h"
#include "TestXTestInputInjector.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    {
        pinkeys::TestX11GlobalHotkey test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        pinkeys::TestX11WindowActivation test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        pinkeys::TestXTestInputInjector test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        pinkeys::TestDesktopProgramLauncher test;
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
