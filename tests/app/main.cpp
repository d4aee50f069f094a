/*
 * Runs the app's test classes one after another under a single application object, which is
 * created first because the tests need it, and adds up their failures.
 */
#include "AppTests.h"

#include "app/PinkeysApplication.h"

#include <QTest>

#include <memory>

int main(int argc, char** argv) {
    pinkeys::PinkeysApplication app(argc, argv);
    std::unique_ptr<QObject> tests[] = {
        std::make_unique<pinkeys::TestBuildDateText>(),  std::make_unique<pinkeys::TestAppIcon>(),
        std::make_unique<pinkeys::TestAppOptions>(),     std::make_unique<pinkeys::TestDefaultAppDir>(),
        std::make_unique<pinkeys::TestFormCreate>(),     std::make_unique<pinkeys::TestProgramEntry>(),
        std::make_unique<pinkeys::TestInstanceLock>(),   std::make_unique<pinkeys::TestLogFile>(),
        std::make_unique<pinkeys::TestClocks>(),         std::make_unique<pinkeys::TestTrayResidence>(),
        std::make_unique<pinkeys::TestUnlockPassword>(),
    };
    int failures = 0;
    for (const auto& test : tests)
        failures += QTest::qExec(test.get(), argc, argv);
    // The sum is reduced to 0 or 1 because POSIX keeps only eight bits of an exit status: 256
    // failures would read as success.
    return failures == 0 ? 0 : 1;
}
