// Script runs with real XTest input on Xvfb, received by a separate X client window that records what
// arrives: typed characters with Shift where needed, Enter and F-keys as their keysyms, a click at a
// screen position, the holds; characters on every level of the us, de and fr layouts and on none; and
// the emergency stop letting go of a held key on the server, and Pause from outside stopping a run that
// holds Shift.
#include "AutomationRig.h"

#include "app/PinkeysApplication.h"
#include "platform/linux/system/SteadyThreadClock.h"
#include "platform/linux/x11/X11GlobalHotkey.h"
#include "platform/linux/x11/XTestInputInjector.h"
#include "support/X11InputRecorder.h"
#include "support/X11KeyboardLayout.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <future>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pinkeys {
namespace {

using Type = X11InputRecorder::Event::Type;

// Whether the server has the key of `keysym` down now.
bool KeyIsDown(unsigned long keysym) {
    Display* display = XOpenDisplay(nullptr);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XCloseDisplay(display);
    return (keys[code / 8] >> (code % 8)) & 1;
}

// A key pressed and let go on a connection of its own, as another program or the user would.
void PressFromOutside(unsigned long keysym) {
    Display* display = XOpenDisplay(nullptr);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

bool IsModifier(unsigned long keysym) {
    return keysym == XK_Shift_L || keysym == XK_ISO_Level3_Shift;
}

} // namespace

class TestRunOnX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run"); }
    void runTypesAndClicksIntoAWindow();
    void typesEveryLevelOfTheLayout_data();
    void typesEveryLevelOfTheLayout();
    void emergencyStopLetsGoOfAKeyOnTheServer();
    void pauseStopsARunThatHoldsShift();
};

void TestRunOnX11::runTypesAndClicksIntoAWindow() {
    X11InputRecorder window(100, 120, 300, 200);
    QVERIFY(window.ready());
    AutomationRig rig(std::make_shared<SteadyThreadClock>(),
                      []() -> std::unique_ptr<InputInjector> { return XTestInputInjector::open(); });
    rig.form.ListBox1->clear();
    rig.form.ListBox1->addItems({QStringLiteral("按下键盘 |a|0"), QStringLiteral("按下键盘 |A|0"),
                                 QStringLiteral("按下键盘 |!|0"), QStringLiteral("按下键盘 |[ENTER]|0"),
                                 QStringLiteral("按下键盘 |[F10]|0"),
                                 QStringLiteral("鼠标点击坐标 |150,170|0")});
    // The window records on a thread of its own, so each event is stamped when it arrives.
    // a, Shift+A, Shift+1, Enter, F10: 14 key events; then the button.
    auto recording = std::async(std::launch::async, [&window] { return window.waitFor(16, 10000); });
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    QCOMPARE(rig.log.last(), QStringLiteral("运行结束"));
    const std::vector<X11InputRecorder::Event> events = recording.get();
    QCOMPARE(QString::fromStdString(window.typed()), QStringLiteral("aA!\r"));
    std::vector<unsigned long> pressed;
    for (const auto& e : events) {
        if (e.type == Type::KeyDown && e.keysym != XK_Shift_L)
            pressed.push_back(e.keysym);
    }
    QCOMPARE(pressed, (std::vector<unsigned long>{XK_a, XK_A, XK_exclam, XK_Return, XK_F10}));
    const auto& press = events[events.size() - 2];
    const auto& release = events.back();
    QCOMPARE(press.type, Type::ButtonDown);
    QCOMPARE(press.button, 1u);
    QCOMPARE(QPoint(press.x, press.y), QPoint(50, 50));
    QCOMPARE(release.type, Type::ButtonUp);
    // Holds by the server's millisecond clock: each key and the button are let go after they were
    // pressed, and the typical key is held its 20 ms (a busy machine may delay a single event; the
    // benchmark measures the spread).
    QVERIFY(release.serverTime >= press.serverTime);
    std::vector<unsigned long> holds;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        if (events[i].type != Type::KeyDown || events[i].keysym == XK_Shift_L)
            continue;
        for (std::size_t j = i + 1; j < events.size(); ++j) {
            if (events[j].type == Type::KeyUp && events[j].keysym != XK_Shift_L) {
                QVERIFY(events[j].serverTime >= events[i].serverTime);
                holds.push_back(events[j].serverTime - events[i].serverTime);
                break;
            }
        }
    }
    QCOMPARE(holds.size(), 5u);
    std::sort(holds.begin(), holds.end());
    QVERIFY2(holds[2] >= 18 && holds[2] < 200, qPrintable(QString::number(holds[2])));
    QVERIFY(!KeyIsDown(XK_Shift_L));
}

