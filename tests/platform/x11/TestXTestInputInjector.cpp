/*
 * Types, clicks and moves the pointer through XTestInputInjector and compares what a recorder
 * window receives with what was asked for, then does the same kind of check for programs and items
 * started by DesktopProgramLauncher. The injector tests put up the recorder first, since only a
 * window that is already there gets the events, and afterwards look at the server itself: no key
 * may be left down and the keyboard mapping must be as before. The helpers read that state over
 * short connections of their own, independent of the injector. The launcher tests judge by the
 * files that the started programs leave behind.
 */
#include "TestXTestInputInjector.h"

#include "platform/linux/system/DesktopProgramLauncher.h"
#include "platform/linux/x11/XTestInputInjector.h"
#include "support/X11InputRecorder.h"
#include "support/X11KeyboardLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <thread>

namespace pinkeys {
namespace {

using Type = X11InputRecorder::Event::Type;

QPoint PointerOnRoot() {
    Display* display = XOpenDisplay(nullptr);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    XCloseDisplay(display);
    return {rootX, rootY};
}

// Every keysym of every key code, as the server maps them now.
std::vector<unsigned long> Keymap() {
    // Asks for the whole range of key codes in one block, perKeycode symbols for each. With codes
    // 8 to 255 and 7 symbols that makes 248 * 7 = 1736 entries. A changed number of symbols per
    // key therefore shows up as a difference too.
    Display* display = XOpenDisplay(nullptr);
    int min = 0, max = 0, perKeycode = 0;
    XDisplayKeycodes(display, &min, &max);
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &perKeycode);
    // Copies the symbols, because the array belongs to Xlib and is freed on the next line.
    std::vector<unsigned long> keymap(syms, syms + (max - min + 1) * perKeycode);
    XFree(syms);
    XCloseDisplay(display);
    return keymap;
}

bool NoKeyIsDown() {
    Display* display = XOpenDisplay(nullptr);
    // One bit for each of the 256 possible key codes, so 32 zero bytes mean that no key is held.
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XCloseDisplay(display);
    return std::all_of(std::begin(keys), std::end(keys), [](char k) { return k == 0; });
}

// Covers just the two modifier keys that the typing rows expect. A press of any other modifier
// would be taken for a typed key and fail the comparison.
bool IsModifier(unsigned long keysym) {
    return keysym == XK_Shift_L || keysym == XK_ISO_Level3_Shift;
}

} // namespace

void TestXTestInputInjector::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
}

