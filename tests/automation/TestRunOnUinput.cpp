// The uinput injector against a mocked /dev/uinput (umockdev answering the uinput requests): the set-up
// of the keyboard and the absolute pointer, the exact input events of a script run from the window on a
// German layout (each key event with its SYN_REPORT, 20 ms holds by the events' times, AltGr and Shift
// around a character, a dead key before a composed one, a click scaled onto the pointer's range), every
// key let go when the emergency stop ends a run, and the devices' end.
#include "AutomationRig.h"
#include "GermanKeymap.h"

#include "platform/linux/system/SteadyThreadClock.h"
#include "platform/linux/wayland/KeyCodeInputInjector.h"
#include "platform/linux/wayland/UinputDevices.h"
#include "platform/linux/wayland/UinputInjectorFactory.h"
#include "platform/linux/wayland/XkbCharacterMap.h"
#include "support/MockUinput.h"

#include "app/PinkeysApplication.h"

#include <libevdev/libevdev.h>

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace pinkeys {
namespace {

// "+KEY_Q", "-KEY_Q", "SYN", "ABS_X 3852": the events as texts.
QStringList Texts(const std::vector<input_event>& events) {
    QStringList texts;
    for (const input_event& event : events) {
        if (event.type == EV_SYN && event.code == SYN_REPORT) {
            texts << QStringLiteral("SYN");
            continue;
        }
        const QString name = QString::fromLatin1(libevdev_event_code_get_name(event.type, event.code));
        if (event.type == EV_KEY)
            texts << (event.value ? QStringLiteral("+") : QStringLiteral("-")) + name;
        else
            texts << QStringLiteral("%1 %2").arg(name).arg(event.value);
    }
    return texts;
}

double Ms(const input_event& from, const input_event& to) {
    return (to.input_event_sec - from.input_event_sec) * 1000.0 +
           (to.input_event_usec - from.input_event_usec) / 1000.0;
}

const PointerArea Screen1280{QRect(0, 0, 1280, 1024), QPoint(0, 0)};

InputInjectorFactory UinputFactory(std::shared_ptr<UinputDevices> devices, PointerArea area = Screen1280) {
    const std::shared_ptr<const XkbCharacterMap> keymap = German();
    return [devices, keymap, area]() -> std::unique_ptr<InputInjector> {
        return std::make_unique<KeyCodeInputInjector>(devices, keymap, area);
    };
}

} // namespace

class TestRunOnUinput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(MockUinput::preloaded(), "runs under umockdev's preload library"); }
    void devicesAreSetUpAndTakenDown();
    void anUnopenableNodeIsReported();
    void scriptRunSendsTheExactEvents();
    void emergencyStopLetsGoOfEveryKey();
    void runsShareTheDevicesOrFallBack();
    void positionsLandOnTheirPixel_data();
    void positionsLandOnTheirPixel();
};