void TestRunOnX11::typesEveryLevelOfTheLayout_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QList<qulonglong>>("keysyms");
    QTest::newRow("us") << "us" << QStringLiteral("aA@é") << QStringList{"0041", "0141", "0132", "00e7"}
                        << QList<qulonglong>{XK_a, XK_A, XK_at, XK_eacute};
    QTest::newRow("de") << "de" << QStringLiteral("@{z€\\")
                        << QStringList{"0651", "0637", "005a", "0645", "06bd"}
                        << QList<qulonglong>{XK_at, XK_braceleft, XK_z, XK_EuroSign, XK_backslash};
    QTest::newRow("fr") << "fr" << QStringLiteral("0@aé") << QStringList{"0130", "0630", "0041", "0032"}
                        << QList<qulonglong>{XK_0, XK_at, XK_a, XK_eacute};
}

void TestRunOnX11::typesEveryLevelOfTheLayout() {
    QFETCH(QString, layout);
    QFETCH(QString, characters);
    QFETCH(QStringList, codes);
    QFETCH(QList<qulonglong>, keysyms);
    X11KeyboardLayout loaded(layout.toStdString());
    QVERIFY2(loaded.loaded(), loaded.symbols().c_str());
    X11InputRecorder window(100, 120, 300, 200);
    QVERIFY(window.ready());
    AutomationRig rig(std::make_shared<SteadyThreadClock>(),
                      []() -> std::unique_ptr<InputInjector> { return XTestInputInjector::open(); });
    rig.form.ListBox1->clear();
    std::size_t expectedEvents = 0;
    for (int i = 0; i < characters.size(); ++i) {
        rig.form.ListBox1->addItem(QStringLiteral("按下键盘 |%1|0").arg(characters[i]));
        const int code = codes[i].toInt(nullptr, 16);
        expectedEvents += 2 * (1 + ((code & 0x100) ? 1 : 0) + ((code & 0x600) ? 1 : 0));
    }
    auto recording = std::async(std::launch::async,
                                [&window, expectedEvents] { return window.waitFor(expectedEvents, 10000); });
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    const std::vector<X11InputRecorder::Event> events = recording.get();

    QStringList logged;
    for (const QString& line : rig.log) {
        if (line.startsWith(QStringLiteral("键盘vk:")))
            logged << line.mid(5, 4);
    }
    QCOMPARE(logged, codes);
    // Each character arrives with exactly the modifiers its code names held: those of the character
    // before were let go after it.
    QList<qulonglong> pressed;
    std::vector<unsigned long> modifiersDown;
    std::vector<unsigned long> holds;
    unsigned long pressTime = 0;
    for (const auto& event : events) {
        if (IsModifier(event.keysym)) {
            if (event.type == Type::KeyDown)
                modifiersDown.push_back(event.keysym);
            else
                std::erase(modifiersDown, event.keysym);
            continue;
        }
        if (event.type == Type::KeyDown) {
            const int code = codes.value(pressed.size()).toInt(nullptr, 16);
            std::vector<unsigned long> needed;
            if (code & 0x100)
                needed.push_back(XK_Shift_L);
            if (code & 0x600)
                needed.push_back(XK_ISO_Level3_Shift);
            QCOMPARE(modifiersDown, needed);
            pressed << event.keysym;
            pressTime = event.serverTime;
        } else {
            holds.push_back(event.serverTime - pressTime);
        }
    }
    QCOMPARE(pressed, keysyms);
    QVERIFY(modifiersDown.empty());
    QVERIFY(!KeyIsDown(XK_Shift_L));
    QVERIFY(!KeyIsDown(XK_ISO_Level3_Shift));
    QCOMPARE(holds.size(), static_cast<std::size_t>(characters.size()));
    std::sort(holds.begin(), holds.end());
    QVERIFY2(holds[holds.size() / 2] >= 18 && holds[holds.size() / 2] < 200,
             qPrintable(QString::number(holds[holds.size() / 2])));
}

