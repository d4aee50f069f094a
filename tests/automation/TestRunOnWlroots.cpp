// Script runs through the virtual keyboard and pointer of a real wlroots compositor: a headless sway of
// the test's own, a native Wayland window of the test that records what reaches it, runs started from
// the main window with a German layout uploaded as the keyboard's keymap ("@" is AltGr+Q, "y" and "z"
// trade places against the US layout), a click at a position, every key let go when the emergency stop
// ends a run, and the backend chosen from what the compositor advertises.
#include "AutomationRig.h"
#include "GermanKeymap.h"

#include "platform/linux/system/SteadyThreadClock.h"
#include "platform/linux/wayland/InputBackend.h"
#include "platform/linux/wayland/SessionInjectors.h"
#include "platform/linux/wayland/WaylandConnection.h"
#include "platform/linux/wayland/WlrootsInjectorFactory.h"
#include "platform/linux/wayland/WlrootsVirtualDevices.h"
#include "platform/linux/wayland/XkbCharacterMap.h"
#include "support/SwayHeadless.h"

#include "app/PinkeysApplication.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

namespace pinkeys {
namespace {

// A plain native window that keeps the text of the keys (a dead key as "<dead>": the window composes
// nothing itself) and the positions of the left clicks it gets.
class RecordingWindow : public QRasterWindow {
public:
    QString text;
    QList<QPoint> clicks;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() >= Qt::Key_Dead_Grave && event->key() <= Qt::Key_Dead_Longsolidusoverlay)
            text += QStringLiteral("<dead>");
        else
            text += event->text();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            clicks << event->position().toPoint();
    }
};

} // namespace

class TestRunOnWlroots : public QObject {
    Q_OBJECT
public:
    explicit TestRunOnWlroots(const SwayHeadless& sway) : sway_(sway) {}

private slots:
    void initTestCase();
    void backendIsChosenFromTheCompositorsGlobals();
    void scriptTypesAndClicksIntoANativeWindow();
    void emergencyStopLetsGoOfEveryKey();
    void devicesNeedBothProtocols();
    void devicesAreMadeAnewAfterTheCompositorEnds();
    void compositorKeymapIsTheSeatKeyboards();
    void positionsSpanTheLayout_data();
    void positionsSpanTheLayout();

private:
    // Runs the lines from the main window and waits for the run to end.
    static void Run(AutomationRig& rig, const QStringList& lines);

    const SwayHeadless& sway_;
    RecordingWindow window_;
    PointerArea area_;
    InputInjectorFactory factory_;
};

void TestRunOnWlroots::initTestCase() {
    if (!SwayHeadless::Installed())
        return;
    QVERIFY2(sway_.running(), qPrintable(sway_.error()));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    window_.resize(640, 480);
    window_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window_));
    // The compositor gives the new window the keyboard.
    QTRY_VERIFY(window_.isActive());
    const QScreen* screen = window_.screen();
    area_ = {screen->virtualGeometry(), screen->geometry().topLeft()};
    QCOMPARE(area_.desktop, QRect(0, 0, 1280, 720));
    // The one tiled window covers the output.
    QTRY_COMPARE(window_.size(), QSize(1280, 720));
    factory_ = MakeWlrootsInjectorFactory(
        German(), [this] { return area_; }, {}, std::chrono::seconds(2));
}

void TestRunOnWlroots::Run(AutomationRig& rig, const QStringList& lines) {
    rig.form.ListBox1->clear();
    rig.form.ListBox1->addItems(lines);
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
}

void TestRunOnWlroots::backendIsChosenFromTheCompositorsGlobals() {
    if (!SwayHeadless::Installed())
        QSKIP("sway is not installed");
    const SessionEnvironment session = GatherSessionEnvironment();
    QVERIFY2(OffersWlrootsInput(session), qPrintable(session.waylandGlobals.join(u' ')));
    QCOMPARE(ChooseInputBackend(session, std::nullopt).backend, InputBackend::Wlroots);
    QCOMPARE(ChooseInputBackend(session, InputBackend::Wlroots).backend, InputBackend::Wlroots);
}

