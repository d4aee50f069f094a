#include "app/AppOptions.h"
#include "app/CompositionRoot.h"

#include <cstdio>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const pinkeys::OptionsOutcome outcome = pinkeys::ParseOptions(arguments);
    std::fputs(outcome.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(outcome.standardError.toLocal8Bit().constData(), stderr);
    if (!outcome.run)
        return outcome.exitCode;
    return pinkeys::RunPinkeys(argc, argv, outcome.options);
}
