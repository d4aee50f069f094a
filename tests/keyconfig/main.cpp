/*
 * Runs seven test suites in turn, sums what they return, and exits with 0 when that sum is 0.
 */
#include "ErrorBoxApplication.h"
#include "KeyConfigTests.h"

int main(int argc, char** argv) {
    ErrorBoxApplication app(argc, argv);
    int failures = 0;
    for (auto* run : {RunKeyUsageTests, RunHexParseTests, RunEncoderTests, RunPinSlotsTests,
                      RunControllerTests, RunPointerTabsTests, RunProfileMenuTests})
        failures += run(argc, argv);
    return failures == 0 ? 0 : 1;
}
