// The background agent as a user runs it: `pinkeys --devsim agent` under Xvfb with two simulated devices
// whose pin 4 runs different scripts (A's from the record of its programmed pins, B's from the pin's
// file), typed into an X client through XTest; while it runs, a second agent and the window are refused
// and say who holds the lock, commands are handed to it, `pinkeys stop` stops its runs; SIGTERM ends it
// with the keys, the devices and the lock let go.
#include "platform/linux/system/UserInstanceGuard.h"
#include "profile/PinRecordStore.h"
#include "profile/Profile.h"
#include "support/X11InputRecorder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>

#include <csignal>
#include <map>

using namespace pinkeys;

namespace {

struct Finished {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Whether any key is down on the X server.
bool AnyKeyDown() {
    Display* display = XOpenDisplay(nullptr);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XCloseDisplay(display);
    for (char byte : keys) {
        if (byte != 0)
            return true;
    }
    return false;
}

} // namespace

class TestAgent : public QObject {
    Q_OBJECT

private:
    QTemporaryDir runtimeDir_;
    QTemporaryDir appDir_;
    QTemporaryDir stateDir_;
    QTemporaryDir configDir_;
    QProcessEnvironment env_;
    QProcess devsimA_;
    QProcess devsimB_;
    QProcess agent_;
    QString agentLog_;

