#pragma once

// Each runs one QtTest class of the device tests and returns its number of failures.
int RunCommandTemplatesTests(int argc, char** argv);
int RunInputReportDecoderTests(int argc, char** argv);
int RunDeviceSessionTests(int argc, char** argv);
int RunDeviceMaintenanceTests(int argc, char** argv);