void TestRunOnWlroots::scriptTypesAndClicksIntoANativeWindow() {
    if (!SwayHeadless::Installed())
        QSKIP("sway is not installed");
    window_.text.clear();
    window_.clicks.clear();
    AutomationRig rig(std::make_shared<SteadyThreadClock>(), factory_);
    Run(rig,
        {QStringLiteral("按下键盘 |@|0"), QStringLiteral("按下键盘 |y|0"), QStringLiteral("按下键盘 |z|0"),
         QStringLiteral("按下键盘 |Z|0"), QStringLiteral("按下键盘 |ä|0"), QStringLiteral("按下键盘 |é|0"),
         QStringLiteral("按下键盘 |[ENTER]|0"), QStringLiteral("鼠标点击坐标 |200,150|0"),
         QStringLiteral("鼠标点击坐标 |1000,600|0")});
    QCOMPARE(rig.log.last(), QStringLiteral("运行结束"));
    // é is the dead acute key and then E.
    QTRY_COMPARE(window_.text, QStringLiteral("@yzZä<dead>e\r"));
    QTRY_COMPARE(window_.clicks, (QList<QPoint>{QPoint(200, 150), QPoint(1000, 600)}));
}

void TestRunOnWlroots::emergencyStopLetsGoOfEveryKey() {
    if (!SwayHeadless::Installed())
        QSKIP("sway is not installed");
    window_.text.clear();
    {
        AutomationRig rig(std::make_shared<SteadyThreadClock>(), factory_);
        // Pause comes while the run holds AltGr and Q down.
        QObject::connect(&rig.form, &TForm1::lineLogged, &rig.form, [&rig](const QString& line) {
            if (line.endsWith(QStringLiteral("键盘vk:0651H ")))
                rig.hotkey.press(HotKey::Pause);
        });
        Run(rig, {QStringLiteral("按下键盘 |@|0"), QStringLiteral("按下键盘 |b|0")});
        QCOMPARE(rig.log.last(), QStringLiteral("紧急停止：已停止1个脚本运行"));
    }
    QTRY_COMPARE(window_.text, QStringLiteral("@"));
    // AltGr was let go: the next run's q is a q, not another @.
    AutomationRig rig(std::make_shared<SteadyThreadClock>(), factory_);
    Run(rig, {QStringLiteral("按下键盘 |q|0")});
    QTRY_COMPARE(window_.text, QStringLiteral("@q"));
}

void TestRunOnWlroots::devicesNeedBothProtocols() {
    if (!SwayHeadless::Installed())
        QSKIP("sway is not installed");
    // No compositor at the socket: the error says where it looked.
    const QByteArray socket = qgetenv("WAYLAND_DISPLAY");
    qputenv("WAYLAND_DISPLAY", "/nonexistent/wayland-9");
    QString error;
    QVERIFY(!WlrootsVirtualDevices::connect(German()->keymapText(), &error, std::chrono::seconds(1)));
    qputenv("WAYLAND_DISPLAY", socket);
    QVERIFY2(error.startsWith(QStringLiteral("cannot connect to /nonexistent/wayland-9")), qPrintable(error));
    // A keymap xkbcommon cannot read is refused before the compositor is asked.
    QVERIFY(!WlrootsVirtualDevices::connect("xkb_keymap {", &error, std::chrono::seconds(1)));
    QCOMPARE(error, QStringLiteral("xkbcommon cannot read the keymap"));
    // Without devices, each run gets the fallback's injector.
    FakeThreadClock clock;
    InjectedInput fallbackInput;
    qputenv("WAYLAND_DISPLAY", "/nonexistent/wayland-9");
    InputInjectorFactory factory = MakeWlrootsInjectorFactory(
        German(), [] { return PointerArea{}; }, fallbackInput.factory(clock), std::chrono::seconds(1));
    std::unique_ptr<InputInjector> injector = factory();
    qputenv("WAYLAND_DISPLAY", socket);
    QVERIFY(injector);
    injector->characterDown(U'a');
    QCOMPARE(fallbackInput.texts(), QStringList{"down 0x41"});
}

