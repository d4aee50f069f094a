// The command line as a user runs it: the real pinkeys binary with a verb, against real pinkeys-devsim
// processes, without a display (each command's DISPLAY is removed): the exact reports the simulators
// receive, the exit codes, the --json output read back. Then with the window running (under Xvfb): the
// commands hand their work to it, and its log shows the writes.
#include "devsim/protocol/DevsimProtocol.h"
#include "devsim/protocol/DevsimSocketFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// What one run of the binary left behind. exitCode stays -1 when the process did not start,
// crashed or had to be killed, so it matches none of the codes the tests expect.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
    // Output that is not a JSON object gives an empty object, whose values all read as undefined.
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

// The line the simulator prints for a received report: "recv" and its 64 bytes.
QString RecvLine(const char* headHex) {
    // The head is padded with zeros to 64 bytes and printed in upper case: "110a0011" becomes
    // "recv 11 0A 00 11" and 60 times "00". The case of the hex digits in the argument therefore
    // does not matter.
    QByteArray bytes = QByteArray::fromHex(headHex);
    bytes += QByteArray(64 - bytes.size(), '\0');
    return QStringLiteral("recv ") + QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// One pinkeys-devsim process.
class Simulator {
public:
    Simulator(const QProcessEnvironment& env, const QStringList& arguments) {
        process_.setProcessEnvironment(env);
        // Only standard error is passed through to the test's own; standard output stays in the
        // pipe, where received() reads the report lines.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(DEVSIM_BIN), arguments);
    }
    ~Simulator() {
        // The simulator is asked to leave through its standard input and is killed only if it is
        // still there after 5 seconds.
        process_.write("quit\n");
        if (!process_.waitForFinished(5000))
            process_.kill();
    }
    bool started() { return process_.waitForStarted(); }
    // The report lines received since the last forget(); reading them keeps them.
    QStringList received() {
        // This takes only what has arrived so far and does not wait. A test that expects a report
        // therefore polls with QTRY_COMPARE, which handles events between its calls; lines_ keeps
        // what earlier calls have read.
        for (const QString& line : QString::fromLatin1(process_.readAllStandardOutput()).split('\n')) {
            if (line.startsWith(QStringLiteral("recv ")))
                lines_ << line.trimmed();
        }
        return lines_;
    }
    void forget() {
        // Reads the pending output first; otherwise lines still in the pipe would turn up after
        // the forget and be counted for the next step.
        received();
        lines_.clear();
    }

private:
    QProcess process_;
    QStringList lines_;
};

// A device that says hello on the simulator socket and then never answers.
class SilentDevice {
public:
    explicit SilentDevice(const QString& serial) {
        // A socket file left over under this path would make listen() fail.
        QLocalServer::removeServer(path());
        server_.listen(path());
        // Runs in the test's own event loop, so the hello goes out only while the test handles
        // events. With server_ as the context object, the connection ends together with the
        // server.
        QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this, serial] {
            // One signal may stand for several waiting connections, so all of them are taken. The
            // sockets are children of server_ and are deleted with it.
            while (QLocalSocket* socket = server_.nextPendingConnection()) {
                pinkeys::DevsimHello hello;
                hello.vendorId = 0x5131;
                hello.productId = 0x2019;
                hello.serialNumber = serial;
                // The report ID and 64 data bytes.
                hello.inputReportLength = 65;
                hello.outputReportLength = 65;
                socket->write(pinkeys::encodeDevsimFrame(pinkeys::DevsimFrameType::Hello,
                                                         pinkeys::encodeDevsimHello(hello)));
            }
        });
    }
    bool listening() const { return server_.isListening(); }
    static QString path() { return pinkeys::devsimSocketFolder() + QStringLiteral("/silent.sock"); }

private:
    QLocalServer server_;
};

} // namespace

