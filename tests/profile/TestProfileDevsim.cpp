// Profiles against a real pinkeys-devsim process, in a program without any window: applying writes the
// exact reports with the batch's pauses, and the record of programmed pins gives the same profile back,
// also to a later process.
#include "ProfileTests.h"

#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "keyconfig/PinBatch.h"
#include "keyconfig/PinProgrammer.h"
#include "keyconfig/PinSlots.h"
#include "platform/AppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/linux/devsim/DevsimHidController.h"
#include "profile/PinRecordStore.h"
#include "profile/ProfileApplier.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pinkeys;

namespace {

// Owns one pinkeys-devsim process for the length of a test and reads from its output what reached
// the device.
class Simulator {
public:
    explicit Simulator(const QStringList& arguments) {
        // Error output goes straight to the test's own, so that standard output holds just the
        // lines parsed below.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(DEVSIM_BIN), arguments);
    }
    // Closing its input comes first and gives the process up to 5 seconds to end by itself; kill()
    // is the last resort.
    ~Simulator() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
    }
    bool started() { return process_.waitForStarted(); }
    // The pin configurations the simulator received, as it printed them.
    QList<QByteArray> pinReports() {
        // Reading takes the bytes out of the process, so they are collected and parsed anew on
        // each call. The result is thus the full list since the start, not just the new reports.
        output_ += process_.readAllStandardOutput();
        QList<QByteArray> reports;
        for (const QByteArray& line : output_.split('\n')) {
            if (line.startsWith("recv 10 "))
                reports << line.mid(5);
        }
        return reports;
    }

private:
    QProcess process_;
    QByteArray output_;
};

QByteArray Hex(const KeyConfigReport& report) {
    const KeyConfigReport::Image image = report.image();
    return QByteArray(reinterpret_cast<const char*>(image.data()), KeyConfigReport::Size).toHex(' ').toUpper();
}

// A profile with a pin of every kind.
const char* TenPins =
    "{\"format\": \"pinkeys-profile\", \"version\": 1,\n"
    "  \"device\": {\"serial\": \"PK-7\", \"board\": \"standard\"},\n"
    "  \"pins\": [\n"
    "    {\"pin\": 1, \"trigger\": \"level\", \"action\": \"key ctrl+shift+f5\"},\n"
    "    {\"pin\": 2, \"trigger\": \"falling\", \"action\": \"consumer volume-up\"},\n"
    "    {\"pin\": 3, \"trigger\": \"both\", \"action\": \"string \\\"abc\\\\n\\\"\"},\n"
    "    {\"pin\": 4, \"trigger\": \"level\", \"action\": \"mouse left\"},\n"
    "    {\"pin\": 5, \"trigger\": \"level\", \"action\": \"mouse move up 10\"},\n"
    "    {\"pin\": 6, \"trigger\": \"level\", \"action\": \"abs 960,540 --screen 1920x1080\"},\n"
    "    {\"pin\": 7, \"trigger\": \"level\", \"action\": \"joystick button 9\"},\n"
    "    {\"pin\": 8, \"trigger\": \"falling\", \"action\": \"script\", \"script\": [\"按下键盘 |x|0\", \"无操作 ||1\"]},\n"
    "    {\"pin\": 9, \"trigger\": \"both\", \"action\": \"hid 04 05\"},\n"
    "    {\"pin\": 10, \"trigger\": \"falling\", \"action\": \"key capslock\"}\n"
    "  ]}\n"
    "\n";

// Members are built in the order of their declaration, not of the initialiser list: the clock must
// precede the log, and controller, session and slots must precede the programmer that refers to
// them.
struct Core {
    Core() : eventLog(clock), session(controller, eventLog), programmer(session, eventLog, pinSlots) {}
    FakeClock clock;
    EventLog eventLog;
    DevsimHidController controller;
    DeviceSession session;
    PinSlots pinSlots;
    PinProgrammer programmer;
};

} // namespace

class TestProfileDevsim : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void applyThenExport();
    void windowPathsKeepTheRecord();

private:
    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<QTemporaryDir> appDir_;
    std::unique_ptr<QTemporaryDir> state_;
};

// Each test gets new directories, so no record or script survives from the one before. The
// variables must be set before the Simulator starts, because a child process takes over the
// environment as it is at that moment.
void TestProfileDevsim::init() {
    runtime_ = std::make_unique<QTemporaryDir>();
    appDir_ = std::make_unique<QTemporaryDir>();
    state_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
    qputenv("XDG_STATE_HOME", QFile::encodeName(state_->path()));
    SetAppDirOverride(appDir_->path());
}

void TestProfileDevsim::cleanup() {
    // The override is global and would otherwise point to a directory of a finished test.
    SetAppDirOverride({});
}

