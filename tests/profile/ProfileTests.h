#pragma once

// Each test class of test_profile runs through one of these; main() runs them all.
int RunPinActionTests(int argc, char** argv);
int RunProfileFileTests(int argc, char** argv);
int RunProfileDevsimTests(int argc, char** argv);