// Two simulators, PK-A and PK-B, serve all the tests; each test runs commands through pinkeys()
// and then looks at what the simulators received. Qt Test runs the slots in the order of their
// declaration. The exit codes met here are 0 for done, 1 for a script file that cannot be read, 2
// for wrong usage, 3 for a device that does not answer and 4 when the name does not lead to
// exactly one device.
class TestCommandLine : public QObject {
    Q_OBJECT

private:
    QTemporaryDir runtimeDir_;
    QTemporaryDir configDir_;
    QTemporaryDir appDir_;
    QProcessEnvironment env_;
    // Declared after the folders, so that even without cleanupTestCase() the simulators are
    // destroyed before the folders they use are removed.
    std::unique_ptr<Simulator> a_;
    std::unique_ptr<Simulator> b_;

    // Runs `pinkeys ARGS` without a display and waits for its end, handling this process's events
    // meanwhile (the silent device answers its hellos).
    Result pinkeys(const QStringList& arguments, bool devsim = true) {
        QProcess process;
        // A copy, because env_ must keep its DISPLAY for handOverToTheWindow().
        QProcessEnvironment env = env_;
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);
        process.start(PINKEYS_BIN, (devsim ? QStringList{"--devsim"} : QStringList{}) + arguments);
        Result result;
        if (!process.waitForStarted())
            return result;
        QElapsedTimer timer;
        timer.start();
        // Polls with qWait() because waitForFinished() would block the event loop, and the
        // SilentDevice could not say hello. After 30 seconds the command counts as hung.
        while (process.state() != QProcess::NotRunning && timer.elapsed() < 30000)
            QTest::qWait(5);
        if (process.state() != QProcess::NotRunning) {
            // A hung command comes back with exit code -1 and empty output, so the caller's first
            // check fails.
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        // An existing file of that name is replaced. The full path is returned, ready to be passed
        // as an argument.
        QFile file(appDir_.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    static QString describe(const Result& result) {
        // Both texts go into a single arg() call: with one call each, a "%3" inside the standard
        // output would be taken for a place marker.
        return QStringLiteral("exit %1\nstdout: %2\nstderr: %3")
            .arg(result.exitCode)
            .arg(result.out, result.err);
    }

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and before each data row, so a comparison with
    // received() covers the reports of that one test or row.
    void init() {
        a_->forget();
        b_->forget();
    }
    void cleanupTestCase();
    void helpAndUsage();
    void listWritesNothing();
    void identifyOneDevice();
    void devicesByNameAndTheirErrors();
    void deviceThatDoesNotAnswer();
    void maintenanceCommands_data();
    void maintenanceCommands();
    void badMaintenanceSendsNothing_data();
    void badMaintenanceSendsNothing();
    void aliasNamesADevice();
    void keysAndStopWithoutTool();
    void runScriptFile();
    void handOverToTheWindow();
};

void TestCommandLine::initTestCase() {
    QVERIFY(runtimeDir_.isValid() && configDir_.isValid() && appDir_.isValid());
    // A runtime folder has to belong to its user alone, so group and others get no access.
    QFile::setPermissions(runtimeDir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("XDG_RUNTIME_DIR", runtimeDir_.path());
    // The aliases are written below this folder, which keeps the configuration of whoever runs the
    // tests out of it.
    env_.insert("XDG_CONFIG_HOME", configDir_.path());
    // env_ reaches the child processes only. The test itself calls devsimSocketFolder(), so its
    // own environment must name the same folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir_.path()));
    // identifyOneDevice() expects these very values back: 513, 300 and "pro". PK-B gets just a
    // serial and an ID and must report itself as "standard".
    a_ = std::make_unique<Simulator>(
        env_, QStringList{"--serial", "PK-A", "--device-id", "513", "--firmware", "300", "--board", "pro"});
    b_ = std::make_unique<Simulator>(env_, QStringList{"--serial", "PK-B", "--device-id", "7"});
    // A started process has not necessarily opened its socket yet, so the folder is polled until
    // it holds two. Sockets are listed under the System filter, not as files.
    QVERIFY(a_->started() && b_->started());
    // Both published.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(pinkeys::devsimSocketFolder()).entryList(QDir::System).size(), 2, 10000);
}

void TestCommandLine::cleanupTestCase() {
    // The destructors run here, while the runtime folder still exists.
    a_.reset();
    b_.reset();
}

void TestCommandLine::helpAndUsage() {
    const Result help = pinkeys({"--help"}, false);
    QCOMPARE(help.exitCode, 0);
    for (const char* verb : {"list", "identify", "run", "stop", "keys", "maintenance", "alias"}) {
        QVERIFY2(help.out.contains(QStringLiteral("\n  %1 ").arg(verb)), qPrintable(help.out));
        const Result verbHelp = pinkeys({verb, "--help"});
        QCOMPARE(verbHelp.exitCode, 0);
        QVERIFY2(verbHelp.out.startsWith(QStringLiteral("Usage: pinkeys %1").arg(verb)),
                 qPrintable(verbHelp.out));
    }
    // Each entry must end with code 2, its message on standard error and nothing on standard
    // output.
    const struct {
        QStringList arguments;
        const char* message;
    } bad[] = {
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"list", "--bogus"}, "Unknown option 'bogus'"},
        {{"list", "extra"}, "unexpected argument 'extra'"},
        {{"--lang", "en", "list"}, "is not for commands"},
        {{"identify", "a", "b"}, "unexpected argument 'b'"},
        {{"run"}, "the script file is missing"},
        {{"--input-backend", "ydotool", "run", "x.txt"}, "'ydotool' is not an input backend"},
    };
    for (const auto& [arguments, message] : bad) {
        const Result result = pinkeys(arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(message), qPrintable(describe(result)));
        QVERIFY(result.out.isEmpty());
    }
    QVERIFY(a_->received().isEmpty());
}

// list names both devices and sends them nothing.
void TestCommandLine::listWritesNothing() {
    const Result text = pinkeys({"list"});
    QCOMPARE(text.exitCode, 0);
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    // The header and one line for each device.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("INDEX  SERIAL"));
    // The simulators are listed in the order their hellos came.
    QVERIFY2(text.out.contains(QRegularExpression("\n[01] +PK-A +- +- +ok +/")), qPrintable(text.out));
    // The two dashes are the alias and the board. The board is unknown because list asks the
    // devices nothing.
    QVERIFY2(text.out.contains(QRegularExpression("\n[01] +PK-B +- +- +ok +/")), qPrintable(text.out));

    const Result json = pinkeys({"list", "--json"});
    QCOMPARE(json.exitCode, 0);
    const QJsonArray devices = json.json().value("devices").toArray();
    QCOMPARE(devices.size(), 2);
    // Either device may come first, so the test finds PK-A's place and expects PK-B in the other
    // one, 1 - indexOfA.
    const int indexOfA = devices[0].toObject().value("serial").toString() == QLatin1String("PK-A") ? 0 : 1;
    const QJsonObject first = devices[indexOfA].toObject();
    QCOMPARE(first.value("index").toInt(), indexOfA);
    QCOMPARE(first.value("serial").toString(), QStringLiteral("PK-A"));
    QCOMPARE(devices[1 - indexOfA].toObject().value("serial").toString(), QStringLiteral("PK-B"));
    QVERIFY(first.value("alias").isNull());
    QVERIFY(first.value("board").isNull());
    QCOMPARE(first.value("access").toString(), QStringLiteral("ok"));
    QVERIFY(first.value("node").toString().startsWith(runtimeDir_.path()));
    // "command" says that the command opened the devices itself; with the window running,
    // handOverToTheWindow() expects "window" here.
    QCOMPARE(json.json().value("owner").toString(), QStringLiteral("command"));

    // The absence of a report cannot be polled for, so a stray one gets 200 ms to show up.
    QTest::qWait(200);
    QCOMPARE(a_->received(), QStringList{});
    QCOMPARE(b_->received(), QStringList{});
}

void TestCommandLine::identifyOneDevice() {
    const Result json = pinkeys({"identify", "PK-A", "--json"});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject result = json.json();
    QCOMPARE(result.value("deviceId").toInt(), 513);
    QCOMPARE(result.value("firmware").toInt(), 300);
    // The type byte 0x80 is what the answer carries for the "pro" board.
    QCOMPARE(result.value("hardwareType").toInt(), 0x80);
    QCOMPARE(result.value("device").toObject().value("board").toString(), QStringLiteral("pro"));
    QTRY_COMPARE(a_->received(), QStringList{RecvLine("22000022")});
    QCOMPARE(b_->received(), QStringList{});

    a_->forget();
    // By index: the answer names the device, and that one was asked.
    const Result byIndex = pinkeys({"identify", "1", "--json"});
    QCOMPARE(byIndex.exitCode, 0);
    // Index 1 may be either device. The answer tells which one it was, and the checks below pick
    // the expected ID and the simulator from that.
    const bool indexOfB =
        byIndex.json().value("device").toObject().value("serial").toString() == QLatin1String("PK-B");
    QCOMPARE(byIndex.json().value("deviceId").toInt(), indexOfB ? 7 : 513);
    QTRY_COMPARE((indexOfB ? b_ : a_)->received(), QStringList{RecvLine("22000022")});
    QCOMPARE((indexOfB ? a_ : b_)->received(), QStringList{});

    // Index 1 may have meant PK-B, whose request would then be counted together with the next one.
    b_->forget();
    const Result text = pinkeys({"identify", "PK-B"});
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.out.contains("device ID:     7\n") && text.out.contains("board:         standard\n"),
             qPrintable(text.out));
    QTRY_COMPARE(b_->received(), QStringList{RecvLine("22000022")});
}

