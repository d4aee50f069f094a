// The core without any window: the device session, pin programming and the script engine over real
// pinkeys-devsim processes, in a program that links no widget or GUI library and makes no
// QGuiApplication (QT_QPA_PLATFORM unset, no display).
#include "automation/ScriptEngine.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "keyconfig/KeyConfigSettings.h"
#include "keyconfig/PinProgrammer.h"
#include "keyconfig/PinSlots.h"
#include "platform/AppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeInputInjector.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/fake/FakeThreadClock.h"
#include "platform/linux/devsim/DevsimHidController.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace pinkeys;

namespace {

// One pinkeys-devsim process: a simulated device of its own, fed commands on its standard input.
class Simulator {
public:
    explicit Simulator(const QStringList& arguments) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(DEVSIM_BIN), arguments);
    }
    ~Simulator() {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            if (!process_.waitForFinished(5000))
                process_.kill();
        }
    }
    bool started() { return process_.waitForStarted(); }
    void command(const QByteArray& line) { process_.write(line + '\n'); }
    // What the simulator printed of the reports it received so far.
    QByteArray received() {
        output_ += process_.readAllStandardOutput();
        return output_;
    }

private:
    QProcess process_;
    QByteArray output_;
};

// The hex line the simulator prints for a received report: "recv" and its 64 bytes.
QByteArray RecvLine(QByteArray bytes) {
    bytes += QByteArray(64 - bytes.size(), '\0');
    return "recv " + bytes.toHex(' ').toUpper();
}
QByteArray RecvLine(const char* headHex) {
    return RecvLine(QByteArray::fromHex(headHex));
}
QByteArray RecvLine(const KeyConfigOutcome& outcome) {
    const KeyConfigReport::Image image = outcome.report.image();
    return RecvLine(QByteArray(reinterpret_cast<const char*>(image.data()), KeyConfigReport::Size));
}

// Which devices sent what, as the session's typed signals told it.
struct Heard {
    QList<QPair<SessionDevice::Id, int>> pins;
    QList<QPair<SessionDevice::Id, int>> scripts;
    QList<QPair<SessionDevice::Id, std::uint32_t>> identities;
    QList<QPair<SessionDevice::Id, int>> answers;

    explicit Heard(DeviceSession& session) {
        QObject::connect(&session, &DeviceSession::pinEvent,
                         [this](SessionDevice::Id device, int pin, bool pressed) {
                             if (pressed)
                                 pins.append({device, pin});
                         });
        QObject::connect(&session, &DeviceSession::scriptRequested,
                         [this](SessionDevice::Id device, int pin) {
                             scripts.append({device, pin});
                         });
        QObject::connect(&session, &DeviceSession::identityReceived,
                         [this](SessionDevice::Id device, const DeviceIdentity& identity) {
                             identities.append({device, identity.deviceId});
                         });
        QObject::connect(&session, &DeviceSession::commandAnswered,
                         [this](SessionDevice::Id device, int code) {
                             answers.append({device, code});
                         });
    }
};

// The core as a face without a window puts it together: the session over the simulator client, pin
// programming, and the engine with a recording injector.
struct Core {
    Core()
        : eventLog(clock), session(controller, eventLog), programmer(session, eventLog, pinSlots),
          launcher(std::make_shared<FakeProgramLauncher>(*threadClock)),
          engine(eventLog, clock, {input.factory(*threadClock), launcher, threadClock}) {
        engine.runRequestsOf(session);
        QObject::connect(&eventLog, &EventLog::recorded,
                         [this](const LogRecord& record) { log << record.text; });
    }
    ~Core() { engine.stopAll(); }

    const SessionDevice* bySerial(const QString& serial) const {
        for (const SessionDevice& device : session.devices()) {
            if (device.serial == serial)
                return &device;
        }
        return nullptr;
    }

    FakeClock clock;
    EventLog eventLog;
    DevsimHidController controller;
    DeviceSession session;
    PinSlots pinSlots;
    PinProgrammer programmer;
    InjectedInput input;
    std::shared_ptr<FakeThreadClock> threadClock = std::make_shared<FakeThreadClock>();
    std::shared_ptr<FakeProgramLauncher> launcher;
    ScriptEngine engine;
    QStringList log;
};

KeyConfigSettings KeyOnPin(int pinIndex, const QString& key) {
    KeyConfigSettings settings;
    settings.pinIndex = pinIndex;
    settings.triggerIndex = 1;
    settings.pageIndex = KeyConfigPage::Keyboard;
    settings.input = key;
    return settings;
}

KeyConfigSettings ScriptOnPin(int pinIndex, const QStringList& lines) {
    KeyConfigSettings settings;
    settings.pinIndex = pinIndex;
    settings.triggerIndex = 1;
    settings.pageIndex = KeyConfigPage::PcOperation;
    settings.script = lines;
    return settings;
}

// No widget or GUI library is part of the process.
QStringList WindowLibrariesLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps unreadable")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        for (const char* library : {"libQt6Widgets", "libQt6Gui"}) {
            if (line.contains(library) && !found.contains(QString::fromLatin1(library)))
                found << QString::fromLatin1(library);
        }
    }
    return found;
}

} // namespace

class TestHeadlessCore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noWindowLibrary();
    void oneDeviceEndToEnd();
    void twoDevicesAtOnce();

private:
    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<QTemporaryDir> appDir_;
};

void TestHeadlessCore::init() {
    runtime_ = std::make_unique<QTemporaryDir>();
    appDir_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
    SetAppDirOverride(appDir_->path());
}

