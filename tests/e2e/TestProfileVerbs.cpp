// Profiles on the command line as a user runs it: the real pinkeys binary with set, apply, export and
// check against real pinkeys-devsim processes without a display (the exact reports the simulators
// receive, exit codes, messages, --json read back), then handed over to the running window.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Runs the pinkeys binary as a child process and judges it by its exit code, its output and the
// report lines a simulator prints. The simulator and the pinkeys runs share one private set of
// directories through env_, so they find each other there and not on the user's own desktop. A
// test writes a profile into appDir_, calls pinkeys(), then compares a_->received() with lines
// built by RecvLine. Tests that expect reports end with take(), because the simulator a_ lives
// through the whole run and leftover lines would show up in the next comparison.
struct Result {
    // Stays -1 when the program did not start, did not finish in time or crashed, so it matches
    // none of the exit codes the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
    // Text that is not a JSON object gives an empty object, so later lookups yield 0 or an empty
    // string and the comparison fails without a crash here.
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

// Pads the given bytes with zeros to 64 and formats them as the simulator prints a report.
// "1003600803003E" is 7 bytes, so 57 zeros follow: "recv 10 03 60 08 03 00 3E 00 ...". The head
// must be no longer than 64 bytes, since nothing is cut off.
QString RecvLine(const char* headHex) {
    QByteArray bytes = QByteArray::fromHex(headHex);
    bytes += QByteArray(64 - bytes.size(), '\0');
    return QStringLiteral("recv ") + QString::fromLatin1(bytes.toHex(' ').toUpper());
}

class Simulator {
public:
    // Only standard error is forwarded to the test's own; standard output stays in the pipe, where
    // received() reads the report lines.
    Simulator(const QProcessEnvironment& env, const QStringList& arguments) {
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(DEVSIM_BIN), arguments);
    }
    // Asks the simulator to quit and kills it if it has not ended within 5 seconds.
    // waitForFinished also pushes the buffered "quit" line into the pipe.
    ~Simulator() {
        process_.write("quit\n");
        if (!process_.waitForFinished(5000))
            process_.kill();
    }
    bool started() { return process_.waitForStarted(); }
    // The report lines received since the last take().
    QStringList received() {
        // Output is collected over calls, so a report that arrives in pieces is put together here.
        // QProcess takes in new output while the event loop runs, as it does inside QTRY_COMPARE
        // and qWait.
        output_ += QString::fromLatin1(process_.readAllStandardOutput());
        QStringList lines;
        for (const QString& line : output_.split('\n')) {
            // The last piece of the split may be an unfinished line. It counts once its line break
            // has arrived, so a comparison does not see half a report.
            if (line.startsWith(QStringLiteral("recv ")) && output_.contains(line + u'\n'))
                lines << line.trimmed();
        }
        return lines;
    }
    // The report lines received since the last take(), forgotten.
    QStringList take() {
        // Clearing also drops an unfinished last line, so call this after the expected reports
        // have been seen with received().
        const QStringList lines = received();
        output_.clear();
        return lines;
    }

private:
    QProcess process_;
    QString output_;
};

// Ten pins, one of every kind, as pinkeys writes a profile.
const QByteArray TenPins = QByteArrayLiteral(
    "{\n"
    "  \"format\": \"pinkeys-profile\",\n"
    "  \"version\": 1,\n"
    "  \"device\": {\"serial\": \"PK-A\", \"board\": \"unknown\"},\n"
    "  \"pins\": [\n"
    "    {\"pin\": 1, \"trigger\": \"level\", \"action\": \"key ctrl+shift+f5\"},\n"
    "    {\"pin\": 2, \"trigger\": \"falling\", \"action\": \"consumer volume-up\"},\n"
    "    {\"pin\": 3, \"trigger\": \"both\", \"action\": \"string \\\"abc\\\\n\\\"\"},\n"
    "    {\"pin\": 4, \"trigger\": \"level\", \"action\": \"mouse left\"},\n"
    "    {\"pin\": 5, \"trigger\": \"level\", \"action\": \"mouse move up 10\"},\n"
    "    {\"pin\": 6, \"trigger\": \"level\", \"action\": \"abs 960,540 --screen 1920x1080\"},\n"
    "    {\"pin\": 7, \"trigger\": \"level\", \"action\": \"joystick button 9\"},\n"
    "    {\"pin\": 8, \"trigger\": \"falling\", \"action\": \"script\", \"script\": [\n"
    "      \"按下键盘 |x|0\",\n"
    "      \"无操作 ||1\"\n"
    "    ]},\n"
    "    {\"pin\": 9, \"trigger\": \"both\", \"action\": \"hid 04 05\"},\n"
    "    {\"pin\": 10, \"trigger\": \"falling\", \"action\": \"key capslock\"}\n"
    "  ]\n"
    "}\n");

