/*
 * Runs the five test classes in turn under one QApplication, which widgets need, and exits with 1
 * if the summed failures aren't zero.
 */
#include "UiTests.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += RunRadioGroupTests(argc, argv);
    failures += RunControlTreeTests(argc, argv);
    failures += RunEnglishCaptionsTests(argc, argv);
    failures += RunEventLogTests(argc, argv);
    failures += RunControlFactoryTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
