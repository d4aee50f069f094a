/*
 * Checks how the command line becomes options, a text to print, or an error with exit code 2. The
 * tables hold arguments without the program name and with a placeholder for a folder; Arguments()
 * turns a row into a full command line once the test has made its temporary folder. ParseOptions
 * returns its result as a value, so most tests only compare fields. The last test starts the real
 * program and checks that such an error reaches stderr and the exit code.
 */
#include "AppTests.h"

#include "app/AppOptions.h"
#include "i18n/UiLanguage.h"
#include "platform/linux/wayland/InputBackend.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace pinkeys {
namespace {

// The rows are built before the test makes its temporary folder, so they can't hold its path.
const QString kDirToken = QStringLiteral("<dir>");

// Replaces the placeholder for an existing folder.
QStringList Arguments(QStringList args, const QString& dir) {
    // ParseOptions takes the whole command line, and the first entry is the program's name.
    args.prepend(QStringLiteral("pinkeys"));
    // Replaces the token inside longer strings too: with /tmp/x as the folder, "--app-dir=<dir>"
    // becomes "--app-dir=/tmp/x" and "<dir>/nope" becomes "/tmp/x/nope".
    args.replaceInStrings(kDirToken, dir);
    return args;
}

} // namespace

void TestAppOptions::parses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("run");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("appDirSet");
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<bool>("devsim");
    QTest::newRow("none") << QStringList{} << true << QString() << false << QString() << false;
    // Gives each value as an argument of its own; the next row joins option and value with "=".
    // Both forms must give the same folder.
    QTest::newRow("all") << QStringList{"--app-dir", kDirToken, "--log-file", "e.log", "--devsim"} << true
                         << QString() << true << "e.log" << true;
    QTest::newRow("value with =") << QStringList{"--app-dir=" + kDirToken} << true << QString() << true
                                  << QString() << false;
    QTest::newRow("help") << QStringList{"--help"} << false << "--log-file <FILE>" << false << QString()
                          << false;
    // A row can look for one piece of the output only, so a second piece of the help text needs
    // its own row.
    QTest::newRow("help names --lang")
        << QStringList{"--help"} << false << "--lang <LANG>" << false << QString() << false;
    // The expected devsim is false although --devsim is given: a call that only prints help
    // returns the options at their defaults.
    QTest::newRow("-h") << QStringList{"-h", "--devsim"} << false << "Usage: pinkeys" << false << QString()
                        << false;
    QTest::newRow("version") << QStringList{"--version"} << false << "pinkeys " PINKEYS_VERSION "\n"
                             << false << QString() << false;
}

void TestAppOptions::parses() {
    QFETCH(QStringList, args);
    QFETCH(bool, run);
    QFETCH(QString, output);
    QFETCH(bool, appDirSet);
    QFETCH(QString, logFile);
    QFETCH(bool, devsim);

    QTemporaryDir dir;
    const OptionsOutcome outcome = ParseOptions(Arguments(args, dir.path()));
    QCOMPARE(outcome.run, run);
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(outcome.standardError.isEmpty());
    QVERIFY2(outcome.standardOutput.contains(output), qPrintable(outcome.standardOutput));
    // Without --app-dir the option stays empty; the parser does not fill in a default folder.
    QCOMPARE(outcome.options.appDir, appDirSet ? dir.path() : QString());
    QCOMPARE(outcome.options.logFile, logFile);
    QCOMPARE(outcome.options.devsim, devsim);
    // No row of this table gives --lang, so the language must stay unset, which differs from
    // choosing one.
    QVERIFY(!outcome.options.language);
}

void TestAppOptions::language_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<UiLanguage>("language");
    QTest::newRow("zh") << "zh" << UiLanguage::Chinese;
    QTest::newRow("en") << "en" << UiLanguage::English;
}

// Takes each spelling from InputBackendName, so the names the program writes and the names the
// option accepts can't drift apart. A new backend must be added to the list below to be covered.
void TestAppOptions::inputBackend() {
    QVERIFY(!ParseOptions({QStringLiteral("pinkeys")}).options.inputBackend);
    for (const InputBackend backend :
         {InputBackend::XTest, InputBackend::Uinput, InputBackend::Wlroots, InputBackend::Portal}) {
        const OptionsOutcome outcome = ParseOptions(
            {QStringLiteral("pinkeys"), QStringLiteral("--input-backend"), InputBackendName(backend)});
        QVERIFY(outcome.run);
        QCOMPARE(outcome.options.inputBackend, std::optional(backend));
    }
    QVERIFY(ParseOptions({QStringLiteral("pinkeys"), QStringLiteral("--help")})
                .standardOutput.contains(QStringLiteral("--input-backend <BACKEND>")));
}