void TestCommandLine::devicesByNameAndTheirErrors() {
    // Without a name the command works only if there is a single device; with two it lists both
    // and chooses neither.
    const Result none = pinkeys({"identify"});
    QCOMPARE(none.exitCode, 4);
    QVERIFY2(none.err.contains("more than one device") && none.err.contains("PK-A") &&
                 none.err.contains("PK-B"),
             qPrintable(describe(none)));
    const Result unknown = pinkeys({"identify", "PK-Z"});
    QCOMPARE(unknown.exitCode, 4);
    QVERIFY2(unknown.err.contains("no device 'PK-Z'") &&
                 unknown.err.contains(QRegularExpression("\n  [01]  PK-B  /")),
             qPrintable(describe(unknown)));
    // "PK-" is part of both serials. Even with --json a failure leaves standard output empty, so a
    // reader of it never gets half an answer.
    const Result ambiguous = pinkeys({"identify", "PK-", "--json"});
    QCOMPARE(ambiguous.exitCode, 4);
    QVERIFY(ambiguous.err.contains("fits more than one device"));
    QVERIFY(ambiguous.out.isEmpty());
    // A unique part of the serial.
    QCOMPARE(pinkeys({"identify", "k-b"}).exitCode, 0);
    // "k-b" was found in "PK-B" regardless of case. Exactly one request in total also shows that
    // the refused commands above sent nothing.
    QTRY_COMPARE(b_->received(), QStringList{RecvLine("22000022")});
    QCOMPARE(a_->received(), QStringList{});
}