// A compositor that goes loses the connection without harm to the tool (no SIGPIPE, no wait); the next
// run makes the devices anew on the compositor that is there then.
void TestRunOnWlroots::devicesAreMadeAnewAfterTheCompositorEnds() {
    if (!SwayHeadless::Installed())
        QSKIP("sway is not installed");
    const QByteArray socket = qgetenv("WAYLAND_DISPLAY");
    FakeThreadClock clock;
    InjectedInput fallbackInput;
    auto first = std::make_unique<SwayHeadless>();
    QVERIFY2(first->running(), qPrintable(first->error()));
    qputenv("WAYLAND_DISPLAY", first->socket());
    InputInjectorFactory factory = MakeWlrootsInjectorFactory(
        German(), [this] { return area_; }, fallbackInput.factory(clock), std::chrono::seconds(2));
    std::unique_ptr<InputInjector> one = factory();
    qputenv("WAYLAND_DISPLAY", socket);
    one->characterDown(U'a');
    one->characterUp(U'a');
    QCOMPARE(first->inputNames(), (QStringList{"virtual keyboard", "virtual pointer"}));
    first.reset();
    // The run still going types into nothing, and lets go of nothing it could not send.
    one->characterDown(U'b');
    one->movePointer(10, 10);
    one->leftButtonDown();
    one.reset();

    SwayHeadless second;
    QVERIFY2(second.running(), qPrintable(second.error()));
    QCOMPARE(second.inputNames(), QStringList());
    qputenv("WAYLAND_DISPLAY", second.socket());
    std::unique_ptr<InputInjector> two = factory();
    qputenv("WAYLAND_DISPLAY", socket);
    two->characterDown(U'a');
    two->characterUp(U'a');
    QCOMPARE(second.inputNames(), (QStringList{"virtual keyboard", "virtual pointer"}));
    QCOMPARE(fallbackInput.texts(), QStringList());
}

// The keymap the compositor hands its clients is the one of its seat's keyboard: none on a seat without
// one; a German keyboard's (here a virtual one) types "@" with AltGr and swaps y and z.
void TestRunOnWlroots::compositorKeymapIsTheSeatKeyboards() {
    if (!SwayHeadless::Installed())
        QSKIP("sway is not installed");
    const QByteArray socket = qgetenv("WAYLAND_DISPLAY");
    SwayHeadless sway;
    QVERIFY2(sway.running(), qPrintable(sway.error()));
    qputenv("WAYLAND_DISPLAY", sway.socket());
    QString error;
    QVERIFY(CompositorKeymap(std::chrono::seconds(2), &error).isEmpty());
    QCOMPARE(error, QStringLiteral("the compositor's seat has no keyboard"));
    QVERIFY(!CompositorCharacterMap());

    const std::shared_ptr<WlrootsVirtualDevices> keyboard =
        WlrootsVirtualDevices::connect(German()->keymapText(), &error, std::chrono::seconds(2));
    QVERIFY2(keyboard, qPrintable(error));
    QTRY_VERIFY(!CompositorKeymap(std::chrono::seconds(2), &error).isEmpty());
    const std::optional<XkbCharacterMap> compositors = CompositorCharacterMap();
    qputenv("WAYLAND_DISPLAY", socket);
    QVERIFY(compositors);
    for (const char32_t character : {U'@', U'y', U'z', U'ä'})
        QCOMPARE(compositors->strokesFor(character), German()->strokesFor(character));
}

void TestRunOnWlroots::positionsSpanTheLayout_data() {
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("primaryOrigin");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("one screen") << QRect(0, 0, 1280, 720) << QPoint(0, 0) << QPoint(200, 150)
                                << QPoint(200, 150);
    QTest::newRow("primary right of another")
        << QRect(0, 0, 4480, 1440) << QPoint(1920, 0) << QPoint(10, 20) << QPoint(1930, 20);
    QTest::newRow("layout starts left of the primary")
        << QRect(-1920, 0, 3840, 1080) << QPoint(0, 0) << QPoint(5, 5) << QPoint(1925, 5);
    QTest::newRow("outside goes to the edge")
        << QRect(0, 0, 1920, 1080) << QPoint(0, 0) << QPoint(5000, -3) << QPoint(1919, 0);
}

void TestRunOnWlroots::positionsSpanTheLayout() {
    QFETCH(QRect, desktop);
    QFETCH(QPoint, primaryOrigin);
    QFETCH(QPoint, pixel);
    QFETCH(QPoint, position);
    QCOMPARE(LayoutMotionOf(pixel, PointerArea{desktop, primaryOrigin}),
             std::optional(LayoutMotion{position, desktop.size()}));
    QCOMPARE(LayoutMotionOf(pixel, PointerArea{}), std::optional<LayoutMotion>());
}

} // namespace pinkeys

int main(int argc, char** argv) {
    // The compositor comes first: the application connects to it as it starts.
    const SwayHeadless sway;
    if (sway.running())
        sway.exportEnvironment();
    pinkeys::PinkeysApplication app(argc, argv);
    pinkeys::TestRunOnWlroots test(sway);
    return QTest::qExec(&test, argc, argv);
}

#include "TestRunOnWlroots.moc"
