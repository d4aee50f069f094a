#include "AppTests.h"

#include "app/DefaultAppDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace pinkeys {
namespace {

const QString kStarted = QStringLiteral("Hot key register fail!");
const QString kRunScriptMode = QStringLiteral("run script mode");
// The user the program runs as when these tests run as root, for whom every folder is writable.
constexpr uid_t kNobody = 65534;

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool Touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// A folder the program may use as whichever user it runs as.
bool MakeFolderFor(const QString& path, uid_t user) {
    return QDir().mkpath(path) && (user == ::geteuid() || ::chown(QFile::encodeName(path), user, user) == 0);
}

// A copy of the real program in <root>/bin, a folder the program's user may write or not, with the
// folders the program writes to (runtime, data home, log) in <root> as well.
class CopiedProgram {
public:
    CopiedProgram(const QString& root, bool binWritable)
        : root_(root), binWritable_(binWritable),
          user_(::geteuid() == 0 && !binWritable ? kNobody : ::geteuid()) {}
    // Lets the temporary folder be removed.
    ~CopiedProgram() { ::chmod(QFile::encodeName(binDir()), 0755); }

    // Copies the program, puts RUNSC beside it, and makes the folders.
    bool prepare() {
        if (!QDir().mkpath(binDir()) || !QFile::copy(QStringLiteral(PINKEYS_BIN), program()) ||
            !Touch(binDir() + QStringLiteral("/RUNSC")))
            return false;
        for (const QString& dir : {runtimeDir(), dataHome(), logDir()}) {
            if (!MakeFolderFor(dir, user_))
                return false;
        }
        return ::chmod(QFile::encodeName(runtimeDir()), 0700) == 0 &&
               ::chmod(QFile::encodeName(root_), 0755) == 0 &&
               ::chmod(QFile::encodeName(binDir()), binWritable_ ? 0755 : 0555) == 0;
    }

    // Starts the program with no --app-dir, waits until its main window is made, and ends it.
    QString runAndLog() {
        const QString log = logDir() + QStringLiteral("/events.log");
        QFile::remove(log);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("HOME"), dataHome());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The leak check's suppression file may not be readable by another user; the program is killed
        // before any leak check anyway.
        env.remove(QStringLiteral("LSAN_OPTIONS"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("--log-file"), log};
        if (user_ == ::geteuid()) {
            process.start(program(), args);
        } else {
            const QString id = QString::number(user_);
            args = QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                               QStringLiteral("--clear-groups"), QStringLiteral("--"), program()} +
                   args;
            process.start(QStringLiteral("setpriv"), args);
        }
        [[maybe_unused]] const bool ended = QTest::qWaitFor(
            [&] { return ReadText(log).contains(kStarted) || process.state() == QProcess::NotRunning; },
            30000);
        process.kill();
        process.waitForFinished(5000);
        return ReadText(log);
    }

    QString dataHome() const { return root_ + QStringLiteral("/data"); }

private:
    QString binDir() const { return root_ + QStringLiteral("/bin"); }
    QString program() const { return binDir() + QStringLiteral("/pinkeys"); }
    QString runtimeDir() const { return root_ + QStringLiteral("/run"); }
    QString logDir() const { return root_ + QStringLiteral("/log"); }

    QString root_;
    bool binWritable_;
    uid_t user_;
};

} // namespace

void TestDefaultAppDir::rule_data() {
    QTest::addColumn<QString>("executableDir");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("expected");
    const QString build = QStringLiteral("/home/ann/pinkeys/build-release/bin");
    QTest::newRow("build folder") << build << true << "/home/ann/data" << build;
    QTest::newRow("build folder, no data home") << build << true << QString() << build;
    QTest::newRow("copy in a folder the user may not write")
        << "/opt/pinkeys" << false << "/home/ann/data" << "/home/ann/data/pinkeys";
    QTest::newRow("installed") << "/usr/bin" << false << "/home/ann/data"
                               << "/home/ann/data/pinkeys";
    // root may write /usr/bin, and an installed copy still keeps nothing there.
    QTest::newRow("installed, run as root") << "/usr/bin" << true << "/root/data" << "/root/data/pinkeys";
    QTest::newRow("installed under the install prefix, writable")
        << "/usr/local/bin/" << true << "/home/ann/data" << "/home/ann/data/pinkeys";
    QTest::newRow("build folder under the install prefix")
        << "/usr/local/src/pinkeys/build/bin" << true << "/home/ann/data" << "/usr/local/src/pinkeys/build/bin";
    QTest::newRow("installed, data home ends in /") << "/usr/bin" << false << "/home/ann/data/"
                                                    << "/home/ann/data/pinkeys";
    QTest::newRow("installed, no data home")
        << "/usr/bin" << true << QString() << "/home/ann/.local/share/pinkeys";
    QTest::newRow("installed, relative data home") << "/usr/bin" << true << "data"
                                                   << "/home/ann/.local/share/pinkeys";
}

void TestDefaultAppDir::rule() {
    QFETCH(QString, executableDir);
    QFETCH(bool, writable);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, expected);
    const QStringList installBinDirs{QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin")};
    QCOMPARE(DefaultAppDir(executableDir, writable, installBinDirs, xdgDataHome, QStringLiteral("/home/ann")),
             expected);
}

void TestDefaultAppDir::realProgram_data() {
    QTest::addColumn<bool>("binWritable");
    QTest::newRow("run from a folder the user may write") << true;
    QTest::newRow("installed in a folder the user may not write") << false;
}

// The real program, copied into a folder with RUNSC beside it: from a writable folder it starts in
// run-script mode and makes no data folder; from a read-only one it ignores that RUNSC, makes
// $XDG_DATA_HOME/pinkeys, and follows a RUNSC put there.
void TestDefaultAppDir::realProgram() {
    QFETCH(bool, binWritable);
    QTemporaryDir root;
    CopiedProgram program(root.path(), binWritable);
    QVERIFY(program.prepare());
    const QString appDir = program.dataHome() + QStringLiteral("/pinkeys");

    QString log = program.runAndLog();
    QVERIFY2(log.contains(kStarted), qPrintable(log));
    QCOMPARE(log.contains(kRunScriptMode), binWritable);
    QCOMPARE(QFileInfo(appDir).isDir(), !binWritable);
    if (binWritable)
        return;

    QVERIFY(Touch(appDir + QStringLiteral("/RUNSC")));
    log = program.runAndLog();
    QVERIFY2(log.contains(kRunScriptMode), qPrintable(log));
}

} // namespace pinkeys
