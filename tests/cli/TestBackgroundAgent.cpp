// The background agent over in-process devices: each device's script request runs the script its
// applied profile gives the pin, or else the pin's file; a profile that cannot be read is logged; Pause
// reaches the engine.
#include "cli/BackgroundAgent.h"
#include "platform/AppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeGlobalHotkey.h"
#include "platform/fake/FakeHidController.h"
#include "platform/fake/FakeInputInjector.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/fake/FakeThreadClock.h"
#include "profile/PinRecordStore.h"
#include "profile/Profile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace pinkeys;

namespace {

// The serial is also put into the path, so two devices plugged into one controller differ in both,
// for example /dev/hidraw-A and /dev/hidraw-B.
FakeHidDeviceConfig DeviceWithSerial(const QString& serial) {
    FakeHidDeviceConfig config;
    config.firmware.serial = serial;
    config.path = QStringLiteral("/dev/hidraw-") + serial;
    return config;
}

// The length is given because the first byte is zero: built from the text alone, the array would
// end there and be empty. Injected into a device, it makes the agent ask for the script of pin 4.
const QByteArray RunPin4("\x00\x24\x04", 3);

// The order of the members matters. The thread clock has to exist before the launcher and the
// agent, whose initializers dereference it, and the clock, controller and input are built before
// the agent and destroyed after it.
struct Rig {
    explicit Rig(BackgroundAgent::ProfileScripts scripts)
        : launcher(std::make_shared<FakeProgramLauncher>(*threadClock)),
          agent(controller, clock, {input.factory(*threadClock), launcher, threadClock}, std::move(scripts)) {
        // The log is connected before the devices are plugged in, so records of their arrival are
        // kept as well.
        QObject::connect(&agent.log(), &EventLog::recorded, [this](const LogRecord& record) { log << record.text; });
        a = controller.plug(DeviceWithSerial(QStringLiteral("A")));
        b = controller.plug(DeviceWithSerial(QStringLiteral("B")));
    }
    // Listing happens while the event loop runs, so tests wait for this with QTRY_VERIFY and don't
    // check it once.
    bool listed() { return agent.session().devices().size() == 2; }

    FakeClock clock;
    FakeHidController controller;
    InjectedInput input;
    std::shared_ptr<FakeThreadClock> threadClock = std::make_shared<FakeThreadClock>();
    std::shared_ptr<FakeProgramLauncher> launcher;
    BackgroundAgent agent;
    // Set by the constructor once the agent exists, so both devices arrive while it is already
    // watching. The pointers come from the controller and are not deleted here.
    FakeHidDevice* a = nullptr;
    FakeHidDevice* b = nullptr;
    QStringList log;
};

} // namespace

class TestBackgroundAgent : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eachDeviceRunsItsOwnScript();
    void unreadableProfileIsLogged();
    void pauseStopsTheRuns();
    void recordedScripts();

private:
    std::unique_ptr<QTemporaryDir> appDir_;
};

// Each case gets an empty application folder of its own, so a pin file such as 4.txt written by
// one case can't be run by another.
void TestBackgroundAgent::init() {
    appDir_ = std::make_unique<QTemporaryDir>();
    SetAppDirOverride(appDir_->path());
}

// Only the override is taken back. The folder itself lasts until the next init() replaces it or
// the test object is destroyed.
void TestBackgroundAgent::cleanup() {
    SetAppDirOverride({});
}

