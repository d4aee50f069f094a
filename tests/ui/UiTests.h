#pragma once

// Each runs one QtTest class of the main window tests and returns its number of failures.
int RunRadioGroupTests(int argc, char** argv);
int RunControlTreeTests(int argc, char** argv);
int RunEnglishCaptionsTests(int argc, char** argv);
int RunEventLogTests(int argc, char** argv);
int RunControlFactoryTests(int argc, char** argv);
