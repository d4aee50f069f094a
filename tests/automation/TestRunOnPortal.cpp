// The portal injector against the real xdg-desktop-portal on a private session bus, with a mock back
// end: the session's set-up (keyboard and pointer, a screen cast of every monitor, the user's approval),
// the keysym calls of a script run from the window in order with their 20 ms holds, clicks on the
// stream of the monitor they fall on, every key let go when the emergency stop ends a run, and a
// refused session falling back without asking again; the desktop's global shortcuts (GlobalShortcuts
// portal) as the hot keys, Pause's stopping the runs.
#include "AutomationRig.h"

#include "platform/linux/portal/PortalGlobalHotkey.h"
#include "platform/linux/portal/PortalInputInjector.h"
#include "platform/linux/portal/RemoteDesktopSession.h"
#include "platform/linux/system/SteadyThreadClock.h"
#include "support/PortalBus.h"

#include "app/PinkeysApplication.h"

#include <QDBusMessage>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

namespace pinkeys {
namespace {

// Two monitors side by side, the primary one on the left.
const QString TwoMonitors = QStringLiteral("41:0,0,1280,1024;42:1280,0,1920,1080");
const PointerArea Desktop{QRect(0, 0, 3200, 1080), QPoint(0, 0)};

// The calls from the first Notify on, as texts, and their times.
std::vector<PortalCall> Notifies(const std::vector<PortalCall>& calls) {
    std::vector<PortalCall> notifies;
    for (const PortalCall& call : calls) {
        if (call.method.startsWith(QStringLiteral("Notify")))
            notifies.push_back(call);
    }
    return notifies;
}

QStringList Texts(const std::vector<PortalCall>& calls) {
    QStringList texts;
    for (const PortalCall& call : calls)
        texts << call.text();
    return texts;
}

double Ms(const PortalCall& from, const PortalCall& to) {
    return (to.ns - from.ns) / 1e6;
}

// The calls the back end took, waiting until there are `count` Notify calls (they are sent without an
// answer) or two seconds have passed.
std::vector<PortalCall> AwaitNotifies(const PortalBus& bus, std::size_t count) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (Notifies(bus.calls()).size() < count && elapsed.elapsed() < 2000)
        QTest::qWait(5);
    return bus.calls();
}

InputInjectorFactory PortalFactory(const PortalBus& bus, InputInjectorFactory fallback = {},
                                   std::function<void(PortalSessionEvent, const QString&)> report = {}) {
    const QDBusConnection connection = bus.connection();
    return MakePortalInjectorFactory([connection] { return connection; }, [] { return Desktop; },
                                     std::move(fallback), std::move(report), std::chrono::seconds(10));
}

} // namespace

class TestRunOnPortal : public QObject {
    Q_OBJECT
private slots:
    void scriptRunSendsTheKeysymCalls();
    void emergencyStopLetsGoOfEveryKey();
    void aRefusedSessionFallsBackAndIsNotAskedAgain();
    void anEndedSessionIsStartedAgainAtTheNextRun();
    void theToolsExitEndsTheWaitForTheUsersAnswer();
    void theDesktopsShortcutStopsTheRuns();
    void shortcutsAreBoundOnceAndAnswerWhileRegistered();
    void positionsGoOntoTheirMonitorsStream_data();
    void positionsGoOntoTheirMonitorsStream();
};