// The code is the key in the low byte plus 0x100 for Shift and 0x600 for AltGr, so Shift, AltGr
// and sharp s is 0x700 + 0xBD = 0x7BD. Characters without a key on the layout share 0xE7, and -1
// stands for one that cannot be typed at all. The modifiers are those the window must see held
// when the key itself arrives.
void TestXTestInputInjector::typesEveryLevelOfTheLayout_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<uint>("character");
    QTest::addColumn<int>("code");
    QTest::addColumn<qulonglong>("keysym");
    QTest::addColumn<uint>("modifiers");
    const uint shift = ShiftMask, altGr = Mod5Mask;
    QTest::newRow("us a") << "us" << uint('a') << 0x41 << qulonglong(XK_a) << 0u;
    QTest::newRow("us A with Shift") << "us" << uint('A') << 0x141 << qulonglong(XK_A) << shift;
    QTest::newRow("us 7") << "us" << uint('7') << 0x37 << qulonglong(XK_7) << 0u;
    QTest::newRow("us ! is Shift and 1") << "us" << uint('!') << 0x131 << qulonglong(XK_exclam) << shift;
    QTest::newRow("us @ is Shift and 2") << "us" << uint('@') << 0x132 << qulonglong(XK_at) << shift;
    QTest::newRow("us [") << "us" << uint('[') << 0xDB << qulonglong(XK_bracketleft) << 0u;
    QTest::newRow("us ? is Shift and /") << "us" << uint('?') << 0x1BF << qulonglong(XK_question) << shift;
    QTest::newRow("us double quote") << "us" << uint('"') << 0x1DE << qulonglong(XK_quotedbl) << shift;
    QTest::newRow("us | is Shift and \\") << "us" << uint('|') << 0x1DC << qulonglong(XK_bar) << shift;
    QTest::newRow("us Enter") << "us" << uint('\r') << 0x0D << qulonglong(XK_Return) << 0u;
    QTest::newRow("us e acute on a free key") << "us" << uint(0xE9) << 0xE7 << qulonglong(XK_eacute) << 0u;
    // Characters without a keysym of their own kind are written as 0x1000000 plus the code point,
    // here 0x1000000 + 0x20AC. The German row for the same sign expects XK_EuroSign instead, as
    // that is what the layout has on its E key.
    QTest::newRow("us euro on a free key") << "us" << uint(0x20AC) << 0xE7 << qulonglong(0x10020AC) << 0u;
    QTest::newRow("us CJK on a free key") << "us" << uint(0x53F3) << 0xE7 << qulonglong(0x10053F3) << 0u;
    QTest::newRow("de @ is AltGr and Q") << "de" << uint('@') << 0x651 << qulonglong(XK_at) << altGr;
    QTest::newRow("de | is AltGr and <") << "de" << uint('|') << 0x6E2 << qulonglong(XK_bar) << altGr;
    QTest::newRow("de { is AltGr and 7") << "de" << uint('{') << 0x637 << qulonglong(XK_braceleft) << altGr;
    QTest::newRow("de \\ is AltGr and sharp s")
        << "de" << uint('\\') << 0x6BD << qulonglong(XK_backslash) << altGr;
    QTest::newRow("de inverted ? is Shift, AltGr and sharp s")
        << "de" << uint(0xBF) << 0x7BD << qulonglong(XK_questiondown) << (shift | altGr);
    QTest::newRow("de euro is AltGr and E")
        << "de" << uint(0x20AC) << 0x645 << qulonglong(XK_EuroSign) << altGr;
    QTest::newRow("de z") << "de" << uint('z') << 0x5A << qulonglong(XK_z) << 0u;
    QTest::newRow("de Y") << "de" << uint('Y') << 0x159 << qulonglong(XK_Y) << shift;
    QTest::newRow("de o umlaut") << "de" << uint(0xF6) << 0xBA << qulonglong(XK_odiaeresis) << 0u;
    QTest::newRow("de 0") << "de" << uint('0') << 0x30 << qulonglong(XK_0) << 0u;
    QTest::newRow("de e acute on a free key") << "de" << uint(0xE9) << 0xE7 << qulonglong(XK_eacute) << 0u;
    QTest::newRow("fr 0 is Shift and a grave") << "fr" << uint('0') << 0x130 << qulonglong(XK_0) << shift;
    QTest::newRow("fr 1 is Shift and &") << "fr" << uint('1') << 0x131 << qulonglong(XK_1) << shift;
    QTest::newRow("fr @ is AltGr and a grave") << "fr" << uint('@') << 0x630 << qulonglong(XK_at) << altGr;
    QTest::newRow("fr { is AltGr and 4") << "fr" << uint('{') << 0x634 << qulonglong(XK_braceleft) << altGr;
    QTest::newRow("fr a") << "fr" << uint('a') << 0x41 << qulonglong(XK_a) << 0u;
    QTest::newRow("fr q") << "fr" << uint('q') << 0x51 << qulonglong(XK_q) << 0u;
    QTest::newRow("fr e acute") << "fr" << uint(0xE9) << 0x32 << qulonglong(XK_eacute) << 0u;
    QTest::newRow("fr sharp s is AltGr and S")
        << "fr" << uint(0xDF) << 0x653 << qulonglong(XK_ssharp) << altGr;
    QTest::newRow("fr Cyrillic on a free key") << "fr" << uint(0x436) << 0xE7 << qulonglong(0x1000436) << 0u;
    // Delete is the one row with nothing to type: the injector has to report -1 and send no event.
    QTest::newRow("no keysym") << "us" << uint(0x7F) << -1 << qulonglong(0) << 0u;
}