void TestCommandLine::deviceThatDoesNotAnswer() {
    // Lives only in this function, so MUTE is gone again before the later tests look for devices.
    SilentDevice silent("MUTE");
    QVERIFY(silent.listening());
    QElapsedTimer timer;
    timer.start();
    const Result result = pinkeys({"identify", "MUTE"});
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.err.contains("did not answer within 2 s"), qPrintable(describe(result)));
    // The lower limit shows that the command waited the full 2 seconds and did not give up early.
    QVERIFY(timer.elapsed() >= 2000);
    // clear expects an answer as well, so it fails in the same way; restart expects none.
    QCOMPARE(pinkeys({"maintenance", "MUTE", "clear"}).exitCode, 3);
}

// "sent" is the one report PK-B must receive, "answered" whether the command got a reply. Only
// restart goes without one.
void TestCommandLine::maintenanceCommands_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<bool>("answered");
    QTest::newRow("restart") << QStringList{"restart"} << RecvLine("25000025") << false;
    QTest::newRow("clear") << QStringList{"clear"} << RecvLine("27000011") << true;
    QTest::newRow("read-key 3") << QStringList{"read-key", "3"} << RecvLine("11030011") << true;
    // Byte 1 is the pin in binary, so pin 10 is 0a.
    QTest::newRow("read-key 10") << QStringList{"read-key", "10"} << RecvLine("110a0011") << true;
    // Both delays use command 1e and differ in the place of the value: enter-delay puts it in byte
    // 5, input-delay in byte 4.
    QTest::newRow("enter-delay 5") << QStringList{"enter-delay", "5"} << RecvLine("1e0000110005") << true;
    QTest::newRow("input-delay 255") << QStringList{"input-delay", "255"} << RecvLine("1e000011ff") << true;
}