// Entry i is the report for pin i + 1 of TenPins, so the two constants must be changed together
// and kept in the same order.
const QStringList TenReports{
    RecvLine("1001000803003E"), RecvLine("1002080802E900"),   RecvLine("1003040404050628"),
    RecvLine("1004020409000000"), RecvLine("100502040800F600"), RecvLine("10060208060000FF07FF07"),
    RecvLine("100708080400010000"), RecvLine("10080508000040"),   RecvLine("10090808040500"),
    RecvLine("100A6008000039")};

} // namespace

class TestProfileVerbs : public QObject {
    Q_OBJECT

private:
    // Holds the simulators' entries under pinkeys-devsim and the configuration directory;
    // initTestCase waits on those entries to know that a simulator is ready.
    QTemporaryDir runtimeDir_;
    QTemporaryDir stateDir_;
    // Serves as --app-dir and as the working directory of the commands, and takes the profiles the
    // tests write.
    QTemporaryDir appDir_;
    QProcessEnvironment env_;
    std::unique_ptr<Simulator> a_;

    // Runs one command to its end and returns what it printed. The display variables are removed
    // from a copy of env_, so env_ keeps them for the window test. After a failed start or 60
    // seconds without an end, the result keeps its defaults: -1 and empty texts.
    Result pinkeys(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = env_;
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);
        // Lets a test name a file without its path: "bad.json" is found where writeFile put it,
        // and the expected messages begin with that short name.
        process.setWorkingDirectory(appDir_.path());
        process.start(PINKEYS_BIN, QStringList{"--devsim", "--app-dir", appDir_.path()} + arguments);
        Result result;
        if (!process.waitForStarted() || !process.waitForFinished(60000))
            return result;
        // exitCode() means nothing after a crash, so a crash is turned into -1.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }
    // Opening for writing empties an existing file, so data rows can reuse one name. The file is
    // closed on return, which puts the bytes on disk before a command reads them.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(appDir_.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    static QString describe(const Result& result) {
        // The two texts go into one arg() call, so a "%3" inside standard output is not taken for
        // a placeholder.
        return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(result.exitCode).arg(result.out, result.err);
    }

private slots:
    // Qt Test runs these slots in the order declared. handOverToTheWindow comes last and leaves a
    // .key file in appDir_ that the earlier tests run without.
    void initTestCase();
    void cleanupTestCase();
    void applyThenExport();
    void badProfilesSendNothing_data();
    void badProfilesSendNothing();
    void otherSerialNeedsForce();
    void dryRunSendsNothing();
    void setOnePin_data();
    void setOnePin();
    void handOverToTheWindow();
};