void TestXTestInputInjector::typesEveryLevelOfTheLayout() {
    QFETCH(QString, layout);
    QFETCH(uint, character);
    QFETCH(int, code);
    QFETCH(qulonglong, keysym);
    QFETCH(uint, modifiers);
    // Loaded before the mapping is saved, as the change of layout would otherwise count as a
    // difference at the end.
    X11KeyboardLayout loaded(layout.toStdString());
    QVERIFY2(loaded.loaded(), loaded.symbols().c_str());
    const std::vector<unsigned long> keymapBefore = Keymap();
    X11InputRecorder window(0, 0, 200, 100);
    QVERIFY(window.ready());
    {
        // The inner block ends the injector's life before the events and the mapping are looked
        // at, so whatever it undoes on destruction is included in the checks. The number of events
        // to wait for is two for the key and two for each modifier: Shift and AltGr together give
        // 2 * (1 + 2) = 6.
        const std::unique_ptr<XTestInputInjector> injector = XTestInputInjector::open();
        QVERIFY(injector);
        QCOMPARE(injector->keyForCharacter(character), code);
        injector->characterDown(character);
        injector->characterUp(character);
        // The key, and each modifier before and after it; for a character that cannot be typed, a short
        // look that nothing came.
        if (code < 0)
            window.waitFor(1, 300);
        else
            window.waitFor(2u * (1u + static_cast<unsigned>(std::popcount(modifiers))), 3000);
    }
    std::vector<unsigned long> pressed;
    unsigned state = 0;
    int down = 0;
    for (const auto& event : window.events()) {
        // Presses add one and the rest subtract one, modifiers included, so the sum is 0 only if
        // as many releases came as presses.
        down += event.type == Type::KeyDown ? 1 : -1;
        if (event.type == Type::KeyDown && !IsModifier(event.keysym)) {
            pressed.push_back(event.keysym);
            // An X key event carries the modifiers held just before it, so the key's own press
            // shows whether they went down in time. The mask drops lock keys, which have no part
            // in the expected value.
            state = event.state & (ShiftMask | Mod5Mask);
        }
    }
    if (code < 0) {
        QVERIFY(window.events().empty());
        return;
    }
    // Comparing the whole list also catches a character that was typed twice or came along with a
    // stray one.
    QCOMPARE(pressed, std::vector<unsigned long>{keysym});
    QCOMPARE(state, modifiers);
    QCOMPARE(down, 0);
    QVERIFY(NoKeyIsDown());
    // A key code bound for the character has its symbols of before again.
    QCOMPARE(Keymap(), keymapBefore);
}

void TestXTestInputInjector::runsAtOnceBindKeysOfTheirOwn() {
    // Two injectors (two runs) type characters of no key at the same time.
    X11InputRecorder window(0, 0, 200, 100);
    QVERIFY(window.ready());
    const std::vector<unsigned long> keymapBefore = Keymap();
    {
        const std::unique_ptr<XTestInputInjector> first = XTestInputInjector::open();
        const std::unique_ptr<XTestInputInjector> second = XTestInputInjector::open();
        QVERIFY(first && second);
        // Both keys are down at the same time on purpose. If the two injectors bound the same free
        // key code, the second binding would replace the first while it is in use, and one of the
        // two keysyms would be wrong.
        first->characterDown(0xE9);
        second->characterDown(0xDF);
        first->characterUp(0xE9);
        second->characterUp(0xDF);
        // Four events are a press and a release for each character; none of them needs a modifier.
        window.waitFor(4, 3000);
    }
    std::vector<unsigned long> pressed;
    for (const auto& event : window.events()) {
        if (event.type == Type::KeyDown)
            pressed.push_back(event.keysym);
    }
    // Modifiers are not filtered out here, so a Shift pressed along with either character fails
    // the comparison as well.
    QCOMPARE(pressed, (std::vector<unsigned long>{XK_eacute, XK_ssharp}));
    QVERIFY(NoKeyIsDown());
    QCOMPARE(Keymap(), keymapBefore);
}

void TestXTestInputInjector::keysArriveAsTheirKeysyms_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<qulonglong>("keysym");
    // Codes and keysyms of the function keys both run without gaps: F1 is 0x6F + 1 = 0x70 with
    // XK_F1, F12 is 0x6F + 12 = 0x7B with XK_F1 + 11.
    for (int f = 1; f <= 12; ++f)
        QTest::addRow("F%d", f) << 0x6F + f << qulonglong(XK_F1 + static_cast<unsigned>(f) - 1);
    QTest::newRow("Enter") << 0x0D << qulonglong(XK_Return);
    QTest::newRow("space") << 0x20 << qulonglong(XK_space);
    QTest::newRow("Tab") << 0x09 << qulonglong(XK_Tab);
    QTest::newRow("Home") << 0x24 << qulonglong(XK_Home);
    QTest::newRow("End") << 0x23 << qulonglong(XK_End);
    QTest::newRow("up") << 0x26 << qulonglong(XK_Up);
    QTest::newRow("down") << 0x28 << qulonglong(XK_Down);
    QTest::newRow("left") << 0x25 << qulonglong(XK_Left);
    QTest::newRow("right") << 0x27 << qulonglong(XK_Right);
    QTest::newRow("Page Up") << 0x21 << qulonglong(XK_Prior);
    QTest::newRow("Page Down") << 0x22 << qulonglong(XK_Next);
    QTest::newRow("Esc") << 0x1B << qulonglong(XK_Escape);
    QTest::newRow("left Ctrl") << 0xA2 << qulonglong(XK_Control_L);
    QTest::newRow("left Alt") << 0xA4 << qulonglong(XK_Alt_L);
    QTest::newRow("letter") << 0x51 << qulonglong(XK_q);
    QTest::newRow("digit") << 0x35 << qulonglong(XK_5);
    QTest::newRow("point") << 0xBE << qulonglong(XK_period);
}

