#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pinkeys {

enum class InputBackend;
enum class UiLanguage;

// What the command line asks for.
struct AppOptions {
    // Folder of the marker files and script files; empty: the default one (see DefaultAppDir).
    QString appDir;
    // File that gets a copy of every event log line; empty: none.
    QString logFile;
    // List simulated devices instead of hidraw ones.
    bool devsim = false;
    // Read a new unlock password from standard input, store it and exit.
    bool setUnlockPassword = false;
    // The language of the user interface; none: the one of the locale.
    std::optional<UiLanguage> language;
    // How script steps inject keys and clicks; none: chosen from the session at start.
    std::optional<InputBackend> inputBackend;
};

// The result of reading the command line: either run with the options, or print and exit.
struct OptionsOutcome {
    bool run = false;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
    AppOptions options;
};

// Reads the arguments (program name first). Pure apart from looking at the --app-dir folder; needs no
// application object, so --help and --version work without a display. Bad input exits with code 2.
OptionsOutcome ParseOptions(const QStringList& arguments);

} // namespace pinkeys