void TestRunOnPortal::scriptRunSendsTheKeysymCalls() {
    PortalBus bus({.streams = TwoMonitors});
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    {
        AutomationRig rig(std::make_shared<SteadyThreadClock>(), PortalFactory(bus));
        rig.form.ListBox1->clear();
        rig.form.ListBox1->addItems({QStringLiteral("按下键盘 |@|0"), QStringLiteral("按下键盘 |Z|0"),
                                     QStringLiteral("按下键盘 |[F10]|0"), QStringLiteral("按下键盘 |é|0"),
                                     QStringLiteral("按下键盘 |中|0"),
                                     QStringLiteral("鼠标点击坐标 |150,170|0"),
                                     QStringLiteral("鼠标点击坐标 |1300,10|0")});
        rig.form.btnRun->click();
        QVERIFY(rig.finishRuns());
        QCOMPARE(rig.log.last(), QStringLiteral("运行结束"));
    }
    const std::vector<PortalCall> calls = AwaitNotifies(bus, 16);
    QStringList setUp;
    for (const PortalCall& call : calls) {
        if (!call.method.startsWith(QStringLiteral("Notify")) && call.method != QStringLiteral("Ready"))
            setUp << call.method + (call.method == QStringLiteral("CreateSession")
                                        ? QString()
                                        : QStringLiteral(" ") + call.arguments.join(u' '));
    }
    // Keyboard and pointer, every monitor, then the user's approval: once.
    QCOMPARE(setUp, (QStringList{"CreateSession", "SelectDevices 3", "SelectSources 1 True", "Start "}));
    const std::vector<PortalCall> notifies = Notifies(calls);
    // The compositor types each keysym with its own layout: @, Z, F10, é, and 中 (U+4E2D).
    QCOMPARE(Texts(notifies),
             (QStringList{"NotifyKeyboardKeysym 0x40 1", "NotifyKeyboardKeysym 0x40 0",
                          "NotifyKeyboardKeysym 0x5a 1", "NotifyKeyboardKeysym 0x5a 0",
                          "NotifyKeyboardKeysym 0xffc7 1", "NotifyKeyboardKeysym 0xffc7 0",
                          "NotifyKeyboardKeysym 0xe9 1", "NotifyKeyboardKeysym 0xe9 0",
                          "NotifyKeyboardKeysym 0x1004e2d 1", "NotifyKeyboardKeysym 0x1004e2d 0",
                          "NotifyPointerMotionAbsolute 41 150.0 170.0", "NotifyPointerButton 272 1",
                          "NotifyPointerButton 272 0", "NotifyPointerMotionAbsolute 42 20.0 10.0",
                          "NotifyPointerButton 272 1", "NotifyPointerButton 272 0"}));
    // The holds as the back end saw them: the portal forwards each call on a thread of its own, which on a
    // loaded machine can hold one back by many milliseconds, so that one hold alone proves little (a
    // click was seen held 1.5 ms). The run holds its keys 5 x 20 ms and its clicks 2 x 10 ms: from the
    // first press to the last release the back end sees at least that, less what may shift the two ends.
    // Without the holds the span would be the calls' round trips alone.
    constexpr double BusShiftMs = 8;
    for (std::size_t down : {0u, 2u, 4u, 6u, 8u, 11u, 14u}) {
        const double held = Ms(notifies[down], notifies[down + 1]);
        QVERIFY2(held < 200, qPrintable(QStringLiteral("%1: %2 ms").arg(down).arg(held)));
    }
    const double span = Ms(notifies.front(), notifies.back());
    QVERIFY2(span >= 5 * 20 + 2 * 10 - 2 * BusShiftMs, qPrintable(QStringLiteral("%1 ms").arg(span)));
}

void TestRunOnPortal::emergencyStopLetsGoOfEveryKey() {
    PortalBus bus({});
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    {
        AutomationRig rig(std::make_shared<SteadyThreadClock>(), PortalFactory(bus));
        // The key line is handed over while the run holds @ down: Pause comes right then.
        QObject::connect(&rig.form, &TForm1::lineLogged, &rig.form, [&rig](const QString& line) {
            if (line.contains(QStringLiteral("键盘vk:")) && line.contains(QStringLiteral("00e7")))
                rig.hotkey.press(HotKey::Pause);
        });
        rig.form.ListBox1->clear();
        rig.form.ListBox1->addItems({QStringLiteral("按下键盘 |[F10]|0"), QStringLiteral("按下键盘 |@|0"),
                                     QStringLiteral("按下键盘 |b|0")});
        rig.form.btnRun->click();
        QVERIFY(rig.finishRuns());
        QCOMPARE(rig.log.last(), QStringLiteral("紧急停止：已停止1个脚本运行"));
    }
    QCOMPARE(Texts(Notifies(AwaitNotifies(bus, 4))),
             (QStringList{"NotifyKeyboardKeysym 0xffc7 1", "NotifyKeyboardKeysym 0xffc7 0",
                          "NotifyKeyboardKeysym 0x40 1", "NotifyKeyboardKeysym 0x40 0"}));
}