void TestHeadlessCore::cleanup() {
    SetAppDirOverride({});
}

void TestHeadlessCore::noWindowLibrary() {
    QVERIFY(qobject_cast<QCoreApplication*>(QCoreApplication::instance()));
    QVERIFY(QCoreApplication::instance()->metaObject()->className() == QByteArray("QCoreApplication"));
    QCOMPARE(WindowLibrariesLoaded(), QStringList{});
}

// List, identity, a pin programmed and answered, and a PC-operation pin whose press runs its script
// through the injector.
void TestHeadlessCore::oneDeviceEndToEnd() {
    Simulator devsim({"--serial", "PK-1", "--device-id", "513", "--firmware", "300"});
    QVERIFY(devsim.started());
    Core core;
    Heard heard(core.session);
    QTRY_COMPARE_WITH_TIMEOUT(core.session.devices().size(), std::size_t{1}, 10000);
    const SessionDevice device = core.session.devices().front();
    QCOMPARE(device.serial, QStringLiteral("PK-1"));
    QVERIFY(device.access);
    QVERIFY(device.path.endsWith(QStringLiteral(".sock")) ||
            device.path.contains(QStringLiteral("pinkeys-devsim")));

    // The rebuild asked for the identity; the answer is decoded and typed.
    QTRY_COMPARE(heard.identities, (QList<QPair<SessionDevice::Id, std::uint32_t>>{{device.id, 513u}}));
    QTRY_VERIFY(devsim.received().contains(RecvLine("22000022")));
    QCOMPARE(core.session.find(device.id)->board, BoardVariant::Standard);

    // A key on pin 2, answered by the device.
    const KeyConfigOutcome key = PinProgrammer::encode(KeyOnPin(1, QStringLiteral("a")));
    QCOMPARE(key.report.image()[1], 2);
    core.programmer.program(key, device.id);
    QTRY_VERIFY(devsim.received().contains(RecvLine(key)));
    QTRY_COMPARE(heard.answers, (QList<QPair<SessionDevice::Id, int>>{{device.id, 0x10}}));
    QVERIFY(core.log.contains(QStringLiteral("设置成功")));
    QCOMPARE(core.pinSlots[1].length, 64);

    // A script on pin 4: its file, and a press of the pin runs it.
    const QStringList script{QStringLiteral("按下键盘 |x|0"), QStringLiteral("鼠标点击坐标 |10,20|0")};
    core.programmer.program(PinProgrammer::encode(ScriptOnPin(3, script)), device.id);
    QVERIFY(QFile::exists(appDir_->filePath(QStringLiteral("4.txt"))));
    devsim.command("press 4");
    QTRY_COMPARE(heard.scripts, (QList<QPair<SessionDevice::Id, int>>{{device.id, 4}}));
    QTRY_VERIFY(core.log.contains(QStringLiteral("运行结束")));
    QTRY_COMPARE(core.engine.runningCount(), 0);
    QCOMPARE(core.input.texts(),
             (QStringList{"down 0x58", "up 0x58", "move 10,20", "button down", "button up"}));
}

// Two simulated devices: both listed with their serials, each event tagged with its device, a script
// request from the one that is not current runs, and the other goes on when one is unplugged.
void TestHeadlessCore::twoDevicesAtOnce() {
    Simulator a({"--serial", "A"});
    Simulator b({"--serial", "B"});
    QVERIFY(a.started());
    QVERIFY(b.started());
    Core core;
    Heard heard(core.session);
    QTRY_COMPARE_WITH_TIMEOUT(core.session.devices().size(), std::size_t{2}, 10000);
    QVERIFY(core.bySerial("A") && core.bySerial("B"));
    const SessionDevice::Id idA = core.bySerial("A")->id;
    const SessionDevice::Id idB = core.bySerial("B")->id;
    QVERIFY(idA != idB);

    a.command("press 1");
    b.command("press 2");
    QTRY_COMPARE(heard.pins.size(), 2);
    QVERIFY(heard.pins.contains({idA, 1}));
    QVERIFY(heard.pins.contains({idB, 2}));

    // B, whichever device is current, has a script on pin 5; A stays readable meanwhile.
    core.session.select(core.session.devices()[0].id == idA ? 0 : 1);
    QCOMPARE(core.session.current()->id, idA);
    const KeyConfigOutcome script = PinProgrammer::encode(ScriptOnPin(4, {QStringLiteral("按下键盘 |b|0")}));
    core.programmer.program(script, idB);
    QTRY_VERIFY(b.received().contains(RecvLine(script)));
    QVERIFY(!a.received().contains(RecvLine(script)));
    b.command("press 5");
    QTRY_COMPARE(heard.scripts, (QList<QPair<SessionDevice::Id, int>>{{idB, 5}}));
    QTRY_VERIFY(core.log.contains(QStringLiteral("运行结束")));
    QCOMPARE(core.input.texts(), (QStringList{"down 0x42", "up 0x42"}));
    a.command("press 3");
    QTRY_VERIFY(heard.pins.contains({idA, 3}));

    // A goes; B keeps its id and its reader.
    heard.pins.clear();
    a.command("unplug");
    QTRY_COMPARE(core.session.devices().size(), std::size_t{1});
    QCOMPARE(core.session.devices().front().id, idB);
    b.command("press 6");
    QTRY_COMPARE(heard.pins, (QList<QPair<SessionDevice::Id, int>>{{idB, 6}}));
}

int main(int argc, char** argv) {
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    QCoreApplication app(argc, argv);
    TestHeadlessCore test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestHeadlessCore.moc"