    QString agentLog() {
        agentLog_ += QString::fromUtf8(agent_.readAllStandardError());
        return agentLog_;
    }
    void startDevsim(QProcess& devsim, const QString& serial) {
        devsim.setProcessEnvironment(env_);
        devsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        devsim.start(QStringLiteral(DEVSIM_BIN), {QStringLiteral("--serial"), serial});
        QVERIFY(devsim.waitForStarted());
    }
    static void command(QProcess& devsim, const QByteArray& line) {
        devsim.write(line + '\n');
        devsim.waitForBytesWritten(1000);
    }
    // The second of the clock by which each simulator's last PC-operation request has surely arrived.
    std::map<const QProcess*, qint64> lastRequestSecond_;
    // Sends a PC-operation request (0x24) for `pin`. The tool takes at most one request per device and
    // second of the clock, so a request comes in a later second than the device's one before.
    void requestScript(QProcess& devsim, int pin) {
        const qint64 last = lastRequestSecond_[&devsim];
        while (QDateTime::currentSecsSinceEpoch() <= last)
            QTest::qWait(20);
        command(devsim, QByteArrayLiteral("raw 00 24 0") + QByteArray::number(pin));
        // It reaches the tool within the next second.
        lastRequestSecond_[&devsim] = QDateTime::currentSecsSinceEpoch() + 1;
    }
    void startAgent(QProcess& agent) {
        agent.setProcessEnvironment(env_);
        agent.start(QStringLiteral(PINKEYS_BIN), {QStringLiteral("--devsim"), QStringLiteral("--app-dir"),
                                                  appDir_.path(), QStringLiteral("agent")});
        QVERIFY(agent.waitForStarted());
    }
    Finished pinkeys(const QString& program, const QStringList& arguments, int timeoutMs = 30000) {
        QProcess process;
        process.setProcessEnvironment(env_);
        process.start(program, arguments);
        Finished result;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            result.errors = QStringLiteral("did not finish");
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        result.output = QString::fromUtf8(process.readAllStandardOutput());
        result.errors = QString::fromUtf8(process.readAllStandardError());
        return result;
    }
    // The serials of the devices the running agent lists, asked through the hand-over.
    QStringList listedSerials() {
        const Finished list =
            pinkeys(QStringLiteral(PINKEYS_BIN), {QStringLiteral("list"), QStringLiteral("--json")});
        const QJsonObject result = QJsonDocument::fromJson(list.output.toUtf8()).object();
        if (result.value(QStringLiteral("owner")).toString() != QLatin1String("agent"))
            return {QStringLiteral("not the agent: ") + list.output + list.errors};
        QStringList serials;
        for (const QJsonValue& device : result.value(QStringLiteral("devices")).toArray())
            serials << device.toObject().value(QStringLiteral("serial")).toString();
        serials.sort();
        return serials;
    }
    void writeScriptFile(const QString& name, const QString& line) {
        QFile file(appDir_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QStringEncoder gbk("GBK");
        file.write(gbk(line + QStringLiteral("\r\n")));
    }
    // What `pinkeys set` and the window leave behind: the record of A's pins, pin 4 a PC operation.
    void writeRecordOfA() {
        const PinRecordStore store(stateDir_.filePath(QStringLiteral("pinkeys/devices")));
        QVERIFY(QDir().mkpath(store.folder()));
        Profile record;
        record.device.serial = QStringLiteral("A");
        ProfilePin pin{4, 1, {}};
        pin.action.kind = PinAction::Kind::Script;
        pin.action.script = {QStringLiteral("按下键盘 |a|0")};
        record.pins = {pin};
        QFile file(store.fileOf(QStringLiteral("A")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(WriteProfile(record));
    }

private slots:
    void initTestCase() {
        QFile::setPermissions(runtimeDir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
        env_.insert(QStringLiteral("XDG_STATE_HOME"), stateDir_.path());
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir_.path());
        env_.remove(QStringLiteral("JOURNAL_STREAM"));
        // The lock the test itself asks about lives in the same runtime folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir_.path()));

        writeRecordOfA();
        writeScriptFile(QStringLiteral("4.txt"), QStringLiteral("按下键盘 |b|0"));
        writeScriptFile(QStringLiteral("5.txt"), QStringLiteral("无操作 ||60000"));
        startDevsim(devsimA_, QStringLiteral("A"));
        startDevsim(devsimB_, QStringLiteral("B"));
        agent_.setReadChannel(QProcess::StandardError);
        startAgent(agent_);
        QTRY_COMPARE_WITH_TIMEOUT(listedSerials(), (QStringList{"A", "B"}), 30000);
    }

    void cleanupTestCase() {
        for (QProcess* process : {&agent_, &devsimA_, &devsimB_}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
    }

    // A 0x24 for pin 4 from each device runs that device's script: A's record types a, B's file b.
    void eachDeviceRunsItsOwnScript() {
        X11InputRecorder window(0, 0, 400, 300);
        QVERIFY(window.ready());
        requestScript(devsimA_, 4);
        window.waitFor(2, 10000);
        QCOMPARE(QString::fromStdString(window.typed()), QStringLiteral("a"));
        requestScript(devsimB_, 4);
        window.waitFor(4, 10000);
        QCOMPARE(QString::fromStdString(window.typed()), QStringLiteral("ab"));
        QTRY_VERIFY_WITH_TIMEOUT(agentLog().contains(QStringLiteral("device-A.json (pin 4)")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(agentLog().contains(appDir_.filePath(QStringLiteral("4.txt"))), 5000);
        // The session's choice of injection, said once: XTest on this X display.
        QCOMPARE(agentLog().count(QStringLiteral("XTest")), 1);
    }

    // The lock is the agent's: the test's own guard, a second agent and the window are refused and
    // told who holds it.
    void secondStartIsRefused() {
        UserInstanceGuard guard;
        QVERIFY(!guard.acquire(QStringLiteral("ZENKO")));
        QCOMPARE(guard.holder().role, QStringLiteral("agent"));
        QCOMPARE(guard.holder().pid, agent_.processId());

        const Finished second =
            pinkeys(QStringLiteral(PINKEYS_BIN), {QStringLiteral("--devsim"), QStringLiteral("agent")});
        QCOMPARE(second.exitCode, 1);
        QCOMPARE(second.errors,
                 QStringLiteral("pinkeys agent: the background agent runs already (process %1); only "
                                "one runs at a time\n")
                     .arg(agent_.processId()));

        const Finished window = pinkeys(QStringLiteral(PINKEYS_AUTOANSWER_BIN), {QStringLiteral("--devsim")});
        QCOMPARE(window.exitCode, 255);
        QVERIFY2(window.errors.contains(
                     QStringLiteral("pinkeys 后台代理正在运行（进程 %1）").arg(agent_.processId())),
                 qPrintable(window.errors));
        QVERIFY(window.errors.contains(QStringLiteral("systemctl --user stop pinkeys-agent.service")));
        QCOMPARE(agent_.state(), QProcess::Running);
    }

    // `pinkeys stop` reaches the agent and ends a run that waits.
    void stopCommandStopsTheRun() {
        requestScript(devsimB_, 5);
        QTRY_VERIFY2_WITH_TIMEOUT(agentLog().contains(appDir_.filePath(QStringLiteral("5.txt"))),
                                  qPrintable(agentLog_.right(2000)), 10000);
        QTest::qWait(300);
        const Finished stop = pinkeys(QStringLiteral(PINKEYS_BIN), {QStringLiteral("stop")});
        QCOMPARE(stop.exitCode, 0);
        QCOMPARE(stop.output, QStringLiteral("1 script run stopped\n"));
    }

    // pinkeys doctor on this desktop (Xvfb: X11 with XTest, no tray, no logind, no udev rule here, no
    // device but the two simulators), with the agent holding the lock.
    void doctorSeesTheAgent() {
        const Finished doctor = pinkeys(QStringLiteral(PINKEYS_BIN), {QStringLiteral("doctor")});
        const QStringList lines = doctor.output.split(u'\n', Qt::SkipEmptyParts);
        const QString display = qEnvironmentVariable("DISPLAY");
        const QString devsimFolder = runtimeDir_.filePath(QStringLiteral("pinkeys-devsim"));
        for (const QString& expected :
             {QStringLiteral(
                  "WARN  device       no device 5131:2019 is plugged in, but 2 simulated devices are "
                  "published. Fix: run pinkeys with --devsim to use them, or plug the device in"),
              QStringLiteral(
                  "OK    session      X11 (%1): key injection, F9 and Pause, and screen capture work")
                  .arg(display),
              QStringLiteral("OK    XTest        present on %1: scripts can press keys and click")
                  .arg(display),
              QStringLiteral("OK    input        XTest: scripts type and click into every window"),
              QStringLiteral("OK    hot keys     F9 (identify) and Pause (emergency stop) are grabbed on %1")
                  .arg(display),
              QStringLiteral(
                  "OK    lock         held by the background agent (process %1): commands hand their "
                  "work to it; stop it with `systemctl --user stop pinkeys-agent.service` or `kill %1`")
                  .arg(agent_.processId())})
            QVERIFY2(lines.contains(expected), qPrintable(doctor.output + doctor.errors));
        const QString simulators = lines.filter(QStringLiteral("simulators")).value(0);
        QVERIFY2(
            simulators.startsWith(QStringLiteral("OK    simulators   2 simulated devices (pinkeys --devsim "
                                                 "lists them): ") +
                                  devsimFolder),
            qPrintable(doctor.output));
        // No node to look at without a device.
        QCOMPARE(lines.size(), 10);
        // Exit code 1 exactly when a line fails.
        QCOMPARE(doctor.exitCode,
                 lines.filter(QRegularExpression(QStringLiteral("^FAIL"))).isEmpty() ? 0 : 1);

        const Finished json =
            pinkeys(QStringLiteral(PINKEYS_BIN), {QStringLiteral("doctor"), QStringLiteral("--json")});
        const QJsonObject result = QJsonDocument::fromJson(json.output.toUtf8()).object();
        const QJsonArray checks = result.value(QStringLiteral("checks")).toArray();
        QCOMPARE(checks.size(), 10);
        QCOMPARE(checks.first().toObject().value(QStringLiteral("check")).toString(),
                 QStringLiteral("device"));
        QCOMPARE(checks.first().toObject().value(QStringLiteral("level")).toString(), QStringLiteral("warn"));
        QCOMPARE(result.value(QStringLiteral("failed")).toBool(), doctor.exitCode == 1);
    }

    // SIGTERM in the middle of a run: the agent ends at once with 0, no key stays down, the devices and
    // the lock are free again.
    void sigtermLetsGoOfEverything() {
        requestScript(devsimA_, 5);
        QTRY_VERIFY2_WITH_TIMEOUT(agentLog().count(appDir_.filePath(QStringLiteral("5.txt"))) == 2,
                                  qPrintable(agentLog_.right(2000)), 10000);
        QTest::qWait(300);
        QCOMPARE(::kill(pid_t(agent_.processId()), SIGTERM), 0);
        QVERIFY(agent_.waitForFinished(5000));
        QCOMPARE(agent_.exitStatus(), QProcess::NormalExit);
        QCOMPARE(agent_.exitCode(), 0);
        QVERIFY(!AnyKeyDown());
        QVERIFY(!QFile::exists(runtimeDir_.filePath(QStringLiteral("ZENKO.lock"))));
        // A command now finds no running tool and opens both devices itself.
        const Finished list =
            pinkeys(QStringLiteral(PINKEYS_BIN),
                    {QStringLiteral("--devsim"), QStringLiteral("list"), QStringLiteral("--json")});
        QVERIFY2(list.output.contains(QStringLiteral("\"owner\":\"command\"")) &&
                     list.output.contains(QStringLiteral("\"serial\":\"A\"")) &&
                     list.output.contains(QStringLiteral("\"serial\":\"B\"")),
                 qPrintable(list.output + list.errors));
        UserInstanceGuard guard;
        QVERIFY(guard.acquire(QStringLiteral("ZENKO")));
    }
};

QTEST_GUILESS_MAIN(TestAgent)
#include "TestAgent.moc"