void TestProfileVerbs::initTestCase() {
    QVERIFY(runtimeDir_.isValid() && stateDir_.isValid() && appDir_.isValid());
    QFile::setPermissions(runtimeDir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_ = QProcessEnvironment::systemEnvironment();
    // These must be set before the first simulator starts, since it and the later commands get
    // their copies from env_.
    env_.insert("XDG_RUNTIME_DIR", runtimeDir_.path());
    env_.insert("XDG_CONFIG_HOME", runtimeDir_.filePath("config"));
    env_.insert("XDG_STATE_HOME", stateDir_.path());
    a_ = std::make_unique<Simulator>(env_, QStringList{"--serial", "PK-A"});
    QVERIFY(a_->started());
    // A started process is not yet a reachable device. QDir::System lists sockets and other
    // special files, so one entry means that the simulator has set up its own.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(runtimeDir_.filePath("pinkeys-devsim")).entryList(QDir::System).size() == 1, 10000);
}

void TestProfileVerbs::cleanupTestCase() {
    a_.reset();
}

// apply writes the ten reports in pin order; export gives the same profile back, byte for byte, also
// from a later command and with the device gone.
void TestProfileVerbs::applyThenExport() {
    const QString profile = writeFile("ten.json", TenPins);
    QElapsedTimer timer;
    timer.start();
    const Result apply = pinkeys({"apply", profile, "--device", "PK-A"});
    QCOMPARE(apply.exitCode, 0);
    // Ten reports with 300 ms each make at least 3000 ms. The timer also covers the program's
    // start, so this is a lower bound and not a measure of one pause.
    QVERIFY2(timer.elapsed() >= 10 * 300, "the batch's pauses");
    QCOMPARE(apply.out, QStringLiteral("PK-A: 10 pins written\n"));
    // The comparison is repeated until it holds, so it uses received(), which keeps the lines.
    // take() would throw away the first reports while the rest are still coming.
    QTRY_COMPARE(a_->received(), TenReports);
    a_->take();
    // Pin 8 is the one with a script, and apply leaves a file named after that pin in the
    // application directory.
    QVERIFY(QFile::exists(appDir_.filePath("8.txt")));

    const Result exported = pinkeys({"export", "PK-A"});
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(exported.out.toUtf8(), TenPins);
    const QString copy = appDir_.filePath("copy.json");
    // No serial is given here, which works while PK-A is the only simulator running; PK-N is
    // started further down.
    QCOMPARE(pinkeys({"export", "-o", copy}).exitCode, 0);
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), TenPins);
    QCOMPARE(a_->received(), QStringList{});

    // A device with no record says so.
    Simulator other(env_, {"--serial", "PK-N"});
    QVERIFY(other.started());
    // Two entries are PK-A and PK-N. Without the wait the export could miss the new device and
    // fail for another reason than the missing record.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(runtimeDir_.filePath("pinkeys-devsim")).entryList(QDir::System).size() == 2, 10000);
    const Result none = pinkeys({"export", "PK-N"});
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.err.contains("pinkeys has programmed no pin of the device with serial \"PK-N\""), qPrintable(describe(none)));
}

void TestProfileVerbs::badProfilesSendNothing_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    // Puts another entry in place of pin 1 in a copy of TenPins. The search text must match
    // TenPins to the letter, otherwise the profile stays valid and the row tests nothing.
    const auto withPin = [](const QByteArray& pin) {
        QByteArray profile = TenPins;
        return profile.replace("{\"pin\": 1, \"trigger\": \"level\", \"action\": \"key ctrl+shift+f5\"}", pin);
    };
    QTest::newRow("bad JSON") << QByteArray("{\"format\": \"pinkeys-profile\",\n  \"version\": 1\n  \"pins\": []}")
                              << "bad.json: line 3, column 4: bad JSON: unterminated object";
    QTest::newRow("unknown key name") << withPin(R"({"pin": 1, "trigger": "level", "action": "key ctrl+f25"})")
                                      << R"(bad.json: pin 1, action: unknown key name "f25" (pinkeys keys lists them))";
    QTest::newRow("pin 11") << withPin(R"({"pin": 11, "trigger": "level", "action": "key a"})")
                            << "bad.json: pin 11: no such pin (pins are 1 to 10)";
    QTest::newRow("trigger missing") << withPin(R"({"pin": 1, "action": "key a"})")
                                     << "bad.json: pin 1, trigger: missing (level, falling or both)";
    QTest::newRow("bar in a script parameter")
        << withPin(R"({"pin": 1, "trigger": "level", "action": "script", "script": ["按下键盘 |a|b|0"]})")
        << R"(bad.json: pin 1, script line 1: the parameter holds a "|", which ends it: "按下键盘 |a|b|0")";
    QByteArray newer = TenPins;
    QTest::newRow("newer version") << newer.replace("\"version\": 1", "\"version\": 2")
                                   << "bad.json: version: version 2 is newer than this pinkeys reads (up to 1); update pinkeys to use it";
}

void TestProfileVerbs::badProfilesSendNothing() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    writeFile("bad.json", json);
    // check and apply must give the same message for the same file; apply adds a line saying that
    // nothing was sent.
    const Result check = pinkeys({"check", "bad.json"});
    QCOMPARE(check.exitCode, 1);
    QCOMPARE(check.err, QStringLiteral("pinkeys check: %1\n").arg(message));
    const Result apply = pinkeys({"apply", "bad.json", "--device", "PK-A"});
    QCOMPARE(apply.exitCode, 1);
    QCOMPARE(apply.err, QStringLiteral("pinkeys apply: %1\npinkeys apply: nothing was sent\n").arg(message));
    // Gives the event loop time to take in simulator output. Without it a report sent by mistake
    // could go unread and the empty list would prove nothing.
    QTest::qWait(100);
    QCOMPARE(a_->received(), QStringList{});
}