void TestAppOptions::language() {
    QFETCH(QString, value);
    QFETCH(UiLanguage, language);
    const OptionsOutcome outcome = ParseOptions({QStringLiteral("pinkeys"), QStringLiteral("--lang"), value});
    QVERIFY(outcome.run);
    QCOMPARE(outcome.options.language, std::optional<UiLanguage>(language));
}

// The message column holds a piece of the error text, not all of it; the common start "pinkeys: "
// is checked for every row by the test.
void TestAppOptions::badOptionsExitTwo_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "Unknown option 'frobnicate'";
    QTest::newRow("positional argument") << QStringList{"file.txt"} << "unexpected argument 'file.txt'";
    QTest::newRow("missing value") << QStringList{"--log-file"} << "Missing value after '--log-file'";
    // An empty value after "=" is a different case from the row above, where no value follows at
    // all; both are refused.
    QTest::newRow("empty log file") << QStringList{"--log-file="} << "--log-file";
    // The temporary folder exists but "nope" in it does not, so this path is refused for being
    // absent, and /dev/null in the next row for being something other than a folder.
    QTest::newRow("app dir missing") << QStringList{"--app-dir", kDirToken + "/nope"} << "is not a folder";
    QTest::newRow("app dir is a file") << QStringList{"--app-dir", "/dev/null"} << "is not a folder";
    // The error wins over --help: nothing goes to standard output and the code is 2, not 0.
    QTest::newRow("bad option with help") << QStringList{"--help", "--nope"} << "Unknown option 'nope'";
    QTest::newRow("unknown language") << QStringList{"--lang", "fr"} << "--lang: 'fr' is not a language";
    // Only the short names are accepted; a locale name that begins with one of them is refused.
    QTest::newRow("locale name as language") << QStringList{"--lang=en_US"} << "use zh or en";
    QTest::newRow("missing language") << QStringList{"--lang"} << "Missing value after '--lang'";
    QTest::newRow("unknown input backend")
        << QStringList{"--input-backend", "ydotool"}
        << "--input-backend: 'ydotool' is not an input backend; use xtest, uinput, wlroots or portal";
    QTest::newRow("missing input backend")
        << QStringList{"--input-backend"} << "Missing value after '--input-backend'";
}

void TestAppOptions::badOptionsExitTwo() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const OptionsOutcome outcome = ParseOptions(Arguments(args, dir.path()));
    QVERIFY(!outcome.run);
    QCOMPARE(outcome.exitCode, 2);
    QVERIFY(outcome.standardOutput.isEmpty());
    QVERIFY2(outcome.standardError.startsWith(QStringLiteral("pinkeys: ")),
             qPrintable(outcome.standardError));
    QVERIFY2(outcome.standardError.contains(message), qPrintable(outcome.standardError));
}

// These messages include the "pinkeys: " prefix because the test compares the very start of
// stderr. The log file rows pass the option parser's checks in form, and fail only when the file
// can't be written.
void TestAppOptions::programRefusesBadInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "pinkeys: Unknown option 'frobnicate'";
    QTest::newRow("log file in a missing folder")
        << QStringList{"--log-file", kDirToken + "/missing/events.log"}
        << "pinkeys: cannot write the log file";
    QTest::newRow("log file is a folder")
        << QStringList{"--log-file", kDirToken} << "pinkeys: cannot write the log file";
}

// The program itself says what is wrong and ends with code 2 before it opens any window: with no
// display to open one on, any attempt would fail differently.
void TestAppOptions::programRefusesBadInput() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    program.setProcessEnvironment(env);
    // QProcess passes the program's name itself, so the name that Arguments() put first is cut off
    // again.
    program.start(QStringLiteral(PINKEYS_BIN), Arguments(args, dir.path()).mid(1));
    QVERIFY(program.waitForFinished(30000));
    // Checked before the code, since the exit code means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    // The message must come first: a complaint from the platform plugin printed ahead of it would
    // fail here.
    QVERIFY2(errors.startsWith(message), qPrintable(errors));
}

} // namespace pinkeys
