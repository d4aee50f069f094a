/*
 * Checks the global F9 and Pause hotkeys against a running X server by pressing real keys with
 * xdotool and counting the signals that X11GlobalHotkey raises. A test registers its keys,
 * attaches the signal spies, then sends keys and lets the event loop run until the counts are
 * right. To show that a key did not fire, a test sends another one that must fire afterwards and
 * waits for that. Lock state and the DISPLAY variable are shared by all the tests, so whatever a
 * test changes there it also puts back.
 */
#include "TestX11GlobalHotkey.h"

#include "platform/linux/x11/X11GlobalHotkey.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <X11/Xlib.h>

namespace pinkeys {
namespace {

// The checks return from this helper only: a failed key press marks the test as failed, but the
// calling test function carries on. The wait runs no event loop for the test, so activations are
// counted later, in the QTRY macros.
void Xdotool(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    QVERIFY2(process.waitForFinished(5000), "xdotool did not finish");
    QCOMPARE(process.exitCode(), 0);
}

// The lock keys are toggles: presses them again so the next case starts with both off.
struct LockKeys {
    QStringList keys;
    // Also runs when a failed check returns early from the test. A key belongs in the list only
    // once it has been pressed, since pressing one that was off would switch it on for the next
    // case.
    ~LockKeys() {
        for (const QString& key : keys)
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    }
};

// The modifier state the server reports now (lock keys included).
unsigned ModifierState() {
    Display* display = XOpenDisplay(nullptr);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    XCloseDisplay(display);
    return mask;
}

} // namespace

// When this fails, Qt Test runs none of the other tests, so they can count on xdotool and a set
// DISPLAY.
void TestX11GlobalHotkey::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "needs xdotool");
}

// Lock keys must not stop F9, whereas Shift or Ctrl must. X treats all of them as modifier bits of
// a key press, so a grab of F9 with no modifiers would already miss the NumLock row.
void TestX11GlobalHotkey::firesForF9WithLockKeysOnly_data() {
    QTest::addColumn<QStringList>("locks");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<bool>("fires");
    const QString num = QStringLiteral("Num_Lock"), caps = QStringLiteral("Caps_Lock");
    const QString f9 = QStringLiteral("F9");
    QTest::newRow("F9") << QStringList{} << f9 << true;
    QTest::newRow("F9 with NumLock on") << QStringList{num} << f9 << true;
    QTest::newRow("F9 with CapsLock on") << QStringList{caps} << f9 << true;
    QTest::newRow("F9 with both locks on") << QStringList{num, caps} << f9 << true;
    QTest::newRow("Shift+F9") << QStringList{} << QStringLiteral("shift+F9") << false;
    QTest::newRow("Ctrl+F9") << QStringList{} << QStringLiteral("ctrl+F9") << false;
    QTest::newRow("Shift+F9 with NumLock on") << QStringList{num} << QStringLiteral("shift+F9") << false;
    QTest::newRow("F8") << QStringList{} << QStringLiteral("F8") << false;
}

void TestX11GlobalHotkey::firesForF9WithLockKeysOnly() {
    QFETCH(QStringList, locks);
    QFETCH(QString, combo);
    QFETCH(bool, fires);

    X11GlobalHotkey hotkey;
    QVERIFY(hotkey.registerF9());
    QSignalSpy spy(&hotkey, &GlobalHotkey::activated);

    LockKeys restore;
    for (const QString& key : locks) {
        Xdotool({QStringLiteral("key"), key});
        restore.keys << key;
    }
    // Without this a lock key that had no effect would leave its row testing plain F9 and passing.
    if (locks.contains(QStringLiteral("Caps_Lock")))
        QVERIFY(ModifierState() & LockMask);
    // NumLock has no fixed bit in X, so any bit other than CapsLock's is accepted. With both keys
    // on, CapsLock alone does not satisfy the check.
    if (locks.contains(QStringLiteral("Num_Lock")))
        QVERIFY((ModifierState() & ~unsigned(LockMask)) != 0);

    Xdotool({QStringLiteral("key"), combo});
    // A plain F9 after the combination: once it has arrived, anything the combination raised has too.
    Xdotool({QStringLiteral("key"), QStringLiteral("F9")});
    // The trailing plain F9 always adds one: a combination that fires gives 1 + 1 = 2, one that
    // does not gives 0 + 1 = 1.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), fires ? 2 : 1, 3000);
    // The wait ends as soon as the count matches. Handling what is still queued and comparing
    // again catches one activation too many.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), fires ? 2 : 1);
}

// X refuses a key grab that another client already holds. The two objects live in one process, yet
// must behave towards each other like separate clients.
void TestX11GlobalHotkey::secondClientCannotGrab() {
    X11GlobalHotkey first;
    X11GlobalHotkey second;
    QVERIFY(first.registerF9());
    QVERIFY(!second.registerF9());

    QSignalSpy firstSpy(&first, &GlobalHotkey::activated);
    QSignalSpy secondSpy(&second, &GlobalHotkey::activated);
    Xdotool({QStringLiteral("key"), QStringLiteral("F9")});
    QTRY_COMPARE_WITH_TIMEOUT(firstSpy.count(), 1, 3000);

    // The failed attempt left nothing grabbed: once the first lets go, the second can take the key.
    first.unregisterF9();
    QVERIFY(second.registerF9());
    Xdotool({QStringLiteral("key"), QStringLiteral("F9")});
    QTRY_COMPARE_WITH_TIMEOUT(secondSpy.count(), 1, 3000);
    QCoreApplication::processEvents();
    // Still 1 after the second press: once it has unregistered, the first object hears nothing
    // more of F9.
    QCOMPARE(firstSpy.count(), 1);
}

