/*
 * Runs both test classes in turn under one application object; a failure in the first does not
 * keep the second from running.
 */
#include "TestInputBackend.h"
#include "TestXkbCharacterMap.h"

#include "platform/CatchingApplication.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char** argv) {
    pinkeys::CatchingApplication<QCoreApplication> app(argc, argv);
    int failed = 0;
    {
        TestXkbCharacterMap test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        TestInputBackend test;
        failed += QTest::qExec(&test, argc, argv);
    }
    // Exit statuses keep only eight bits, so a sum of 256 failures would otherwise look like
    // success.
    return failed == 0 ? 0 : 1;
}
