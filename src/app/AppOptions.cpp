/*
 * Turns the argument list into either options to run with or text to print and an exit code. One
 * list of options feeds both the parser and the help text, so the two agree. The checks go from
 * syntax over stray arguments, help and version to the single values, and the first one that
 * settles the outcome returns. The outcome says to run only when the end is reached.
 */
#include "app/AppOptions.h"

#include "cli/CommandLine.h"
#include "i18n/UiLanguage.h"
#include "platform/linux/wayland/InputBackend.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace pinkeys {
namespace {

constexpr int BadUsageExitCode = 2;

QString HelpText(const QList<QCommandLineOption>& options) {
    QString text = QStringLiteral(
        "Usage: pinkeys [options]\n"
        "       pinkeys [--devsim] [--app-dir DIR] [--input-backend BACKEND] [--verbose] COMMAND [ARGS]\n"
        "Configures the pins of the USB input device 5131:2019.\n\nOptions:\n");
    // Two passes: the column width is known only after every head has been built.
    QStringList heads;
    qsizetype width = 0;
    for (const QCommandLineOption& option : options) {
        QStringList names;
        // One-letter names get one dash and longer ones two, as in "-h, --help".
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString head = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            head += QStringLiteral(" <%1>").arg(option.valueName());
        width = std::max(width, head.size());
        heads << head;
    }
    // A negative field width pads on the right, so the descriptions start in one column. A head
    // must not contain a place marker such as %2, or the second arg() would fill it.
    for (qsizetype i = 0; i < options.size(); ++i)
        text += QStringLiteral("  %1  %2\n").arg(heads[i], -int(width)).arg(options[i].description());
    return text + VerbListHelp();
}

// Leaves run false, so the caller prints the message and exits with code 2.
OptionsOutcome Fail(const QString& message) {
    OptionsOutcome outcome;
    outcome.exitCode = BadUsageExitCode;
    outcome.standardError =
        QStringLiteral("pinkeys: %1\nTry 'pinkeys --help' for more information.\n").arg(message);
    return outcome;
}

} // namespace

OptionsOutcome ParseOptions(const QStringList& arguments) {
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption appDir(
        QStringLiteral("app-dir"),
        QStringLiteral("Keep the marker files and pin script files in DIR (default: beside the program when "
                       "you may write there, else $XDG_DATA_HOME/pinkeys, made on first use)."),
        QStringLiteral("DIR"));
    const QCommandLineOption logFile(QStringLiteral("log-file"),
                                     QStringLiteral("Append every event log line to FILE (UTF-8)."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption devsim(
        QStringLiteral("devsim"),
        QStringLiteral("List simulated devices (pinkeys-devsim), not hidraw ones."));
    const QCommandLineOption setUnlockPassword(
        QStringLiteral("set-unlock-password"),
        QStringLiteral("Read a new password that unlocks the window in run-script mode from standard input "
                       "(without echo on a terminal), store it and exit."));
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        QStringLiteral("Speak LANG in the window: zh (Chinese) or en (English) (default: the language of the "
                       "locale, LANGUAGE, LC_ALL, LC_MESSAGES, LANG: English for en, else Chinese)."),
        QStringLiteral("LANG"));
    const QCommandLineOption inputBackend(
        QStringLiteral("input-backend"),
        QStringLiteral(
            "Inject the keys and clicks of scripts through BACKEND: xtest (X11 windows), uinput "
            "(every window; needs write access to /dev/uinput), wlroots (the virtual keyboard and pointer of "
            "sway and other wlroots compositors) or portal (the desktop portal's remote desktop; the desktop "
            "asks once per start) (default: chosen from the session)."),
        QStringLiteral("BACKEND"));
    // The order here is the order in the help text. An option left out of this list is unknown to
    // the parser as well.
    const QList<QCommandLineOption> all = {help,   version, appDir,       logFile,
                                           devsim, lang,    inputBackend, setUnlockPassword};

    QCommandLineParser parser;
    // Makes "-help" mean "--help" instead of the separate letters h, e, l and p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(all);
    // parse() reports unknown options and missing values by returning false, whereas process()
    // would end the program itself.
    if (!parser.parse(arguments))
        return Fail(parser.errorText());
    // Comes before help and version, so "pinkeys --help x" is an error.
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    OptionsOutcome outcome;
    // Help wins when version is given too, and bad option values are not looked at: "--help
    // --lang=xx" still prints the help with exit code 0.
    if (parser.isSet(help)) {
        outcome.standardOutput = HelpText(all);
        return outcome;
    }
    if (parser.isSet(version)) {
        outcome.standardOutput = QStringLiteral("pinkeys " PINKEYS_VERSION "\n");
        return outcome;
    }

    // Values are written straight into the outcome; a later Fail returns a fresh one, so half-read
    // options never reach the caller.
    AppOptions& options = outcome.options;
    if (parser.isSet(appDir)) {
        options.appDir = parser.value(appDir);
        // An empty value is refused because an empty appDir stands for the default folder. The
        // folder must exist already.
        if (options.appDir.isEmpty() || !QFileInfo(options.appDir).isDir())
            return Fail(QStringLiteral("--app-dir: '%1' is not a folder").arg(options.appDir));
    }
    if (parser.isSet(logFile)) {
        options.logFile = parser.value(logFile);
        // Empty would otherwise pass for "no log file". Whether the file can be written is not
        // tested here.
        if (options.logFile.isEmpty())
            return Fail(QStringLiteral("--log-file: the file name is empty"));
    }
    if (parser.isSet(lang)) {
        options.language = UiLanguageFromOption(parser.value(lang));
        // No language is a valid state only when the option is absent; after a given option it
        // means the value was not recognised.
        if (!options.language)
            return Fail(
                QStringLiteral("--lang: '%1' is not a language; use zh or en").arg(parser.value(lang)));
    }
    if (parser.isSet(inputBackend)) {
        QString error;
        // The error text comes from the callee, unlike the other options.
        options.inputBackend = ParseInputBackendOption(parser.value(inputBackend), &error);
        if (!options.inputBackend)
            return Fail(error);
    }
    options.devsim = parser.isSet(devsim);
    // run becomes true for this option as well, so the caller has to test setUnlockPassword before
    // it starts the window.
    options.setUnlockPassword = parser.isSet(setUnlockPassword);
    outcome.run = true;
    return outcome;
}

} // namespace pinkeys