void TestProfileVerbs::otherSerialNeedsForce() {
    QByteArray other = TenPins;
    // The quoted serial occurs once in TenPins, so the pins stay the same and the forced run below
    // must produce TenReports again.
    const QString profile = writeFile("other.json", other.replace("\"PK-A\"", "\"PK-OTHER\""));
    const Result refused = pinkeys({"apply", profile, "--device", "PK-A"});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.err, QStringLiteral("pinkeys apply: the profile was made for the device with serial \"PK-OTHER\", "
                                         "not \"PK-A\"; --force applies it anyway\nnothing was sent\n"));
    QTest::qWait(100);
    QCOMPARE(a_->received(), QStringList{});

    const Result forced = pinkeys({"apply", profile, "--device", "PK-A", "--force", "--json"});
    QCOMPARE(forced.exitCode, 0);
    const QJsonArray written = forced.json().value("written").toArray();
    QCOMPARE(written.size(), 1);
    QCOMPARE(written[0].toObject().value("pins").toInt(), 10);
    // The result names the device that was written to, PK-A, and not the PK-OTHER of the profile.
    QCOMPARE(written[0].toObject().value("device").toObject().value("serial").toString(), QStringLiteral("PK-A"));
    QTRY_COMPARE(a_->received(), TenReports);
    a_->take();
}

void TestProfileVerbs::dryRunSendsNothing() {
    const QString profile = writeFile("ten.json", TenPins);
    const Result dry = pinkeys({"apply", profile, "--dry-run", "--json"});
    QCOMPARE(dry.exitCode, 0);
    const QJsonArray pins = dry.json().value("pins").toArray();
    QCOMPARE(pins.size(), 10);
    QCOMPARE(pins[0].toObject().value("action").toString(), QStringLiteral("key ctrl+shift+f5"));
    // The JSON report text has the simulator's format, so with "recv " in front the full 64 bytes
    // of pin 10 can be compared.
    QCOMPARE(QStringLiteral("recv ") + pins[9].toObject().value("report").toString(), TenReports[9]);
    const Result text = pinkeys({"apply", profile, "--dry-run"});
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.out.startsWith("pin  1  level    key ctrl+shift+f5\n    10 01 00 08 03 00 3E 00"), qPrintable(text.out));
    QTest::qWait(100);
    QCOMPARE(a_->received(), QStringList{});
}

void TestProfileVerbs::setOnePin_data() {
    QTest::addColumn<QStringList>("arguments");
    // Decides how setOnePin reads the next column: 0 means a report, 2 the start of a message, and
    // for 4 the text is not compared.
    QTest::addColumn<int>("exitCode");
    // The report the simulator gets, or the message on standard error.
    QTest::addColumn<QString>("expected");
    QTest::newRow("key with trigger") << QStringList{"set", "PK-A", "3", "key", "ctrl+shift+f5", "--trigger", "falling"}
                                      << 0 << RecvLine("1003600803003E");
    QTest::newRow("the only device, one argument") << QStringList{"set", "2", "consumer play-pause"} << 0
                                                   << RecvLine("1002080802CD00");
    // --screen belongs to the action here and must reach its parser, while --trigger in the first
    // row is an option of set itself.
    QTest::newRow("words that look like options") << QStringList{"set", "6", "abs", "960,540", "--screen", "1920x1080"}
                                                  << 0 << RecvLine("10060208060000FF07FF07");
    QTest::newRow("negative axis") << QStringList{"set", "7", "joystick", "button", "1", "y", "-1"} << 0
                                   << RecvLine("100708080401000000FF");
    // The C++ literal reaches the program as the four characters a, backslash, n and b, so pinkeys
    // itself has to turn the middle two into one key.
    QTest::newRow("string as the shell splits it") << QStringList{"set", "PK-A", "4", "string", "a\\nb"} << 0
                                                   << RecvLine("1004040304280500");
    QTest::newRow("pin 11") << QStringList{"set", "11", "key", "a"} << 2
                            << "pinkeys set: '11' is no pin: pins are 1 to 10\n";
    QTest::newRow("unknown key") << QStringList{"set", "1", "key", "f25"} << 2
                                 << "pinkeys set: ACTION: unknown key name \"f25\" (pinkeys keys lists them)\n";
    QTest::newRow("unknown trigger") << QStringList{"set", "1", "key", "a", "--trigger", "rising"} << 2
                                     << "pinkeys set: unknown trigger 'rising' (level, falling or both)\n";
    QTest::newRow("no such device") << QStringList{"set", "PK-Z", "1", "key", "a"} << 4 << QString();
}

