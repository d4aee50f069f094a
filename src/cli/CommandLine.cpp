/*
 * Turns the program's arguments into one verb call and its exit code. VerbIndex() finds where the
 * verb stands, RunCommandLine() reads the options before that place into CommandOptions, and the
 * arguments after it go to the verb untouched. Wrong options and unknown verbs end in UsageError()
 * before any session is made. The option names in TakesValue() must agree with the parsing loop
 * about which options consume a second argument, or the two would disagree on where the verb is.
 */
#include "cli/CommandLine.h"

#include "cli/CommandSession.h"
#include "cli/ExitCode.h"
#include "cli/Verb.h"
#include "cli/VerbCall.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace pinkeys {
namespace {

// Options of the window that take a value as the next argument.
bool TakesValue(const QString& option) {
    // "lang" and "log-file" are listed although commands refuse them: VerbIndex() must still step
    // over their values, or "--lang en" would make "en" the verb.
    static const QStringList withValue{QStringLiteral("app-dir"), QStringLiteral("log-file"),
                                       QStringLiteral("lang"), QStringLiteral("input-backend")};
    QString name = option;
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    // With "=" the value is part of the same argument, so "--app-dir=/x" takes no further one.
    return !name.contains(QLatin1Char('=')) && withValue.contains(name);
}

int UsageError(const QString& message) {
    std::fprintf(stderr, "pinkeys: %s\nTry 'pinkeys --help' for more information.\n",
                 message.toLocal8Bit().constData());
    return ExitUsage;
}

// The synopsis lines of the usage, each after "Usage: pinkeys " or lined up under it, then the rest.
QString UsageText(const Verb& verb) {
    // The text up to the first blank line is the synopsis, one form per line; "run FILE\nrun
    // --list" becomes two lines with "pinkeys" aligned.
    const QString usage = QString::fromUtf8(verb.usage);
    const qsizetype blank = usage.indexOf(QStringLiteral("\n\n"));
    const QStringList synopses = usage.left(blank < 0 ? usage.size() : blank).split(QLatin1Char('\n'));
    QString text;
    for (qsizetype i = 0; i < synopses.size(); ++i)
        text += (i == 0 ? QStringLiteral("Usage: pinkeys ") : QStringLiteral("       pinkeys ")) +
                synopses[i] + '\n';
    if (blank >= 0)
        text += usage.mid(blank);
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

// Arguments after "--" are plain values, so a "--help" there does not ask for help.
bool AsksForHelp(const QStringList& args) {
    for (const QString& arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h") || arg == QLatin1String("-help"))
            return true;
    }
    return false;
}

} // namespace

// For "pinkeys --app-dir /x stop", index 1 takes a value, so 2 is skipped and the result is 3. A
// lone "-" counts as the verb, and after "--" the next argument does, even if it starts with a
// dash.
int VerbIndex(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--"))
            return i + 1 < arguments.size() ? int(i + 1) : -1;
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
            return int(i);
        if (TakesValue(arg))
            ++i;
    }
    return -1;
}

QString VerbListHelp() {
    qsizetype width = 0;
    for (const Verb& verb : Verbs())
        width = std::max(width, qsizetype(qstrlen(verb.name)));
    QString text = QStringLiteral("\nCommands (without a window; 'pinkeys COMMAND --help' tells more):\n");
    // The negative field width makes arg() pad on the right, which lines up the summaries behind
    // the longest name.
    for (const Verb& verb : Verbs())
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(verb.name), -int(width))
                    .arg(QString::fromUtf8(verb.summary));
    return text;
}

int RunCommandLine(int& argc, char** argv, const CommandLineSetup& setup) {
    // The application object must exist before arguments() can be asked.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pinkeys"));
    const QStringList arguments = QCoreApplication::arguments();
    const int verbAt = VerbIndex(arguments);
    if (verbAt < 0)
        return UsageError(QStringLiteral("no command given"));

    CommandOptions options;
    for (int i = 1; i < verbAt; ++i) {
        QString arg = arguments[i];
        // A "--" met here stands directly before the verb, since VerbIndex() stops at it.
        if (arg == QLatin1String("--"))
            continue;
        // One dash is dropped so that "--devsim" and "-devsim" meet the same comparisons below.
        if (arg.startsWith(QLatin1String("--")))
            arg.remove(0, 1);
        if (arg == QLatin1String("-devsim")) {
            options.devsim = true;
        } else if (arg == QLatin1String("-verbose")) {
            options.verbose = true;
        } else if (arg == QLatin1String("-app-dir") || arg.startsWith(QLatin1String("-app-dir="))) {
            // section() keeps everything after the first "=", so a folder name may contain that
            // sign. In the other form ++i stays below verbAt, because VerbIndex() skipped the same
            // value.
            options.appDir =
                arg.contains(QLatin1Char('=')) ? arg.section(QLatin1Char('='), 1) : arguments.value(++i);
            if (options.appDir.isEmpty() || !QFileInfo(options.appDir).isDir())
                return UsageError(QStringLiteral("--app-dir: '%1' is not a folder").arg(options.appDir));
        } else if (arg == QLatin1String("-input-backend") ||
                   arg.startsWith(QLatin1String("-input-backend="))) {
            const QString name =
                arg.contains(QLatin1Char('=')) ? arg.section(QLatin1Char('='), 1) : arguments.value(++i);
            QString error;
            options.inputBackend = ParseInputBackendOption(name, &error);
            if (!options.inputBackend)
                return UsageError(error);
        } else {
            return UsageError(QStringLiteral("the option '%1' is not for commands; before a command come "
                                             "--devsim, --app-dir, --input-backend and --verbose")
                                  .arg(arguments[i]));
        }
    }
    const Verb* verb = FindVerb(arguments[verbAt]);
    if (verb == nullptr)
        return UsageError(QStringLiteral("unknown command '%1'").arg(arguments[verbAt]));
    const QStringList args = arguments.mid(verbAt + 1);
    // Help is answered before the app folder is set and the session made, so asking for it
    // contacts no tool and opens no device.
    if (AsksForHelp(args)) {
        std::fputs(UsageText(*verb).toLocal8Bit().constData(), stdout);
        return ExitDone;
    }
    if (!options.appDir.isEmpty())
        SetAppDirOverride(options.appDir);

    // Both objects are declared outside the try block: the handler reports through `call`, which
    // was built with `session`.
    CommandSession session(setup, options);
    VerbCall call(*verb, args, session);
    try {
        return verb->run(call);
    } catch (const std::exception& error) {
        call.printError(QString::fromUtf8(error.what()));
    }
    return ExitFailed;
}

} // namespace pinkeys