void TestCommandLine::maintenanceCommands() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, sent);
    QFETCH(bool, answered);
    const Result result = pinkeys(QStringList{"maintenance", "PK-B"} + arguments + QStringList{"--json"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.json().value("answered").toBool(), answered);
    QCOMPARE(result.json().value("command").toString(), arguments.first());
    QCOMPARE(result.json().value("device").toObject().value("serial").toString(), QStringLiteral("PK-B"));
    // Exactly one report: a repeated or additional write would fail here.
    QTRY_COMPARE(b_->received(), QStringList{sent});
    QCOMPARE(a_->received(), QStringList{});
}

void TestCommandLine::badMaintenanceSendsNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The numbers lie just outside the limits, 0 and 11 for pins 1 to 10, 256 for delays 0 to 255.
    // Wrong numbers are usage errors with code 2; the unknown device at the end gives 4.
    QTest::newRow("pin 0") << QStringList{"PK-B", "read-key", "0"} << 2 << "from 1 to 10, not '0'";
    QTest::newRow("pin 11") << QStringList{"PK-B", "read-key", "11"} << 2 << "from 1 to 10";
    QTest::newRow("delay 256") << QStringList{"PK-B", "input-delay", "256"} << 2 << "from 0 to 255";
    QTest::newRow("delay text") << QStringList{"PK-B", "enter-delay", "x"} << 2 << "not 'x'";
    QTest::newRow("no number") << QStringList{"PK-B", "enter-delay"} << 2 << "needs a number";
    QTest::newRow("unknown command") << QStringList{"PK-B", "explode"} << 2 << "unknown maintenance command";
    QTest::newRow("no device") << QStringList{"nope", "restart"} << 4 << "no device 'nope'";
}

void TestCommandLine::badMaintenanceSendsNothing() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Result result = pinkeys(QStringList{"maintenance"} + arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(message), qPrintable(describe(result)));
    // Gives a report sent by mistake the time to arrive before the lists are checked for being
    // empty.
    QTest::qWait(100);
    QCOMPARE(a_->received(), QStringList{});
    QCOMPARE(b_->received(), QStringList{});
}