void TestProfileVerbs::setOnePin() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    const Result result = pinkeys(arguments);
    QVERIFY2(result.exitCode == exitCode, qPrintable(describe(result)));
    if (exitCode == 0) {
        // The list must hold exactly this one report, so a second write by the same command would
        // fail too.
        QTRY_COMPARE(a_->received(), QStringList{expected});
        a_->take();
        return;
    }
    // Compares the beginning only, so standard error may go on after the message.
    if (exitCode == 2)
        QVERIFY2(result.err.startsWith(expected), qPrintable(describe(result)));
    QTest::qWait(100);
    QCOMPARE(a_->received(), QStringList{});
}

// With the window running, the verbs hand their writes to it: its log shows them, and its record is
// the one export reads.
void TestProfileVerbs::handOverToTheWindow() {
    QFile marker(appDir_.filePath(".key"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    const QString logPath = appDir_.filePath("window.log");
    // Reads the whole log anew at each call and gives an empty string while the file does not
    // exist, so it can be polled from the moment the window starts.
    const auto log = [&logPath] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QProcess window;
    QProcessEnvironment env = env_;
    // The window needs an X display, which env_ still has from the system environment; the
    // commands run by pinkeys() go without one.
    env.insert("QT_QPA_PLATFORM", "xcb");
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    window.start(PINKEYS_BIN, {"--devsim", "--app-dir", appDir_.path(), "--log-file", logPath});
    QVERIFY(window.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("R 00  22 "), 20000);
    QTest::qWait(300);
    // Drops whatever reports the window's start caused, after a further 300 ms for late ones, so
    // that the comparisons below see just what the verbs send.
    a_->take();

    const Result set = pinkeys({"set", "PK-A", "5", "key", "shift+tab", "--json"});
    QVERIFY2(set.exitCode == 0, qPrintable(describe(set)));
    QCOMPARE(set.json().value("action").toString(), QStringLiteral("key shift+tab"));
    // The log shows that the window did the write, and the simulator's line below shows that the
    // same bytes, 10 05 00 08 02 00 2B, arrived.
    QTRY_VERIFY(log().contains("W 00  10 05 00 08 02 00 2B"));
    QTRY_COMPARE(a_->received(), QStringList{RecvLine("1005000802002B")});
    a_->take();

    const QString profile = writeFile("two.json", R"({"format": "pinkeys-profile", "version": 1, "device": {"serial": "PK-A"},
        "pins": [{"pin": 1, "trigger": "level", "action": "key a"}, {"pin": 2, "trigger": "level", "action": "key b"}]})");
    QCOMPARE(pinkeys({"apply", profile}).exitCode, 0);
    QTRY_VERIFY(log().contains("W 00  10 02 00 08 00 00 05"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QTRY_COMPARE(a_->received(), (QStringList{RecvLine("10010008000004"), RecvLine("10020008000005")}));
    a_->take();
    const Result exported = pinkeys({"export", "PK-A"});
    QCOMPARE(exported.exitCode, 0);
    // Pin 5 came from the earlier set and is not in two.json, so applying a profile must leave
    // pins it does not name in the record.
    QVERIFY2(exported.out.contains(R"({"pin": 5, "trigger": "level", "action": "key shift+tab"})"), qPrintable(exported.out));
    QVERIFY2(exported.out.contains(R"("device": {"serial": "PK-A", "board": "standard"})"), qPrintable(exported.out));

    // On Unix this sends SIGTERM, and the window must answer it with an orderly exit and status 0.
    // The wait comes first because the exit code is valid only once the process has ended.
    window.terminate();
    QVERIFY(window.waitForFinished(10000));
    QCOMPARE(window.exitCode(), 0);
}

// The test itself needs an event loop but no display, so it runs without a GUI application object.
QTEST_GUILESS_MAIN(TestProfileVerbs)
#include "TestProfileVerbs.moc"
