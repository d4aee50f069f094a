#include "AutomationTests.h"

#include "app/PinkeysApplication.h"

int main(int argc, char** argv) {
    // The application object of the tool, so that handler errors reach the error box as they do there.
    pinkeys::PinkeysApplication app(argc, argv);
    int failures = 0;
    failures += pinkeys::RunScriptStepTests(argc, argv);
    failures += pinkeys::RunKeyNamesTests(argc, argv);
    failures += pinkeys::RunScriptEditorTests(argc, argv);
    failures += pinkeys::RunScriptWordsTests(argc, argv);
    // Last: its final case runs and ends the application's event loop.
    failures += pinkeys::RunScriptEngineTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