void TestCommandLine::aliasNamesADevice() {
    QCOMPARE(pinkeys({"alias", "PK-B", "right pedal"}).exitCode, 0);
    QVERIFY(QFile::exists(configDir_.filePath("pinkeys/aliases.json")));
    const Result list = pinkeys({"list", "--json"});
    for (const QJsonValue& device : list.json().value("devices").toArray()) {
        const QJsonObject entry = device.toObject();
        if (entry.value("serial").toString() == QLatin1String("PK-B"))
            QCOMPARE(entry.value("alias").toString(), QStringLiteral("right pedal"));
        else
            QVERIFY(entry.value("alias").isNull());
    }
    // An alias is matched regardless of case, here "Right Pedal" for the stored "right pedal".
    QCOMPARE(pinkeys({"identify", "Right Pedal"}).exitCode, 0);
    QTRY_COMPARE(b_->received(), QStringList{RecvLine("22000022")});

    // Two names that differ only in case count as the same; the message shows the stored spelling.
    const Result taken = pinkeys({"alias", "PK-A", "RIGHT PEDAL"});
    QCOMPARE(taken.exitCode, 2);
    QVERIFY(taken.err.contains("called 'right pedal' already"));
    // identify takes a bare number as an index, and alias refuses one as a name.
    QCOMPARE(pinkeys({"alias", "PK-A", "3"}).exitCode, 2);
    const Result all = pinkeys({"alias", "--json"});
    QCOMPARE(all.json().value("aliases").toObject(), (QJsonObject{{"PK-B", "right pedal"}}));
    QCOMPARE(pinkeys({"alias", "PK-B", "--remove"}).exitCode, 0);
    QCOMPARE(pinkeys({"alias", "--json"}).json().value("aliases").toObject(), QJsonObject{});
}

void TestCommandLine::keysAndStopWithoutTool() {
    const Result keys = pinkeys({"keys"});
    QCOMPARE(keys.exitCode, 0);
    QVERIFY(keys.out.contains("[F1] [F2]") && keys.out.contains("[ENTER]"));
    const QJsonArray names = pinkeys({"keys", "--json"}).json().value("script").toArray();
    QVERIFY(names.contains("[F12]") && names.contains("[NUMLOCK]"));
    // An exact count: adding or removing a script key means changing this number too.
    QCOMPARE(names.size(), 27);
    const QJsonObject all = pinkeys({"keys", "--json"}).json();
    QVERIFY(all.value("keyboard").toArray().contains("f5") &&
            all.value("keyboard").toArray().contains("enter"));
    // Comparing the arrays also fixes the order of the modifiers.
    QCOMPARE(all.value("modifiers").toArray(), (QJsonArray{"ctrl", "shift", "alt", "win"}));
    QVERIFY(all.value("consumer").toArray().contains("volume-up"));

    // Nothing to stop is not an error: the exit code is 0, the remark goes to standard error, and
    // the JSON owner is null.
    const Result stop = pinkeys({"stop"});
    QCOMPARE(stop.exitCode, 0);
    QVERIFY2(stop.err.contains("not running"), qPrintable(describe(stop)));
    QVERIFY(pinkeys({"stop", "--json"}).json().value("owner").isNull());
}

// A script of waits and no-ops runs in the command itself and ends; its lines go to standard error.
void TestCommandLine::runScriptFile() {
    const QString script = writeFile("wait.txt", "No operation ||0\r\nNo operation ||0.2\r\n");
    const Result run = pinkeys({"run", script, "--json"});
    QCOMPARE(run.exitCode, 0);
    // The line break after the second line does not count as a third line.
    QCOMPARE(run.json().value("lines").toInt(), 2);
    // The command runs the script itself and stays until it is over, hence true; a run handed to
    // the window reports false.
    QCOMPARE(run.json().value("ended").toBool(), true);
    QVERIFY2(run.err.contains(QString::fromUtf8("运行结束")), qPrintable(describe(run)));
    // The backend of a forced choice is said once the run needs it.
    const Result forced = pinkeys({"--input-backend", "xtest", "run", script});
    // pinkeys() takes DISPLAY away, yet the forced XTest choice does no harm to a script that
    // presses no key.
    QCOMPARE(forced.exitCode, 0);
    QCOMPARE(forced.err.count(QString::fromUtf8("模拟输入：XTest（由--input-backend指定）")), 1);
    // A file that cannot be read fails with 1, whereas leaving the file name out is a usage error
    // with 2.
    const Result missing = pinkeys({"run", appDir_.filePath("none.txt")});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains("none.txt"), qPrintable(describe(missing)));
}