void TestRunOnPortal::aRefusedSessionFallsBackAndIsNotAskedAgain() {
    PortalBus bus({.refuseRemoteDesktop = true});
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    FakeThreadClock clock;
    InjectedInput fallbackInput;
    std::vector<PortalSessionEvent> events;
    InputInjectorFactory factory =
        PortalFactory(bus, fallbackInput.factory(clock),
                      [&events](PortalSessionEvent event, const QString&) { events.push_back(event); });
    std::unique_ptr<InputInjector> first = factory();
    QVERIFY(first);
    first->characterDown(U'a');
    first->characterUp(U'a');
    QCOMPARE(fallbackInput.texts(), (QStringList{"down 0x41", "up 0x41"}));
    QVERIFY(factory());
    QCOMPARE(events, std::vector<PortalSessionEvent>{PortalSessionEvent::Refused});
    int starts = 0;
    for (const PortalCall& call : bus.calls())
        starts += call.method == QStringLiteral("Start") ? 1 : 0;
    QCOMPARE(starts, 1);
}

void TestRunOnPortal::anEndedSessionIsStartedAgainAtTheNextRun() {
    PortalBus bus({});
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    std::vector<PortalSessionEvent> events;
    InputInjectorFactory factory = PortalFactory(
        bus, {}, [&events](PortalSessionEvent event, const QString&) { events.push_back(event); });
    QVERIFY(factory());
    QVERIFY(factory());
    QCOMPARE(events, std::vector<PortalSessionEvent>{PortalSessionEvent::Started});
    // The session goes (as when the user ends the sharing on the desktop).
    QString session;
    for (const PortalCall& call : bus.calls()) {
        if (call.method == QStringLiteral("CreateSession"))
            session = call.arguments.value(0);
    }
    QVERIFY(!session.isEmpty());
    QDBusConnection connection = bus.connection();
    QVERIFY(connection
                .call(QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.portal.Desktop"), session,
                    QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")))
                .type() == QDBusMessage::ReplyMessage);
    std::unique_ptr<InputInjector> injector = factory();
    QVERIFY(injector);
    QCOMPARE(events, (std::vector<PortalSessionEvent>{PortalSessionEvent::Started, PortalSessionEvent::Ended,
                                                      PortalSessionEvent::Started}));
    int starts = 0;
    for (const PortalCall& call : bus.calls())
        starts += call.method == QStringLiteral("Start") ? 1 : 0;
    QCOMPARE(starts, 2);
    // The new session types.
    injector->characterDown(U'x');
    injector->characterUp(U'x');
    QCOMPARE(Texts(Notifies(AwaitNotifies(bus, 2))),
             (QStringList{"NotifyKeyboardKeysym 0x78 1", "NotifyKeyboardKeysym 0x78 0"}));
}

void TestRunOnPortal::theToolsExitEndsTheWaitForTheUsersAnswer() {
    PortalBus bus({.neverAnswerRemoteDesktop = true});
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    FakeThreadClock clock;
    InjectedInput fallbackInput;
    InputInjectorFactory factory = PortalFactory(bus, fallbackInput.factory(clock));
    // A run waits for the desktop's question to be answered (at most the factory's 10 s) ...
    std::atomic_bool made{false};
    std::thread run([&] { made = factory() != nullptr; });
    QElapsedTimer elapsed;
    elapsed.start();
    QTRY_VERIFY([&] {
        for (const PortalCall& call : bus.calls()) {
            if (call.method == QStringLiteral("Start"))
                return true;
        }
        return false;
    }());
    // ... until the tool quits: the run goes on with the fallback at once.
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    run.join();
    QVERIFY(made);
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
}

void TestRunOnPortal::theDesktopsShortcutStopsTheRuns() {
    PortalBus bus({});
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    PortalGlobalHotkey hotkey(bus.connection(), std::chrono::seconds(10));
    AutomationRig rig(std::make_shared<SteadyThreadClock>(), PortalFactory(bus), &hotkey);
    QVERIFY2(hotkey.lastError().isEmpty(), qPrintable(hotkey.lastError()));
    // The desktop raises the shortcut while the run waits after its key.
    QObject::connect(&rig.form, &TForm1::lineLogged, &rig.form, [&bus](const QString& line) {
        if (line.contains(QStringLiteral("键盘vk:")))
            bus.activate(QStringLiteral("emergency-stop"));
    });
    rig.form.ListBox1->clear();
    rig.form.ListBox1->addItems({QStringLiteral("按下键盘 |[F10]|20000"), QStringLiteral("按下键盘 |b|0")});
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    QCOMPARE(rig.log.last(), QStringLiteral("紧急停止：已停止1个脚本运行"));
    QCOMPARE(Texts(Notifies(AwaitNotifies(bus, 2))),
             (QStringList{"NotifyKeyboardKeysym 0xffc7 1", "NotifyKeyboardKeysym 0xffc7 0"}));
}

void TestRunOnPortal::shortcutsAreBoundOnceAndAnswerWhileRegistered() {
    PortalBus bus({});
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    PortalGlobalHotkey hotkey(bus.connection(), std::chrono::seconds(10));
    QSignalSpy identify(&hotkey, &GlobalHotkey::activated);
    QSignalSpy stop(&hotkey, &GlobalHotkey::pauseActivated);
    QVERIFY(hotkey.registerF9());
    QVERIFY(hotkey.registerKey(HotKey::Pause));
    QStringList binds;
    for (const PortalCall& call : bus.calls()) {
        if (call.method == QStringLiteral("BindShortcut"))
            binds << call.arguments.join(u' ');
    }
    QCOMPARE(binds, (QStringList{"identify F9", "emergency-stop Pause"}));

    QCOMPARE(bus.activate(QStringLiteral("identify")), 1u);
    QTRY_COMPARE(identify.size(), 1);
    QCOMPARE(stop.size(), 0);
    bus.activate(QStringLiteral("emergency-stop"));
    QTRY_COMPARE(stop.size(), 1);
    // An unregistered key raises nothing; registered again, it answers again.
    hotkey.unregisterF9();
    bus.activate(QStringLiteral("identify"));
    bus.activate(QStringLiteral("emergency-stop"));
    QTRY_COMPARE(stop.size(), 2);
    QCOMPARE(identify.size(), 1);
    QVERIFY(hotkey.registerF9());
    bus.activate(QStringLiteral("identify"));
    QTRY_COMPARE(identify.size(), 2);
    const std::vector<PortalCall> calls = bus.calls();
    QCOMPARE(std::count_if(
                 calls.begin(), calls.end(),
                 [](const PortalCall& call) { return call.method == QStringLiteral("ShortcutsSession"); }),
             1);
}

void TestRunOnPortal::positionsGoOntoTheirMonitorsStream_data() {
    QTest::addColumn<QString>("streams");
    QTest::addColumn<QPoint>("primaryOrigin");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("node");
    QTest::addColumn<QPointF>("position");
    QTest::newRow("one monitor") << "7:0,0,1920,1080" << QPoint() << QPoint(5, 6) << 7 << QPointF(5, 6);
    QTest::newRow("one monitor without a size")
        << "7:0,0,0,0" << QPoint() << QPoint(5, 6) << 7 << QPointF(5, 6);
    QTest::newRow("second monitor") << "1:0,0,1280,1024;2:1280,0,1920,1080" << QPoint() << QPoint(1280, 0)
                                    << 2 << QPointF(0, 0);
    QTest::newRow("primary right of another")
        << "1:0,0,1280,1024;2:1280,0,1920,1080" << QPoint(1280, 0) << QPoint(10, 20) << 2 << QPointF(10, 20);
    QTest::newRow("left of the primary")
        << "1:-1280,0,1280,1024;2:0,0,1920,1080" << QPoint() << QPoint(-1, 3) << 1 << QPointF(1279, 3);
    QTest::newRow("on no monitor") << "1:0,0,1280,1024" << QPoint() << QPoint(1280, 5) << -1 << QPointF();
}

void TestRunOnPortal::positionsGoOntoTheirMonitorsStream() {
    QFETCH(QString, streams);
    QFETCH(QPoint, primaryOrigin);
    QFETCH(QPoint, pixel);
    QFETCH(int, node);
    QFETCH(QPointF, position);
    std::vector<PortalStream> list;
    for (const QString& item : streams.split(u';')) {
        const QStringList parts = item.split(u':');
        const QStringList numbers = parts[1].split(u',');
        list.push_back({parts[0].toUInt(), QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(),
                                                 numbers[3].toInt())});
    }
    const std::optional<PortalPointerTarget> target = PointerTargetOf(pixel, primaryOrigin, list);
    if (node < 0) {
        QVERIFY(!target);
        return;
    }
    QVERIFY(target);
    QCOMPARE(target->node, uint(node));
    QCOMPARE(target->position, position);
}

} // namespace pinkeys

int main(int argc, char** argv) {
    pinkeys::PinkeysApplication app(argc, argv);
    pinkeys::TestRunOnPortal test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestRunOnPortal.moc"