void TestRunOnUinput::devicesAreSetUpAndTakenDown() {
    MockUinput mock;
    QString error;
    std::shared_ptr<UinputDevices> devices = UinputDevices::create(&error);
    QVERIFY2(devices, qPrintable(error));
    QCOMPARE(mock.devices().size(), 2u);

    const std::vector<std::string> keyboard = mock.device(UinputDevices::KeyboardName).requests;
    QCOMPARE(keyboard.front(), std::string("UI_GET_VERSION"));
    const auto count = [&keyboard](const std::string& prefix) {
        return std::count_if(keyboard.begin(), keyboard.end(),
                             [&prefix](const std::string& request) { return request.starts_with(prefix); });
    };
    QCOMPARE(count("UI_SET_EVBIT "), 2);
    QCOMPARE(count("UI_SET_EVBIT EV_KEY"), 1);
    // Every key below 256, KEY_ESC to KEY_MICMUTE and beyond, and nothing else.
    QCOMPARE(count("UI_SET_KEYBIT "), 255);
    for (const char* key : {"UI_SET_KEYBIT KEY_Q", "UI_SET_KEYBIT KEY_RIGHTALT", "UI_SET_KEYBIT KEY_F10"})
        QCOMPARE(std::count(keyboard.begin(), keyboard.end(), std::string(key)), 1);
    QCOMPARE(count("UI_SET_ABSBIT"), 0);
    QCOMPARE(count("UI_SET_PROPBIT"), 0);
    QCOMPARE(std::vector<std::string>(keyboard.end() - 3, keyboard.end()),
             (std::vector<std::string>{"UI_DEV_SETUP \"pinkeys virtual keyboard\" bus 6", "UI_DEV_CREATE",
                                       "UI_GET_SYSNAME"}));

    // An absolute mouse: two axes of a fixed range and the left button; no touch, no properties.
    QCOMPARE(mock.device(UinputDevices::PointerName).requests,
             (std::vector<std::string>{
                 "UI_GET_VERSION", "UI_SET_EVBIT EV_SYN", "UI_SET_EVBIT EV_KEY", "UI_SET_KEYBIT BTN_LEFT",
                 "UI_SET_EVBIT EV_ABS", "UI_SET_ABSBIT ABS_X", "UI_ABS_SETUP ABS_X 0..32767",
                 "UI_SET_ABSBIT ABS_Y", "UI_ABS_SETUP ABS_Y 0..32767",
                 "UI_DEV_SETUP \"pinkeys virtual pointer\" bus 6", "UI_DEV_CREATE", "UI_GET_SYSNAME"}));

    // The devices go with their last owner, letting go of what is still down.
    devices->sendKeys({{KEY_LEFTSHIFT, true}});
    devices->setLeftButton(true);
    devices.reset();
    QCOMPARE(Texts(mock.device(UinputDevices::KeyboardName).events),
             (QStringList{"+KEY_LEFTSHIFT", "SYN", "-KEY_LEFTSHIFT", "SYN"}));
    QCOMPARE(Texts(mock.device(UinputDevices::PointerName).events),
             (QStringList{"+BTN_LEFT", "SYN", "-BTN_LEFT", "SYN"}));
    QCOMPARE(mock.device(UinputDevices::KeyboardName).requests.back(), std::string("UI_DEV_DESTROY"));
    QCOMPARE(mock.device(UinputDevices::PointerName).requests.back(), std::string("UI_DEV_DESTROY"));
}

void TestRunOnUinput::anUnopenableNodeIsReported() {
    MockUinput unopenable(false);
    QString error;
    QVERIFY(!UinputDevices::create(&error));
    QCOMPARE(error, QStringLiteral("cannot open /dev/uinput: Is a directory"));
}