void TestXTestInputInjector::keysArriveAsTheirKeysyms() {
    QFETCH(int, code);
    QFETCH(qulonglong, keysym);
    X11InputRecorder window(0, 0, 200, 100);
    QVERIFY(window.ready());
    const std::unique_ptr<XTestInputInjector> injector = XTestInputInjector::open();
    QVERIFY(injector);
    injector->keyDown(code);
    injector->keyUp(code);
    const auto& events = window.waitFor(2, 3000);
    // The size has to be checked first: a mismatch returns from the test, so the elements below
    // are not read when fewer events came.
    QCOMPARE(events.size(), 2u);
    QCOMPARE(events[0].type, Type::KeyDown);
    QCOMPARE(events[1].type, Type::KeyUp);
    QCOMPARE(qulonglong(events[0].keysym), keysym);
}

void TestXTestInputInjector::clicksAtADesktopPixel() {
    X11InputRecorder window(100, 120, 300, 200);
    QVERIFY(window.ready());
    const std::unique_ptr<XTestInputInjector> injector = XTestInputInjector::open();
    QVERIFY(injector);
    // The sums below hold only for an origin of 0, 0, because movePointer counts from the origin
    // and the window was placed on the root.
    QCOMPARE(injector->origin(), QPoint(0, 0));
    injector->movePointer(150, 170);
    injector->leftButtonDown();
    injector->leftButtonUp();
    const auto& events = window.waitFor(2, 3000);
    QCOMPARE(events.size(), 2u);
    QCOMPARE(events[0].type, Type::ButtonDown);
    QCOMPARE(events[0].button, 1u);
    // The event gives the position inside the window: 150 - 100 = 50 and 170 - 120 = 50.
    QCOMPARE(QPoint(events[0].x, events[0].y), QPoint(50, 50));
    QCOMPARE(events[1].type, Type::ButtonUp);
    QCOMPARE(PointerOnRoot(), QPoint(150, 170));
}

void TestXTestInputInjector::primaryMonitorOriginIsAdded() {
    // A desktop whose primary monitor lies right of another one.
    Display* display = XOpenDisplay(nullptr);
    const Window root = DefaultRootWindow(display);
    // Allocated for zero outputs, so this monitor is only a named rectangle on the desktop, tied
    // to no screen.
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
    monitor->name = XInternAtom(display, "PINKEYS-TEST", False);
    monitor->primary = True;
    monitor->x = 640;
    monitor->y = 32;
    monitor->width = 640;
    monitor->height = 480;
    monitor->mwidth = 160;
    monitor->mheight = 120;
    XRRSetMonitor(display, root, monitor);
    XSync(display, False);
    // Undoes the monitor on each way out, including the skip and a failed check; left behind, it
    // would shift the origin for later tests. The name is read before the structure is freed, and
    // closing the connection last sends the delete request out.
    struct Cleanup {
        Display* display;
        XRRMonitorInfo* monitor;
        ~Cleanup() {
            XRRDeleteMonitor(display, DefaultRootWindow(display), monitor->name);
            XRRFreeMonitors(monitor);
            XCloseDisplay(display);
        }
    } cleanup{display, monitor};

    // Asks the server what it made of the request, as setting a monitor returns no result. Only an
    // active monitor that is primary and starts at 640 makes the rest of the test meaningful.
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    bool primarySet = false;
    for (int i = 0; i < count; ++i)
        primarySet = primarySet || (monitors[i].primary && monitors[i].x == 640);
    XRRFreeMonitors(monitors);
    if (!primarySet)
        QSKIP("this X server does not mark a monitor made by a client as primary");

    // Opened only now that the monitor is in place, so it does not matter whether the origin is
    // read on opening or later.
    const std::unique_ptr<XTestInputInjector> injector = XTestInputInjector::open();
    QVERIFY(injector);
    QCOMPARE(injector->origin(), QPoint(640, 32));
    injector->movePointer(10, 20);
    XSync(display, False);
    // The target is relative to the primary monitor: 640 + 10 = 650 and 32 + 20 = 52 on the root.
    QCOMPARE(PointerOnRoot(), QPoint(650, 52));
}

void TestXTestInputInjector::noDisplayGivesNoInjector() {
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":4242");
    // Only whether an injector came back is kept, so DISPLAY can be restored before the check,
    // which returns from the test if it fails.
    const bool opened = XTestInputInjector::open() != nullptr;
    qputenv("DISPLAY", display);
    QVERIFY(!opened);
}

