// The Debian package as a user gets it: made with cpack from this build's programs, unpacked with
// dpkg-deb, and what it installs checked with the desktop's own validators.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The exit code stays -1 when a program could not start, ran too long or crashed. A check for 0
// then fails without a case of its own, and errors says which program it was.
struct Result {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Starts the program without a shell and blocks until it ends, so arguments need no quoting. The
// limit is 240000 ms, four minutes for the whole run. An empty workDir leaves the program in the
// test's own current folder.
Result Run(const QString& program, const QStringList& args, const QString& workDir = {}) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(program, args);
    Result result;
    // waitForFinished also returns false when the program could not be started, so a tool that is
    // not installed ends up here as well as one that hangs. The second test catches a program
    // ended by a signal, whose exit code means nothing.
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        // Waits for the killed process to be gone, since destroying a QProcess that still runs
        // makes Qt complain and block.
        process.waitForFinished();
        result.errors = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return result;
    }
    result.exitCode = process.exitCode();
    // QProcess gathers both channels while it waits, so a program with much output does not stall
    // on a full pipe before this read.
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Output and errors go in with one arg call, which replaces both markers in a single pass. Chained
// calls would take a "%3" inside the program's output for the place of the errors.
QString Describe(const Result& result) {
    return QStringLiteral("exit %1\n%2\n%3").arg(result.exitCode).arg(result.output, result.errors);
}

// The long options a program's --help names.
QSet<QString> HelpOptions(const QString& program) {
    // Matches the name alone: "--log-file <path>" gives "--log-file". A bare "--" does not match,
    // as a lower-case letter must follow.
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z0-9-]*"));
    QSet<QString> options;
    // A program that fails to run gives an empty set and no error, so callers first look for an
    // option they know to be there.
    const Result help = Run(program, {QStringLiteral("--help")});
    for (const QRegularExpressionMatch& match : option.globalMatch(help.output))
        options.insert(match.captured());
    return options;
}

// A file that cannot be opened reads as empty text, which lets a caller poll a log that the
// program has yet to create.
QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Opening for writing creates the file, or empties one that exists. The destructor closes it, and
// nothing is written to it.
bool Touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Whether this machine lets the test make a mount namespace of its own as root.
bool CanUseMountNamespace() {
    // Tries it with the harmless command "true". Where unshare is not installed, Run gives -1,
    // which also counts as no.
    return Run(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--map-root-user"),
                                           QStringLiteral("true")})
               .exitCode == 0;
}

// The environment of an installed copy run with data and runtime folders of its own.
QProcessEnvironment InstalledCopyEnvironment(const QString& dataHome, const QString& runtime) {
    // Changes a copy, so the test's own environment stays as it is. With both folders redirected,
    // the run leaves the data of the person testing alone. Without LSAN_OPTIONS, LeakSanitizer
    // settings given to the test do not carry over to the program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("LSAN_OPTIONS"));
    return env;
}

} // namespace

// Qt Test calls initTestCase first and skips the other tests if it fails, so they can rely on the
// package being built and unpacked. They read that shared tree and write their scratch files
// elsewhere under the work folder, under different names, so that one test does not disturb
// another.
class TestDebianPackage : public QObject {
    Q_OBJECT

private:
    // Holds the package, the unpacked tree and all scratch files, and deletes them when the test
    // object goes. The two paths below stay empty until initTestCase sets them.
    QTemporaryDir work_;
    QString package_;
    QString root_;