void TestRunOnUinput::scriptRunSendsTheExactEvents() {
    MockUinput mock;
    QString error;
    std::shared_ptr<UinputDevices> devices = UinputDevices::create(&error);
    QVERIFY2(devices, qPrintable(error));
    {
        AutomationRig rig(std::make_shared<SteadyThreadClock>(), UinputFactory(devices));
        rig.form.ListBox1->clear();
        rig.form.ListBox1->addItems({QStringLiteral("按下键盘 |@|0"), QStringLiteral("按下键盘 |Z|0"),
                                     QStringLiteral("按下键盘 |[F10]|0"), QStringLiteral("按下键盘 |é|0"),
                                     QStringLiteral("按下键盘 |中|0"),
                                     QStringLiteral("鼠标点击坐标 |150,170|0")});
        rig.form.btnRun->click();
        QVERIFY(rig.finishRuns());
        QCOMPARE(rig.log.last(), QStringLiteral("运行结束"));
        QStringList logged;
        for (const QString& line : rig.log) {
            if (line.startsWith(QStringLiteral("键盘vk:")))
                logged << line.mid(5, 4);
        }
        // @ is AltGr+Q, Z is Shift and the key right of T, é a dead key and E; no key types 中.
        QCOMPARE(logged, (QStringList{"0651", "015a", "0079", "00e7"}));
    }
    const std::vector<input_event> keys = mock.device(UinputDevices::KeyboardName).events;
    QStringList expected;
    for (const char* key :
         {"+KEY_RIGHTALT", "+KEY_Q", "-KEY_Q", "-KEY_RIGHTALT", "+KEY_LEFTSHIFT", "+KEY_Y", "-KEY_Y",
          "-KEY_LEFTSHIFT", "+KEY_F10", "-KEY_F10", "+KEY_EQUAL", "-KEY_EQUAL", "+KEY_E", "-KEY_E"})
        expected << QString::fromLatin1(key) << QStringLiteral("SYN");
    QCOMPARE(Texts(keys), expected);
    // Each key is held its 20 ms from its press to its release, by the events' own times; the dead key is
    // tapped.
    for (const auto& [down, up] :
         {std::pair{2, 4}, std::pair{10, 12}, std::pair{16, 18}, std::pair{24, 26}}) {
        const double held = Ms(keys[static_cast<std::size_t>(down)], keys[static_cast<std::size_t>(up)]);
        QVERIFY2(held >= 20 && held < 200, qPrintable(QStringLiteral("%1: %2 ms").arg(down).arg(held)));
    }
    QVERIFY(Ms(keys[20], keys[22]) < 5);

    const std::vector<input_event> pointer = mock.device(UinputDevices::PointerName).events;
    // 150.5 / 1280 and 170.5 / 1024 of the range 0..32767.
    QCOMPARE(Texts(pointer),
             (QStringList{"ABS_X 3852", "ABS_Y 5456", "SYN", "+BTN_LEFT", "SYN", "-BTN_LEFT", "SYN"}));
    const double clicked = Ms(pointer[3], pointer[5]);
    QVERIFY2(clicked >= 10 && clicked < 200, qPrintable(QString::number(clicked)));
}

void TestRunOnUinput::emergencyStopLetsGoOfEveryKey() {
    MockUinput mock;
    QString error;
    std::shared_ptr<UinputDevices> devices = UinputDevices::create(&error);
    QVERIFY2(devices, qPrintable(error));
    AutomationRig rig(std::make_shared<SteadyThreadClock>(), UinputFactory(devices));
    // The key line is handed over while the run holds AltGr and Q down: Pause comes right then.
    QObject::connect(&rig.form, &TForm1::lineLogged, &rig.form, [&rig](const QString& line) {
        if (line.endsWith(QStringLiteral("键盘vk:0651H ")))
            rig.hotkey.press(HotKey::Pause);
    });
    rig.form.ListBox1->clear();
    rig.form.ListBox1->addItems({QStringLiteral("按下键盘 |[F10]|0"), QStringLiteral("按下键盘 |@|0"),
                                 QStringLiteral("按下键盘 |b|0")});
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    QCOMPARE(rig.log.last(), QStringLiteral("紧急停止：已停止1个脚本运行"));
    QCOMPARE(Texts(mock.device(UinputDevices::KeyboardName).events),
             (QStringList{"+KEY_F10", "SYN", "-KEY_F10", "SYN", "+KEY_RIGHTALT", "SYN", "+KEY_Q", "SYN",
                          "-KEY_Q", "SYN", "-KEY_RIGHTALT", "SYN"}));
}