void TestX11GlobalHotkey::noDisplayFailsRegistration() {
    const QByteArray display = qgetenv("DISPLAY");
    // The variable is put back before the result is checked, because a failed QVERIFY returns at
    // once and would leave the later tests without their display.
    qputenv("DISPLAY", ":4242");
    X11GlobalHotkey hotkey;
    const bool registered = hotkey.registerF9();
    qputenv("DISPLAY", display);
    QVERIFY(!registered);
}

// There is no column for the outcome, as each row must fire: unlike F9, Pause works with Shift,
// Ctrl, Alt and Super held.
void TestX11GlobalHotkey::pauseFiresWhateverModifiersAreHeld_data() {
    QTest::addColumn<QStringList>("locks");
    QTest::addColumn<QString>("combo");
    const QString num = QStringLiteral("Num_Lock"), caps = QStringLiteral("Caps_Lock");
    QTest::newRow("Pause") << QStringList{} << QStringLiteral("Pause");
    QTest::newRow("Shift+Pause") << QStringList{} << QStringLiteral("shift+Pause");
    QTest::newRow("Ctrl+Pause") << QStringList{} << QStringLiteral("ctrl+Pause");
    QTest::newRow("Alt+Pause") << QStringList{} << QStringLiteral("alt+Pause");
    QTest::newRow("Super+Pause") << QStringList{} << QStringLiteral("super+Pause");
    QTest::newRow("Ctrl+Shift+Alt+Pause") << QStringList{} << QStringLiteral("ctrl+shift+alt+Pause");
    QTest::newRow("Shift+Pause with both locks on")
        << QStringList{num, caps} << QStringLiteral("shift+Pause");
}

void TestX11GlobalHotkey::pauseFiresWhateverModifiersAreHeld() {
    QFETCH(QStringList, locks);
    QFETCH(QString, combo);
    X11GlobalHotkey hotkey;
    QVERIFY(hotkey.registerF9());
    QVERIFY(hotkey.registerKey(HotKey::Pause));
    QSignalSpy f9(&hotkey, &GlobalHotkey::activated);
    QSignalSpy pause(&hotkey, &GlobalHotkey::pauseActivated);
    LockKeys restore;
    for (const QString& key : locks) {
        Xdotool({QStringLiteral("key"), key});
        restore.keys << key;
    }
    Xdotool({QStringLiteral("key"), combo});
    QTRY_COMPARE_WITH_TIMEOUT(pause.count(), 1, 3000);
    // F9 keeps its rule beside it: with Shift it does not fire.
    Xdotool({QStringLiteral("key"), QStringLiteral("shift+F9")});
    // This Pause comes after Shift+F9, so when the count reaches 2 an F9 activation would have
    // come in as well, and the 0 below means something.
    Xdotool({QStringLiteral("key"), QStringLiteral("Pause")});
    QTRY_COMPARE_WITH_TIMEOUT(pause.count(), 2, 3000);
    QCOMPARE(f9.count(), 0);
}

void TestX11GlobalHotkey::pauseIsAKeyOfItsOwn() {
    X11GlobalHotkey hotkey;
    QVERIFY(hotkey.registerF9());
    QVERIFY(hotkey.registerKey(HotKey::Pause));
    QSignalSpy f9(&hotkey, &GlobalHotkey::activated);
    QSignalSpy pause(&hotkey, &GlobalHotkey::pauseActivated);

    Xdotool({QStringLiteral("key"), QStringLiteral("Pause")});
    Xdotool({QStringLiteral("key"), QStringLiteral("F9")});
    // F9 was pressed last, so waiting for it also covers the Pause before it.
    QTRY_COMPARE_WITH_TIMEOUT(f9.count(), 1, 3000);
    QCOMPARE(pause.count(), 1);

    // Letting go of Pause keeps F9.
    hotkey.unregisterKey(HotKey::Pause);
    Xdotool({QStringLiteral("key"), QStringLiteral("Pause")});
    Xdotool({QStringLiteral("key"), QStringLiteral("F9")});
    QTRY_COMPARE_WITH_TIMEOUT(f9.count(), 2, 3000);
    QCOMPARE(pause.count(), 1);

    // Another client holding Pause makes its registration fail, and F9 stays as it is.
    X11GlobalHotkey other;
    // Possible only because the first object gave Pause up above. F9 is still its own, as the last
    // press shows by raising its count from 2 to 3.
    QVERIFY(other.registerKey(HotKey::Pause));
    QVERIFY(!hotkey.registerKey(HotKey::Pause));
    Xdotool({QStringLiteral("key"), QStringLiteral("F9")});
    QTRY_COMPARE_WITH_TIMEOUT(f9.count(), 3, 3000);
}

} // namespace pinkeys