    // Takes a path without a leading slash, as the package lists it: "usr/bin/pinkeys" becomes the
    // program inside the unpacked tree, not the one of the system.
    QString installed(const QString& path) const { return root_ + u'/' + path; }

private slots:
    void initTestCase() {
        QVERIFY(work_.isValid());
        // The command and its config file are string macros set by the build, so the package is
        // made by the same CMake installation. "-B" puts the result in the work folder instead of
        // the build folder.
        const Result cpack = Run(QStringLiteral(CPACK_COMMAND),
                                 {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                  QStringLiteral(CPACK_CONFIG), QStringLiteral("-B"), work_.path()},
                                 work_.path());
        QVERIFY2(cpack.exitCode == 0, qPrintable(Describe(cpack)));
        // The file name ends in dpkg's name for this architecture, printed with a line break that
        // trimmed removes. Version 1.2 on amd64 would give pinkeys_1.2_amd64.deb.
        const Result arch = Run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        package_ = work_.filePath(
            QStringLiteral("pinkeys_%1_%2.deb").arg(QStringLiteral(PINKEYS_VERSION), arch.output.trimmed()));
        // cpack may succeed and still name the file otherwise, for instance with another version.
        // Its output is shown here because it tells the path it wrote.
        QVERIFY2(QFileInfo::exists(package_), qPrintable(Describe(cpack)));
        root_ = work_.filePath(QStringLiteral("root"));
        // "-x" unpacks the files alone: it needs no root, registers nothing with dpkg and does not
        // run the package's install script.
        const Result unpack = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package_, root_});
        QVERIFY2(unpack.exitCode == 0, qPrintable(Describe(unpack)));
    }

    // Compares the whole list, so a file too many fails just like one that is absent. A newly
    // installed file has to be entered here.
    void installsItsFiles() {
        QStringList files;
        // QDir::Files alone would pass over hidden files and broken links, and a stray one would
        // go unnoticed.
        QDirIterator it(root_, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root_).relativeFilePath(it.next());
        // The iterator promises no order. Sorting goes by character code, so "pinkeys-devsim.1.gz"
        // comes before "pinkeys.1.gz" ('-' is 0x2D, '.' is 0x2E), and the expected list must keep
        // that order.
        files.sort();
        const QStringList expected{
            QStringLiteral("usr/bin/pinkeys"),
            QStringLiteral("usr/bin/pinkeys-devsim"),
            QStringLiteral("usr/lib/systemd/user/pinkeys-agent.service"),
            QStringLiteral("usr/lib/udev/rules.d/70-pinkeys.rules"),
            QStringLiteral("usr/share/applications/pinkeys.desktop"),
            QStringLiteral("usr/share/doc/pinkeys/changelog.gz"),
            QStringLiteral("usr/share/doc/pinkeys/copyright"),
            QStringLiteral("usr/share/icons/hicolor/scalable/apps/pinkeys.svg"),
            QStringLiteral("usr/share/man/man1/pinkeys-devsim.1.gz"),
            QStringLiteral("usr/share/man/man1/pinkeys.1.gz"),
            QStringLiteral("usr/share/metainfo/io.github.pinkeys.pinkeys.metainfo.xml"),
            QStringLiteral("usr/share/pinkeys/70-pinkeys-uinput.rules"),
            QStringLiteral("usr/share/pinkeys/autostart/pinkeys-agent.desktop"),
        };
        QCOMPARE(files, expected);
        // One page serves both programs, the second name being a link. symLinkTarget gives an
        // absolute path even for a relative link, so it compares with a path in the unpacked tree.
        QCOMPARE(
            QFileInfo(installed(QStringLiteral("usr/share/man/man1/pinkeys-devsim.1.gz"))).symLinkTarget(),
            installed(QStringLiteral("usr/share/man/man1/pinkeys.1.gz")));
    }

    void namesWhatItNeeds_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("package");
        // Found by dpkg-shlibdeps in the programs.
        QTest::newRow("Qt widgets") << "Depends" << "libqt6widgets6";
        QTest::newRow("Qt network") << "Depends" << "libqt6network6";
        QTest::newRow("udev") << "Depends" << "libudev1";
        QTest::newRow("C library") << "Depends" << "libc6";
        QTest::newRow("uinput devices") << "Depends" << "libevdev2";
        // Plugins the programs load at run time, which dpkg-shlibdeps cannot see.
        QTest::newRow("SVG icon engine") << "Depends" << "libqt6svg6";
        QTest::newRow("X11 platform plugin") << "Depends" << "qt6-qpa-plugins";
        QTest::newRow("Chinese font") << "Recommends" << "fonts-noto-cjk";
        QTest::newRow("joystick tester") << "Suggests" << "jstest-gtk";
    }

    void namesWhatItNeeds() {
        QFETCH(QString, field);
        QFETCH(QString, package);
        // Asked for a single field, dpkg-deb prints its value without the field name, so the text
        // begins with the first package.
        const Result value = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), package_, field});
        QVERIFY2(value.exitCode == 0, qPrintable(Describe(value)));
        // The name must stand at the start or after ", " and be followed by a version in brackets,
        // a comma or the end. "libc6 (>= 2.34)" counts as libc6 while "libc6-dev" does not.
        const QRegularExpression entry(
            QStringLiteral("(^|, )%1( \\(|,|$)").arg(QRegularExpression::escape(package)));
        QVERIFY2(entry.match(value.output.trimmed()).hasMatch(), qPrintable(value.output));
    }

    // The changelog and the AppStream data name this version as the newest.
    void describesThisVersion() {
        const Result changelog = Run(QStringLiteral("gzip"), {QStringLiteral("-dc"),
                                                              installed(QStringLiteral("usr/share/doc/pinkeys/changelog.gz"))});
        // A Debian changelog has its newest entry at the top, so the start of the text is what
        // counts. The closing bracket keeps 1.2 from matching an entry for 1.2.1. If unpacking
        // fails, the text is empty and the check fails too.
        QVERIFY2(changelog.output.startsWith(QStringLiteral("pinkeys (" PINKEYS_VERSION ") ")),
                 qPrintable(Describe(changelog)));
        QFile metainfo(installed(QStringLiteral("usr/share/metainfo/io.github.pinkeys.pinkeys.metainfo.xml")));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        // match finds the first release element, and AppStream lists the newest first. With no
        // such element captured(1) is empty and the comparison fails.
        const QRegularExpression release(QStringLiteral("<release version=\"([^\"]*)\""));
        QCOMPARE(release.match(QString::fromUtf8(metainfo.readAll())).captured(1), QStringLiteral(PINKEYS_VERSION));
    }

    // Debian's package checker finds no error and no warning. A package from an optimised build also has
    // every hardening of Debian's own packages and no needless section in its programs.
    void passesLintian() {
        // Without "--fail-on" for warnings, lintian could report them and still exit with 0. The
        // display limit is lifted because the output is searched below, and a shortened list could
        // hide a tag.
        const Result lintian = Run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error,warning"),
                                                               QStringLiteral("--no-tag-display-limit"), package_});
        QVERIFY2(lintian.exitCode == 0, qPrintable(Describe(lintian)));
        // Findings begin with their severity letter, as in "W: pinkeys: ...". The multiline option
        // lets ^ match at the start of any line rather than just at the start of the output.
        static const QRegularExpression finding(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption);
        QVERIFY2(!finding.match(lintian.output).hasMatch(), qPrintable(Describe(lintian)));
        if (PINKEYS_HARDENED) {
            // Looks for parts of tag names anywhere in the output, so the severity letter does not
            // matter here. The build sets the condition, as a debug build is not held to this.
            static const QRegularExpression weakness(QStringLiteral("hardening-|unneeded-section"));
            QVERIFY2(!weakness.match(lintian.output).hasMatch(), qPrintable(Describe(lintian)));
        }
    }

    // Starts the unpacked programs with the libraries of this machine. One that cannot load them
    // prints nothing on standard output, so both checks would fail.
    void programsRun() {
        const Result version =
            Run(installed(QStringLiteral("usr/bin/pinkeys")), {QStringLiteral("--version")});
        QCOMPARE(version.output, QStringLiteral("pinkeys " PINKEYS_VERSION "\n"));
        const Result devsimHelp =
            Run(installed(QStringLiteral("usr/bin/pinkeys-devsim")), {QStringLiteral("--help")});
        QVERIFY2(devsimHelp.exitCode == 0 && devsimHelp.output.contains(QStringLiteral("--board")),
                 qPrintable(Describe(devsimHelp)));
    }

    void desktopEntryIsValid_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("window") << "usr/share/applications/pinkeys.desktop";
        QTest::newRow("agent autostart") << "usr/share/pinkeys/autostart/pinkeys-agent.desktop";
    }

    void desktopEntryIsValid() {
        QFETCH(QString, entry);
        const Result check = Run(QStringLiteral("desktop-file-validate"), {installed(entry)});
        // The validator can print warnings and hints and still exit with 0, so silence on both
        // channels is required as well.
        QVERIFY2(check.exitCode == 0 && check.output.isEmpty() && check.errors.isEmpty(),
                 qPrintable(Describe(check)));
    }

    // The agent's user unit as systemd reads it, without a warning. It names the program without a
    // folder (systemd looks in /usr/local/bin and /usr/bin); here the unpacked one stands in.
    void agentUnitIsValid() {
        QFile unit(installed(QStringLiteral("usr/lib/systemd/user/pinkeys-agent.service")));
        QVERIFY(unit.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(unit.readAll());
        // Checked before the replacement, which would change nothing if the line read otherwise;
        // systemd would then look for a pinkeys installed on this machine.
        QVERIFY(text.contains(QStringLiteral("\nExecStart=pinkeys agent\n")));
        // Both texts end in a space, so the argument stays apart from the path: "ExecStart=pinkeys
        // agent" becomes "ExecStart=<root>/usr/bin/pinkeys agent".
        text.replace(QStringLiteral("\nExecStart=pinkeys "),
                     QStringLiteral("\nExecStart=") + installed(QStringLiteral("usr/bin/pinkeys ")));
        // The copy keeps the ".service" ending, from which systemd-analyze tells the type of unit.
        QFile copy(work_.filePath(QStringLiteral("pinkeys-agent.service")));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(text.toUtf8());
        // Closing writes out what QFile still buffers, which the other process could not see
        // otherwise.
        copy.close();
        // "--man=no" leaves out the lookup of manual pages, which are not installed on this
        // machine by unpacking. Warnings may come with exit code 0, hence the test for empty
        // errors.
        const Result check = Run(QStringLiteral("systemd-analyze"),
                                 {QStringLiteral("verify"), QStringLiteral("--man=no"), copy.fileName()});
        QVERIFY2(check.exitCode == 0 && check.errors.isEmpty(), qPrintable(Describe(check)));
    }

    void appStreamDataIsValid() {
        // "--no-net" keeps the validator from trying the links in the data, so the result does not
        // depend on a network.
        const Result check =
            Run(QStringLiteral("appstreamcli"),
                {QStringLiteral("validate"), QStringLiteral("--no-net"),
                 installed(QStringLiteral("usr/share/metainfo/io.github.pinkeys.pinkeys.metainfo.xml"))});
        QVERIFY2(check.exitCode == 0, qPrintable(Describe(check)));
    }

    // The page formats without a warning and describes every option both programs know.
    void manualPageCoversEveryOption() {
        const QString page = work_.filePath(QStringLiteral("pinkeys.1"));
        const Result unzip =
            Run(QStringLiteral("gzip"),
                {QStringLiteral("-dc"), installed(QStringLiteral("usr/share/man/man1/pinkeys.1.gz"))});
        QVERIFY2(unzip.exitCode == 0, qPrintable(Describe(unzip)));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(unzip.output.toUtf8());
        file.close();

        // "-ww" turns on all warnings and "-z" drops the formatted page, so what remains is the
        // complaints on the error channel. "-k" converts the page's encoding first, and "-man"
        // loads the manual page macros.
        const Result format =
            Run(QStringLiteral("groff"), {QStringLiteral("-k"), QStringLiteral("-man"), QStringLiteral("-ww"),
                                          QStringLiteral("-z"), QStringLiteral("-Tutf8"), page});
        QVERIFY2(format.exitCode == 0 && format.errors.isEmpty(), qPrintable(Describe(format)));

        // Manual page source writes a plain hyphen as "\-", so "\-\-app\-dir" has to become
        // "--app-dir" before options can be found in it. The replacement works on a copy.
        const QString text = QString(unzip.output).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        QSet<QString> options = HelpOptions(installed(QStringLiteral("usr/bin/pinkeys")));
        // Guards against an empty set: had the help run failed, the loop below would have nothing
        // to check and would pass.
        QVERIFY(options.contains(QStringLiteral("--app-dir")));
        options += HelpOptions(installed(QStringLiteral("usr/bin/pinkeys-devsim")));
        // The set already holds the first program's options, so this one shows that the second
        // program's help was read as well.
        QVERIFY(options.contains(QStringLiteral("--board")));
        for (const QString& option : options)
            QVERIFY2(text.contains(
                         QRegularExpression(QRegularExpression::escape(option) + QStringLiteral("\\b(?!-)"))),
                     qPrintable(option + QStringLiteral(" is not in the manual page")));
    }

    // Installed in /usr/bin, which root may write, and run as root, the program keeps its files in the
    // user's data folder: it makes $XDG_DATA_HOME/pinkeys, ignores a RUNSC beside it in /usr/bin and
    // follows one in the data folder. The package's /usr/bin lies over the system's in a mount
    // namespace of the test's own, in which the test is root.
    void installedCopyRunAsRootKeepsItsFilesInTheDataFolder() {
        if (!CanUseMountNamespace())
            QSKIP("this machine gives the test no mount namespace of its own (unshare --mount --map-root-user)");
        // Stands in for /usr/bin with nothing but the program and the RUNSC file in it, which
        // makes any file the program leaves there easy to see.
        const QString bin = work_.filePath(QStringLiteral("usr-bin"));
        const QString dataHome = work_.filePath(QStringLiteral("data"));
        const QString runtime = work_.filePath(QStringLiteral("run"));
        const QString log = work_.filePath(QStringLiteral("events.log"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(dataHome) && QDir().mkpath(runtime));
        // QFile::copy carries the permissions over, so the copy can be executed.
        QVERIFY(QFile::copy(installed(QStringLiteral("usr/bin/pinkeys")), bin + QStringLiteral("/pinkeys")));
        QVERIFY(Touch(bin + QStringLiteral("/RUNSC")));
        // The XDG rules want the runtime folder open to its owner alone, with mode 0700.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        const auto runAndLog = [&] {
            // Text left by the first run would end the second run's wait at once and be taken for
            // its result.
            QFile::remove(log);
            QProcessEnvironment env = InstalledCopyEnvironment(dataHome, runtime);
            // Together with the two display variables removed below, this keeps the program off
            // the tester's desktop: it opens no real window there.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            QProcess process;
            process.setProcessEnvironment(env);
            process.setProcessChannelMode(QProcess::ForwardedChannels);
            // sh hands the words after its command text to it as $0 and $1, so folder and log path
            // need no quoting inside the script. The mount hides the system's /usr/bin, so nothing
            // from there can be started after it; exec is built into the shell. exec also replaces
            // the shell, so kill reaches the program itself. The mount ends with the namespace.
            process.start(QStringLiteral("unshare"),
                          {QStringLiteral("--mount"), QStringLiteral("--map-root-user"), QStringLiteral("sh"),
                           QStringLiteral("-c"),
                           QStringLiteral("mount --bind \"$0\" /usr/bin && exec /usr/bin/pinkeys --log-file \"$1\""),
                           bin, log});
            // Runs the event loop while waiting, which keeps process.state() up to date. The wait
            // ends with the awaited log line, with the program's exit or after 30 seconds. The
            // result is not used because the callers judge the log itself. They rely on "run
            // script mode" being logged before the awaited line, since the program is killed soon
            // after that.
            [[maybe_unused]] const bool ended = QTest::qWaitFor(
                [&] {
                    return ReadText(log).contains(QStringLiteral("Hot key register fail!")) ||
                           process.state() == QProcess::NotRunning;
                },
                30000);
            process.kill();
            process.waitForFinished(5000);
            return ReadText(log);
        };

        QString events = runAndLog();
        // Shows that the program got far enough; a log left empty by a failed start would pass the
        // next check.
        QVERIFY2(events.contains(QStringLiteral("Hot key register fail!")), qPrintable(events));
        QVERIFY2(!events.contains(QStringLiteral("run script mode")), qPrintable(events));
        const QString appDir = dataHome + QStringLiteral("/pinkeys");
        QVERIFY(QFileInfo(appDir).isDir());
        // Nothing was added beside the program. Upper case sorts before lower case here, which
        // puts RUNSC first.
        QCOMPARE(QDir(bin).entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("RUNSC"), QStringLiteral("pinkeys")}));

        QVERIFY(Touch(appDir + QStringLiteral("/RUNSC")));
        events = runAndLog();
        QVERIFY2(events.contains(QStringLiteral("run script mode")), qPrintable(events));
    }

    // `pinkeys run` of the installed copy opens a relative path in the same app folder as the window:
    // the user's data folder, not /usr/bin.
    void installedCommandRunsInTheDataFolder() {
        if (!CanUseMountNamespace())
            QSKIP("this machine gives the test no mount namespace of its own (unshare --mount --map-root-user)");
        // Folder names differ from those of the test before, whose data folder now holds a RUNSC.
        const QString bin = work_.filePath(QStringLiteral("run-usr-bin"));
        const QString dataHome = work_.filePath(QStringLiteral("run-data"));
        const QString runtime = work_.filePath(QStringLiteral("run-runtime"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(dataHome) && QDir().mkpath(runtime));
        QVERIFY(QFile::copy(installed(QStringLiteral("usr/bin/pinkeys")), bin + QStringLiteral("/pinkeys")));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString script = work_.filePath(QStringLiteral("open.txt"));
        {
            // The inner block closes the file, and so writes it out, before the program reads it.
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Open file/URL |notes.txt|0\r\n");
        }
        QProcessEnvironment env = InstalledCopyEnvironment(dataHome, runtime);
        // LANGUAGE, LC_ALL and LC_MESSAGES rank above LANG, so they must go for this setting to
        // decide the language of the messages.
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LANGUAGE"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("unshare"),
                      {QStringLiteral("--mount"), QStringLiteral("--map-root-user"), QStringLiteral("sh"),
                       QStringLiteral("-c"), QStringLiteral("mount --bind \"$0\" /usr/bin && exec /usr/bin/pinkeys run \"$1\""),
                       bin, script});
        QVERIFY(process.waitForFinished(30000));
        // No notes.txt is created in either folder. The test reads from the program's messages
        // which full path the relative name was turned into, while the exit code is still expected
        // to be 0.
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(errors.contains(dataHome + QStringLiteral("/pinkeys/notes.txt")), qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("/usr/bin/notes.txt")), qPrintable(errors));
    }

    // The script that applies the udev rule to a device already plugged in.
    void runsItsInstallScript() {
        // "-e" unpacks the package's control files, among them the install script, which "-x"
        // leaves out.
        const Result control = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), package_,
                                                                work_.filePath(QStringLiteral("control"))});
        QVERIFY2(control.exitCode == 0, qPrintable(Describe(control)));
        const QFileInfo postinst(work_.filePath(QStringLiteral("control/postinst")));
        // dpkg starts the script as a program, so it must carry the executable bit.
        QVERIFY(postinst.isExecutable());
        // "-n" makes the shell parse the script without carrying it out, so no udev rule is
        // applied on this machine.
        const Result syntax = Run(QStringLiteral("sh"), {QStringLiteral("-n"), postinst.filePath()});
        QVERIFY2(syntax.exitCode == 0, qPrintable(Describe(syntax)));
    }
};

// Makes a QCoreApplication, so the test needs no display; it still has the event loop that
// qWaitFor runs.
QTEST_GUILESS_MAIN(TestDebianPackage)
#include "TestDebianPackage.moc"