void TestDesktopProgramLauncher::startsAProgramWithArgumentsWithoutAShell() {
    QTemporaryDir dir;
    DesktopProgramLauncher launcher;
    QString error;
    // A shell would run two commands; the program gets the words as arguments instead.
    const QString first = dir.filePath("a;touch");
    const QString quoted = dir.filePath("with blank");
    // One arg call with all three paths fills the places in a single pass, so a percent sign
    // inside a path is not taken for a further place. Only the third path is quoted; the first two
    // must contain no blank, which also holds for the temporary directory.
    QVERIFY(launcher.startProgram(QStringLiteral("touch %1 %2 \"%3\"").arg(first, dir.filePath("b"), quoted),
                                  &error));
    // The program runs on its own after startProgram returns, hence the wait. touch handles its
    // arguments in order, so once the last file exists the two before it can be checked without
    // waiting.
    QTRY_VERIFY(QFile::exists(quoted));
    QVERIFY(QFile::exists(first));
    QVERIFY(QFile::exists(dir.filePath("b")));
    // A shell would have split the words at the semicolon and created a file named "a" with the
    // first of two commands.
    QVERIFY(!QFile::exists(dir.filePath("a")));
}

void TestDesktopProgramLauncher::missingProgramFails() {
    DesktopProgramLauncher launcher;
    QString error;
    QVERIFY(!launcher.startProgram(QStringLiteral("pinkeys-no-such-program --x"), &error));
    QVERIFY(!error.isEmpty());
    // For an empty command only the result is checked, since the error text from the call before
    // is still in the variable.
    QVERIFY(!launcher.startProgram(QString(), &error));
}

void TestDesktopProgramLauncher::startsFromAThreadOfItsOwn() {
    // As a script run does: from a plain thread that ends right after.
    QTemporaryDir dir;
    DesktopProgramLauncher launcher;
    // Each starts at the value that fails its check, so a call that did not set it cannot pass
    // unnoticed.
    bool started = false, missing = true;
    std::thread run([&] {
        QString error;
        started = launcher.startProgram(QStringLiteral("touch ") + dir.filePath("t"), &error);
        missing = launcher.startProgram(QStringLiteral("pinkeys-no-such-program"), &error);
    });
    // The thread writes to locals of this function by reference; joining makes those writes
    // visible and keeps the locals alive until it has finished.
    run.join();
    QVERIFY(started);
    QVERIFY(!missing);
    // The file may appear only after the thread has ended, so the started program must not depend
    // on it.
    QTRY_VERIFY(QFile::exists(dir.filePath("t")));
}

void TestDesktopProgramLauncher::opensItemsWithTheDesktopsOpener() {
    // An opener of our own, first on the search path, writes down what it was asked to open.
    QTemporaryDir dir;
    const QString record = dir.filePath("opened.txt");
    QFile opener(dir.filePath("xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // Writes one line per call, appending so that the second item does not erase the first. Only
    // %1 is replaced by arg; the %s stays for printf. The record's path stands in single quotes
    // and so must not contain one.
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
    // Has to come before the launch: it flushes the script, and Linux refuses to execute a file
    // that is still open for writing.
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    // Desktop detection that goes by this variable then finds none, and cannot prefer a desktop's
    // own tool to the script on the search path.
    qunsetenv("XDG_CURRENT_DESKTOP");

    DesktopProgramLauncher launcher;
    const QString file = dir.filePath("doc.txt");
    launcher.openItem(file);
    launcher.openItem(QStringLiteral("https://www.example.com/a?b=c"));
    // The record does not exist until the opener has run once, and that counts as empty text, so
    // the wait below simply goes on.
    auto readRecord = [&record] {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Each item ends in a line break, so two of them mean that both openers have finished writing.
    QTRY_COMPARE_WITH_TIMEOUT(readRecord().count(u'\n'), 2, 5000);
    qputenv("PATH", path);
    // An unset variable reads as empty, and then it stays unset rather than being set to nothing.
    if (!desktop.isEmpty())
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    // The openers are separate processes and may write in either order, so the lines are searched
    // and not compared by position. The file may be handed over as a file URL or as a plain path.
    const QStringList opened = readRecord().split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(opened.contains(QUrl::fromLocalFile(file).toString()) || opened.contains(file),
             qPrintable(readRecord()));
    QVERIFY2(opened.contains(QStringLiteral("https://www.example.com/a?b=c")), qPrintable(readRecord()));
}

} // namespace pinkeys
