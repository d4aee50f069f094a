#pragma once

namespace pinkeys {

// Each runs one QtTest class of the automation tests and returns its number of failures.
int RunScriptStepTests(int argc, char** argv);
int RunKeyNamesTests(int argc, char** argv);
int RunScriptEditorTests(int argc, char** argv);
int RunScriptWordsTests(int argc, char** argv);
int RunScriptEngineTests(int argc, char** argv);

} // namespace pinkeys