// A has a profile that gives pin 4 a script; B has none, so its pin 4 runs the file 4.txt.
void TestBackgroundAgent::eachDeviceRunsItsOwnScript() {
    QFile file(appDir_->filePath(QStringLiteral("4.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script file is written in GBK, so the Chinese operation word has to be encoded before
    // writing; the file is closed so that the bytes are on disk when the agent reads them.
    QStringEncoder gbk("GBK");
    file.write(gbk(QStringLiteral("按下键盘 |b|0\r\n")));
    file.close();
    QStringList asked;
    // The lookup notes each question and answers only for A. An empty answer for B is no error: it
    // sends the agent on to the pin's file.
    Rig rig([&asked](const QString& serial, int pin) -> std::optional<ScriptEngine::PinScript> {
        asked << QStringLiteral("%1/%2").arg(serial).arg(pin);
        if (serial != QLatin1String("A"))
            return std::nullopt;
        return ScriptEngine::PinScript{QStringLiteral("profile of A, pin 4"), {QStringLiteral("按下键盘 |a|0")}};
    });
    QTRY_VERIFY(rig.listed());
    // Being listed is not enough: a report is injected only once the device has a reader to take
    // it.
    QTRY_VERIFY(rig.a->hasReader() && rig.b->hasReader());

    rig.a->inject(RunPin4);
    QTRY_VERIFY(rig.log.contains(QStringLiteral("运行结束")));
    // The end message is logged while the run may still be counted, so the count is waited for
    // separately.
    QTRY_COMPARE(rig.agent.engine().runningCount(), 0);
    QCOMPARE(rig.input.texts(), (QStringList{"down 0x41", "up 0x41"}));
    QVERIFY(rig.log.contains(QStringLiteral("profile of A, pin 4")));

    rig.b->inject(RunPin4);
    QTRY_COMPARE(rig.log.count(QStringLiteral("运行结束")), 2);
    QTRY_COMPARE(rig.agent.engine().runningCount(), 0);
    // The input record is never cleared, so it holds A's key 0x41 followed by B's 0x42. That order
    // shows each device got its own script, although both sent the same bytes.
    QCOMPARE(rig.input.texts(), (QStringList{"down 0x41", "up 0x41", "down 0x42", "up 0x42"}));
    // The file's path must be logged first and the operation's message after it. The second search
    // starts at the path, so an earlier message from A's run can't satisfy it, and a missing one
    // gives -1 and fails.
    const qsizetype path = rig.log.indexOf(appDir_->filePath(QStringLiteral("4.txt")));
    QVERIFY2(path >= 0 && rig.log.indexOf(QStringLiteral("执行电脑脚本操作4"), path) > path, qPrintable(rig.log.join('\n')));
    // One question for each request, with the serial of the device that sent it.
    QCOMPARE(asked, (QStringList{"A/4", "B/4"}));
}

void TestBackgroundAgent::unreadableProfileIsLogged() {
    Rig rig([](const QString&, int) -> std::optional<ScriptEngine::PinScript> {
        // An exception from the lookup stands for a profile that exists but can't be read, unlike
        // the empty answer, which means there is none.
        throw std::runtime_error("A.json: not a record");
    });
    QTRY_VERIFY(rig.listed());
    QTRY_VERIFY(rig.a->hasReader());
    rig.a->inject(RunPin4);
    // The exception's text is carried into the log line. The checks after it show that the request
    // ends there: no run is left, no key is pressed and no script thread was started.
    QTRY_VERIFY(rig.log.contains(QStringLiteral("无法读取脚本：A.json: not a record")));
    QTRY_COMPARE(rig.agent.engine().runningCount(), 0);
    QVERIFY(rig.input.texts().isEmpty());
    QVERIFY(!rig.log.contains(QStringLiteral("脚本线程启动...")));
}

void TestBackgroundAgent::pauseStopsTheRuns() {
    // An empty lookup is enough here, as no device asks for a script in this case.
    Rig rig({});
    FakeGlobalHotkey hotkey;
    rig.agent.useEmergencyStopKey(hotkey);
    QVERIFY(hotkey.registered(HotKey::Pause));
    QVERIFY(!hotkey.registered(HotKey::F9));
    // hold() gives a number for a run whose lines are not known yet, and startHeld() later starts
    // it. Pause comes between the two, so the held run has to be refused even though nothing was
    // running when the key was pressed.
    const int held = rig.agent.engine().hold();
    hotkey.press(HotKey::Pause);
    QVERIFY(!rig.agent.engine().startHeld(held, {QStringLiteral("按下键盘 |a|0")}));
    QVERIFY(rig.input.texts().isEmpty());
}

// The record of programmed pins gives a script pin its lines; other pins, other devices and devices
// without a record give none; a record that cannot be read is an error unless it gives the pin.
void TestBackgroundAgent::recordedScripts() {
    QTemporaryDir folder;
    const PinRecordStore store(folder.path());
    Profile record;
    // The slash is deliberate: the folder holds no subfolders, so opening the record for writing
    // works only if fileOf() turns such a serial into a single file name.
    record.device.serial = QStringLiteral("A/1");
    ProfilePin script{4, 1, {}};
    script.action.kind = PinAction::Kind::Script;
    script.action.script = {QStringLiteral("按下键盘 |a|0"), QStringLiteral("无操作 ||5")};
    ProfilePin key{2, 0, {}};
    key.action.kind = PinAction::Kind::Key;
    key.action.usage = 0x04;
    record.pins = {key, script};
    QFile file(store.fileOf(record.device.serial));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(WriteProfile(record));
    file.close();
    QFile broken(store.fileOf(QStringLiteral("C")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // JSON cut off in the middle, so the file for C exists but can't be parsed.
    broken.write("{\"format\": ");
    broken.close();

    const BackgroundAgent::ProfileScripts lookup = BackgroundAgent::RecordedScripts(folder.path());
    const std::optional<ScriptEngine::PinScript> found = lookup(QStringLiteral("A/1"), 4);
    QVERIFY(found);
    QCOMPARE(found->lines, script.action.script);
    // The origin names both the record's file and the pin, so a log entry shows where the lines
    // came from.
    QCOMPARE(found->origin, store.fileOf(QStringLiteral("A/1")) + QStringLiteral(" (pin 4)"));
    // Three different reasons for an empty answer: pin 2 is recorded but sends a key, pin 5 is not
    // in the record, and device B has no record file. None of them is an error, while the broken
    // record of C throws.
    QVERIFY(!lookup(QStringLiteral("A/1"), 2));
    QVERIFY(!lookup(QStringLiteral("A/1"), 5));
    QVERIFY(!lookup(QStringLiteral("B"), 4));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, lookup(QStringLiteral("C"), 4));
}

// Runs under a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestBackgroundAgent)
#include "TestBackgroundAgent.moc"
