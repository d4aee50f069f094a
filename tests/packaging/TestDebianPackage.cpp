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

struct Result {
    int exitCode = -1;
    QString output;
    QString errors;
};

Result Run(const QString& program, const QStringList& args, const QString& workDir = {}) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(program, args);
    Result result;
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        result.errors = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return result;
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString Describe(const Result& result) {
    return QStringLiteral("exit %1\n%2\n%3").arg(result.exitCode).arg(result.output, result.errors);
}

// The long options a program's --help names.
QSet<QString> HelpOptions(const QString& program) {
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z0-9-]*"));
    QSet<QString> options;
    const Result help = Run(program, {QStringLiteral("--help")});
    for (const QRegularExpressionMatch& match : option.globalMatch(help.output))
        options.insert(match.captured());
    return options;
}

} // namespace

class TestDebianPackage : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work_;
    QString package_;
    QString root_;

    QString installed(const QString& path) const { return root_ + u'/' + path; }

private slots:
    void initTestCase() {
        QVERIFY(work_.isValid());
        const Result cpack = Run(QStringLiteral(CPACK_COMMAND),
                                 {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                  QStringLiteral(CPACK_CONFIG), QStringLiteral("-B"), work_.path()},
                                 work_.path());
        QVERIFY2(cpack.exitCode == 0, qPrintable(Describe(cpack)));
        const Result arch = Run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        package_ = work_.filePath(
            QStringLiteral("pinkeys_%1_%2.deb").arg(QStringLiteral(PINKEYS_VERSION), arch.output.trimmed()));
        QVERIFY2(QFileInfo::exists(package_), qPrintable(Describe(cpack)));
        root_ = work_.filePath(QStringLiteral("root"));
        const Result unpack = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package_, root_});
        QVERIFY2(unpack.exitCode == 0, qPrintable(Describe(unpack)));
    }

    void installsItsFiles() {
        QStringList files;
        QDirIterator it(root_, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root_).relativeFilePath(it.next());
        files.sort();
        const QStringList expected{
            QStringLiteral("usr/bin/pinkeys"),
            QStringLiteral("usr/bin/pinkeys-devsim"),
            QStringLiteral("usr/lib/systemd/user/pinkeys-agent.service"),
            QStringLiteral("usr/lib/udev/rules.d/70-pinkeys.rules"),
            QStringLiteral("usr/share/applications/pinkeys.desktop"),
            QStringLiteral("usr/share/icons/hicolor/scalable/apps/pinkeys.svg"),
            QStringLiteral("usr/share/man/man1/pinkeys-devsim.1.gz"),
            QStringLiteral("usr/share/man/man1/pinkeys.1.gz"),
            QStringLiteral("usr/share/metainfo/io.github.pinkeys.pinkeys.metainfo.xml"),
            QStringLiteral("usr/share/pinkeys/autostart/pinkeys-agent.desktop"),
        };
        QCOMPARE(files, expected);
        QCOMPARE(
            QFileInfo(installed(QStringLiteral("usr/share/man/man1/pinkeys-devsim.1.gz"))).symLinkTarget(),
            installed(QStringLiteral("usr/share/man/man1/pinkeys.1.gz")));
    }

    void dependsOnWhatItLoads_data() {
        QTest::addColumn<QString>("package");
        // Found by dpkg-shlibdeps in the programs.
        QTest::newRow("Qt widgets") << "libqt6widgets6";
        QTest::newRow("Qt network") << "libqt6network6";
        QTest::newRow("udev") << "libudev1";
        QTest::newRow("C library") << "libc6";
        // Plugins the programs load at run time, which dpkg-shlibdeps cannot see.
        QTest::newRow("SVG icon engine") << "libqt6svg6";
        QTest::newRow("X11 platform plugin") << "qt6-qpa-plugins";
    }

    void dependsOnWhatItLoads() {
        QFETCH(QString, package);
        const Result depends =
            Run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), package_, QStringLiteral("Depends")});
        QVERIFY2(depends.exitCode == 0, qPrintable(Describe(depends)));
        const QRegularExpression entry(
            QStringLiteral("(^|, )%1( \\(|,|$)").arg(QRegularExpression::escape(package)));
        QVERIFY2(entry.match(depends.output.trimmed()).hasMatch(), qPrintable(depends.output));
    }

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
        QVERIFY2(check.exitCode == 0 && check.output.isEmpty() && check.errors.isEmpty(),
                 qPrintable(Describe(check)));
    }

    // The agent's user unit as systemd reads it, without a warning. It names the program without a
    // folder (systemd looks in /usr/local/bin and /usr/bin); here the unpacked one stands in.
    void agentUnitIsValid() {
        QFile unit(installed(QStringLiteral("usr/lib/systemd/user/pinkeys-agent.service")));
        QVERIFY(unit.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(unit.readAll());
        QVERIFY(text.contains(QStringLiteral("\nExecStart=pinkeys agent\n")));
        text.replace(QStringLiteral("\nExecStart=pinkeys "),
                     QStringLiteral("\nExecStart=") + installed(QStringLiteral("usr/bin/pinkeys ")));
        QFile copy(work_.filePath(QStringLiteral("pinkeys-agent.service")));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(text.toUtf8());
        copy.close();
        const Result check = Run(QStringLiteral("systemd-analyze"),
                                 {QStringLiteral("verify"), QStringLiteral("--man=no"), copy.fileName()});
        QVERIFY2(check.exitCode == 0 && check.errors.isEmpty(), qPrintable(Describe(check)));
    }

    void appStreamDataIsValid() {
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

        const Result format =
            Run(QStringLiteral("groff"), {QStringLiteral("-k"), QStringLiteral("-man"), QStringLiteral("-ww"),
                                          QStringLiteral("-z"), QStringLiteral("-Tutf8"), page});
        QVERIFY2(format.exitCode == 0 && format.errors.isEmpty(), qPrintable(Describe(format)));

        const QString text = QString(unzip.output).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        QSet<QString> options = HelpOptions(installed(QStringLiteral("usr/bin/pinkeys")));
        QVERIFY(options.contains(QStringLiteral("--app-dir")));
        options += HelpOptions(installed(QStringLiteral("usr/bin/pinkeys-devsim")));
        QVERIFY(options.contains(QStringLiteral("--board")));
        for (const QString& option : options)
            QVERIFY2(text.contains(
                         QRegularExpression(QRegularExpression::escape(option) + QStringLiteral("\\b(?!-)"))),
                     qPrintable(option + QStringLiteral(" is not in the manual page")));
    }

    // The script that applies the udev rule to a device already plugged in.
    void runsItsInstallScript() {
        const Result control = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), package_,
                                                                work_.filePath(QStringLiteral("control"))});
        QVERIFY2(control.exitCode == 0, qPrintable(Describe(control)));
        const QFileInfo postinst(work_.filePath(QStringLiteral("control/postinst")));
        QVERIFY(postinst.isExecutable());
        const Result syntax = Run(QStringLiteral("sh"), {QStringLiteral("-n"), postinst.filePath()});
        QVERIFY2(syntax.exitCode == 0, qPrintable(Describe(syntax)));
    }
};

QTEST_GUILESS_MAIN(TestDebianPackage)
#include "TestDebianPackage.moc"
