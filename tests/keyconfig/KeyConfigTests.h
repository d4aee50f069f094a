#pragma once

// Each test class of test_keyconfig runs through one of these; main() runs them all.
int RunKeyUsageTests(int argc, char** argv);
int RunHexParseTests(int argc, char** argv);
int RunEncoderTests(int argc, char** argv);
int RunPinSlotsTests(int argc, char** argv);
int RunControllerTests(int argc, char** argv);
int RunPointerTabsTests(int argc, char** argv);
int RunProfileMenuTests(int argc, char** argv);