void TestRunOnX11::emergencyStopLetsGoOfAKeyOnTheServer() {
    X11InputRecorder window(0, 0, 100, 100);
    QVERIFY(window.ready());
    AutomationRig rig(std::make_shared<SteadyThreadClock>(),
                      []() -> std::unique_ptr<InputInjector> { return XTestInputInjector::open(); });
    bool downAtStop = false;
    QObject::connect(&rig.form, &TForm1::lineLogged, &rig.form, [&](const QString& line) {
        if (line.endsWith(QStringLiteral("键盘vk:0141H "))) {
            downAtStop = KeyIsDown(XK_Shift_L) && KeyIsDown(XK_a);
            rig.hotkey.press(HotKey::Pause);
        }
    });
    rig.form.ListBox1->clear();
    rig.form.ListBox1->addItems({QStringLiteral("按下键盘 |A|10000"), QStringLiteral("按下键盘 |b|0")});
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    QVERIFY(downAtStop);
    QVERIFY(!KeyIsDown(XK_Shift_L));
    QVERIFY(!KeyIsDown(XK_a));
    window.waitFor(4, 3000);
    QCOMPARE(QString::fromStdString(window.typed()), QStringLiteral("A"));
}

void TestRunOnX11::pauseStopsARunThatHoldsShift() {
    X11InputRecorder window(0, 0, 100, 100);
    QVERIFY(window.ready());
    X11GlobalHotkey desktopHotkey;
    AutomationRig rig(
        std::make_shared<SteadyThreadClock>(),
        []() -> std::unique_ptr<InputInjector> { return XTestInputInjector::open(); }, &desktopHotkey);
    X11GlobalHotkey other;
    QVERIFY2(!other.registerKey(HotKey::Pause), "the tool holds Pause");
    // The key line is handed over while the run holds Shift and B down: Pause comes from outside then.
    bool shiftDownAtPause = false;
    QObject::connect(&rig.form, &TForm1::lineLogged, &rig.form, [&](const QString& line) {
        if (line.endsWith(QStringLiteral("键盘vk:0142H ")) && !shiftDownAtPause) {
            shiftDownAtPause = KeyIsDown(XK_Shift_L);
            PressFromOutside(XK_Pause);
        }
    });
    constexpr int Lines = 400;
    rig.form.ListBox1->clear();
    for (int i = 0; i < Lines; ++i)
        rig.form.ListBox1->addItem(QStringLiteral("按下键盘 |B|0"));
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    QVERIFY(shiftDownAtPause);
    QVERIFY2(rig.log.contains(QStringLiteral("紧急停止：已停止1个脚本运行")), qPrintable(rig.log.join('\n')));
    QVERIFY(rig.log.count(QStringLiteral("键盘vk:0142H ")) < 10);
    QVERIFY(!rig.log.contains(QStringLiteral("运行结束")));
    QVERIFY(!KeyIsDown(XK_Shift_L));
    QVERIFY(!KeyIsDown(XK_b));
}

} // namespace pinkeys

int main(int argc, char** argv) {
    pinkeys::PinkeysApplication app(argc, argv);
    pinkeys::TestRunOnX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestRunOnX11.moc"