void TestRunOnUinput::runsShareTheDevicesOrFallBack() {
    FakeThreadClock clock;
    InjectedInput fallbackInput;
    int areaAsked = 0;
    const auto area = [&areaAsked] {
        ++areaAsked;
        return Screen1280;
    };
    {
        // Without devices each run gets the fallback's injector, and each tries again.
        MockUinput unopenable(false);
        InputInjectorFactory factory = MakeUinputInjectorFactory(German(), area, fallbackInput.factory(clock),
                                                                 std::chrono::milliseconds(0));
        std::unique_ptr<InputInjector> injector = factory();
        injector->characterDown(U'a');
        injector->characterUp(U'a');
        QCOMPARE(fallbackInput.texts(), (QStringList{"down 0x41", "up 0x41"}));
        QVERIFY(factory());
        QCOMPARE(areaAsked, 0);
    }
    MockUinput mock;
    InputInjectorFactory factory = MakeUinputInjectorFactory(German(), area, fallbackInput.factory(clock),
                                                             std::chrono::milliseconds(50));
    QElapsedTimer first;
    first.start();
    std::unique_ptr<InputInjector> one = factory();
    QVERIFY(first.elapsed() >= 50);
    QElapsedTimer second;
    second.start();
    std::unique_ptr<InputInjector> two = factory();
    QVERIFY(second.elapsed() < 50);
    // Both runs type through the one keyboard and pointer made at the first.
    QCOMPARE(mock.devices().size(), 2u);
    QCOMPARE(areaAsked, 2);
    one->characterDown(U'@');
    two->movePointer(0, 0);
    QCOMPARE(Texts(mock.device(UinputDevices::KeyboardName).events),
             (QStringList{"+KEY_RIGHTALT", "SYN", "+KEY_Q", "SYN"}));
    QCOMPARE(Texts(mock.device(UinputDevices::PointerName).events),
             (QStringList{"ABS_X 12", "ABS_Y 16", "SYN"}));
    // A run's injector lets go of what it holds when it goes.
    one.reset();
    QCOMPARE(Texts(mock.device(UinputDevices::KeyboardName).events).mid(4),
             (QStringList{"-KEY_Q", "SYN", "-KEY_RIGHTALT", "SYN"}));
    QCOMPARE(fallbackInput.texts().size(), 2);
}

void TestRunOnUinput::positionsLandOnTheirPixel_data() {
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("primaryOrigin");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QPoint>("landsOn");
    QTest::newRow("one screen, corner")
        << QRect(0, 0, 1280, 1024) << QPoint(0, 0) << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("one screen, far corner")
        << QRect(0, 0, 1280, 1024) << QPoint(0, 0) << QPoint(1279, 1023) << QPoint(1279, 1023);
    QTest::newRow("primary right of another")
        << QRect(0, 0, 4480, 1440) << QPoint(1920, 0) << QPoint(10, 20) << QPoint(1930, 20);
    QTest::newRow("desktop starts left of the primary")
        << QRect(-1920, 0, 3840, 1080) << QPoint(0, 0) << QPoint(5, 5) << QPoint(5, 5);
    QTest::newRow("outside goes to the edge")
        << QRect(0, 0, 1920, 1080) << QPoint(0, 0) << QPoint(5000, -3) << QPoint(1919, 0);
    QTest::newRow("8K wide") << QRect(0, 0, 7680, 4320) << QPoint(0, 0) << QPoint(7677, 4001)
                             << QPoint(7677, 4001);
}

// The compositor gets (value - min) * size / (max - min + 1) from libinput and takes the pixel it falls in.
void TestRunOnUinput::positionsLandOnTheirPixel() {
    QFETCH(QRect, desktop);
    QFETCH(QPoint, primaryOrigin);
    QFETCH(QPoint, pixel);
    QFETCH(QPoint, landsOn);
    const QPoint value = AbsolutePosition(pixel, PointerArea{desktop, primaryOrigin}, UinputDevices::AbsMax);
    const auto back = [](int v, int size) {
        return static_cast<int>(std::floor(v * double(size) / (UinputDevices::AbsMax + 1)));
    };
    QCOMPARE(QPoint(back(value.x(), desktop.width()), back(value.y(), desktop.height())),
             landsOn - desktop.topLeft());
}

} // namespace pinkeys

int main(int argc, char** argv) {
    pinkeys::PinkeysApplication app(argc, argv);
    pinkeys::TestRunOnUinput test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestRunOnUinput.moc"