void TestProfileDevsim::applyThenExport() {
    Simulator devsim({"--serial", "PK-7"});
    QVERIFY(devsim.started());
    Core core;
    PinRecordStore record;
    QCOMPARE(record.fileOf(QStringLiteral("PK-7")), state_->path() + "/pinkeys/devices/device-PK-7.json");
    core.programmer.setRecord(&record);
    // The simulator is a separate process, so its device appears some time later. The board is
    // waited for separately, as it may become known only after the device is listed.
    QTRY_COMPARE_WITH_TIMEOUT(core.session.devices().size(), std::size_t{1}, 10000);
    const SessionDevice::Id device = core.session.devices().front().id;
    QTRY_COMPARE(core.session.find(device)->board, BoardVariant::Standard);

    const ProfileCheck check = ReadProfile(TenPins, QStringLiteral("ten.json"), QStringLiteral("."));
    QVERIFY2(check.ok(), qPrintable(check.problems.join(u'\n')));
    ProfileApplier applier(core.programmer, core.session, core.clock);
    // The spies must be connected before start(), which writes the first pin at once: the loop
    // expects one write before the clock has moved.
    QSignalSpy written(&applier, &ProfileApplier::pinWritten);
    QSignalSpy finished(&applier, &ProfileApplier::finished);
    applier.start(check.profile, device);
    // One write, then a pause of 300 ms before the next; the last write has its pause too.
    for (int i = 1; i <= 10; ++i) {
        QCOMPARE(written.size(), i);
        QCOMPARE(written.last().at(2).toInt(), i);
        QVERIFY(finished.isEmpty());
        // At 299 ms nothing may happen; the next millisecond completes the 300 and brings the next
        // write or, after the tenth pin, the finish.
        core.clock.advance(299);
        QCOMPARE(written.size(), i);
        core.clock.advance(1);
    }
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);

    QList<QByteArray> expected;
    for (const KeyConfigOutcome& outcome : ProfileApplier::plan(check.profile))
        expected << Hex(outcome.report);
    QCOMPARE(expected.size(), 10);
    // The expected reports come from plan(), so fixed bytes for the first and last pin tie them to
    // known values. In the last, 0A is pin 10, 60 the falling trigger and 39 Caps Lock.
    QCOMPARE(expected[0].left(35), QByteArray("10 01 00 08 03 00 3E 00 00 00 00 00"));
    QCOMPARE(expected[9].left(23), QByteArray("10 0A 60 08 00 00 39 00"));
    QTRY_COMPARE(devsim.pinReports(), expected);
    // The script of pin 8 is stored in the application directory under the number of its pin.
    QCOMPARE(QFile::exists(appDir_->filePath(QStringLiteral("8.txt"))), true);

    // Export: the record gives the profile back, also to a later process.
    QStringList problems;
    QCOMPARE(record.load(QStringLiteral("PK-7"), &problems), check.profile);
    QCOMPARE(problems, QStringList{});
    // The record must be on disk before the next line, where a new store without any memory of
    // this one reads it as a later process would.
    QVERIFY(record.flush());
    QCOMPARE(WriteProfile(PinRecordStore().load(QStringLiteral("PK-7"))), WriteProfile(check.profile));
    // reportOf() takes the pin number, while the plan counts from zero, so pin 10 is entry 9.
    QCOMPARE(record.reportOf(QStringLiteral("PK-7"), 10)->image(), ProfileApplier::plan(check.profile)[9].report.image());
}

// A click on Button1 (a settings snapshot) and the batch both keep the record: the batch's resend of a
// recorded pin changes nothing, a report of no words drops the pin.
void TestProfileDevsim::windowPathsKeepTheRecord() {
    Simulator devsim({"--serial", "PK-8"});
    QVERIFY(devsim.started());
    Core core;
    PinRecordStore record;
    core.programmer.setRecord(&record);
    PinBatch batch(core.session, core.eventLog, core.pinSlots, core.clock);
    batch.setRecord(&record);
    QTRY_COMPARE_WITH_TIMEOUT(core.session.devices().size(), std::size_t{1}, 10000);
    QTRY_COMPARE(core.session.find(core.session.devices().front().id)->board, BoardVariant::Standard);

    KeyConfigSettings settings;
    // Index 1 is pin 2, and trigger index 2 is both edges, as the record's text below shows.
    settings.pinIndex = 1;
    settings.triggerIndex = 2;
    settings.input = QStringLiteral("A");
    core.programmer.program(PinProgrammer::encode(settings));
    settings.pinIndex = 4;
    settings.pageIndex = KeyConfigPage::Mouse; // no button, no movement: stored, not sent
    core.programmer.program(PinProgrammer::encode(settings));
    QTRY_COMPARE(devsim.pinReports().size(), 1);
    // An empty record becomes an empty text, so the check that follows fails with a plain message.
    const QByteArray written = record.load(QStringLiteral("PK-8")).pins.empty() ? QByteArray() :
                               WriteProfile(record.load(QStringLiteral("PK-8")));
    QVERIFY2(written.contains(R"({"pin": 2, "trigger": "both", "action": "key shift+a"})"), written.constData());
    QVERIFY(!written.contains("\"pin\": 5"));

    batch.start();
    core.clock.advance(1000);
    // One report came from the first click. The batch adds two, for the slots of pins 2 and 5, as
    // both clicks stored their report there.
    QTRY_COMPARE(devsim.pinReports().size(), 3);
    // Resending pin 2 keeps its words, and the report of pin 5 has none, so the record is the same
    // as before the batch.
    QCOMPARE(WriteProfile(record.load(QStringLiteral("PK-8"))), written);
}

int RunProfileDevsimTests(int argc, char** argv) {
    TestProfileDevsim test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestProfileDevsim.moc"