// With the window running, the commands go to it: its log shows each write, and what it knows (the
// board) is in the answers.
void TestCommandLine::handOverToTheWindow() {
    QFile marker(appDir_.filePath(".key"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    const QString logPath = appDir_.filePath("window.log");
    // Reads the whole file again on each call. Until the window has created it the text is empty,
    // so a count is 0 and the polling goes on.
    const auto log = [&logPath] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // A failed check returns from the function early; the destructor of this local QProcess then
    // kills the window.
    QProcess window;
    QProcessEnvironment env = env_;
    // env_ still holds DISPLAY, unlike the environment pinkeys() builds, so the window can open on
    // the X server.
    env.insert("QT_QPA_PLATFORM", "xcb");
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    window.start(PINKEYS_BIN, {"--devsim", "--app-dir", appDir_.path(), "--log-file", logPath});
    QVERIFY(window.waitForStarted());
    // The window found both devices and asked each who it is.
    QTRY_COMPARE_WITH_TIMEOUT(log().count("R 00  22 "), 2, 20000);
    // Lets the rest of the start-up traffic arrive before the lines are forgotten, or it would be
    // counted for the commands below.
    QTest::qWait(300);
    a_->forget();
    b_->forget();

    // The window sent the same request itself when it started, so only the increase by one belongs
    // to the command.
    const int writesBefore = log().count("W 00  22 00 00 22");
    const Result identify = pinkeys({"identify", "PK-A", "--json"});
    QCOMPARE(identify.exitCode, 0);
    QCOMPARE(identify.json().value("deviceId").toInt(), 513);
    // The write stands in the window's log, so the window sent it and not the command process.
    QTRY_COMPARE(log().count("W 00  22 00 00 22"), writesBefore + 1);
    QTRY_COMPARE(a_->received(), QStringList{RecvLine("22000022")});

    const Result list = pinkeys({"list", "--json"});
    QCOMPARE(list.json().value("owner").toString(), QStringLiteral("window"));
    // The window has heard PK-A's answer: it knows its board.
    QStringList boards;
    // Builds "serial board" pairs such as "PK-A pro", so the order of the devices does not matter
    // and a failure prints them all.
    for (const QJsonValue& device : list.json().value("devices").toArray())
        boards << device.toObject().value("serial").toString() + ' ' +
                      device.toObject().value("board").toString();
    QVERIFY2(boards.contains("PK-A pro"), qPrintable(boards.join(", ")));

    QCOMPARE(pinkeys({"maintenance", "PK-B", "enter-delay", "5"}).exitCode, 0);
    QTRY_VERIFY(log().contains("W 00  1E 00 00 11 00 05"));
    QTRY_COMPARE(b_->received(), QStringList{RecvLine("1e0000110005")});

    // A long run in the window, stopped by its emergency stop.
    const QString script = writeFile("long.txt", "No operation ||60000\r\n");
    // The call returns while the script is still waiting in the window, so "ended" is false.
    const Result run = pinkeys({"run", script, "--json"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json().value("owner").toString(), QStringLiteral("window"));
    QCOMPARE(run.json().value("ended").toBool(), false);
    const Result stop = pinkeys({"stop", "--json"});
    QCOMPARE(stop.exitCode, 0);
    // Exactly the one run started above; had it ended by itself, there would be nothing left to
    // count.
    QCOMPARE(stop.json().value("stopped").toInt(), 1);

    // Asks the window to close instead of killing it, so that its own exit code can be checked.
    window.terminate();
    QVERIFY(window.waitForFinished(10000));
    QCOMPARE(window.exitCode(), 0);
}

// The test process needs only a core application; the window it starts is the one that needs a
// display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
