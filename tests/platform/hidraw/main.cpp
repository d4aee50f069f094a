/*
 * Runs the test objects one after the other in one program and adds up their failures. The
 * application object comes first, because tests that wait for signals or reports need its event
 * loop.
 */
#include "TestHidrawController.h"
#include "TestHidrawDeviceList.h"
#include "TestHidrawReader.h"
#include "TestReportDescriptor.h"

#include "platform/CatchingApplication.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char** argv) {
    pinkeys::CatchingApplication<QCoreApplication> app(argc, argv);
    int failed = 0;
    {
        TestReportDescriptor test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        TestHidrawReader test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        TestHidrawDeviceList test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        TestHidrawController test;
        failed += QTest::qExec(&test, argc, argv);
    }
    // The sum itself is no good exit status: the system keeps 8 bits of it, so 256 failures would
    // read as success.
    return failed == 0 ? 0 : 1;
}
