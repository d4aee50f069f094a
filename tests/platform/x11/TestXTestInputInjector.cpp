#include "TestXTestInputInjector.h"

#include "platform/linux/DesktopProgramLauncher.h"
#include "platform/linux/XTestInputInjector.h"
#include "support/X11InputRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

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

} // namespace

void TestXTestInputInjector::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
}

void TestXTestInputInjector::charactersOfTheKeymap_data() {
    QTest::addColumn<uint>("character");
    QTest::addColumn<int>("code");
    QTest::newRow("a") << uint('a') << 0x41;
    QTest::newRow("A with Shift") << uint('A') << 0x141;
    QTest::newRow("7") << uint('7') << 0x37;
    QTest::newRow("! is Shift and 1") << uint('!') << 0x131;
    QTest::newRow("[") << uint('[') << 0xDB;
    QTest::newRow("? is Shift and /") << uint('?') << 0x1BF;
    QTest::newRow("double quote") << uint('"') << 0x1DE;
    QTest::newRow("no key types it") << uint(0x53F3) << -1;
}

void TestXTestInputInjector::charactersOfTheKeymap() {
    QFETCH(uint, character);
    QFETCH(int, code);
    const std::unique_ptr<XTestInputInjector> injector = XTestInputInjector::open();
    QVERIFY(injector);
    QCOMPARE(injector->keyForCharacter(character), code);
}

void TestXTestInputInjector::keysArriveAsTheirKeysyms_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<qulonglong>("keysym");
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
    QCOMPARE(events.size(), 2u);
    QCOMPARE(events[0].type, Type::KeyDown);
    QCOMPARE(events[1].type, Type::KeyUp);
    QCOMPARE(qulonglong(events[0].keysym), keysym);
}

void TestXTestInputInjector::typesWithShiftWhereNeeded() {
    X11InputRecorder window(0, 0, 200, 100);
    QVERIFY(window.ready());
    const std::unique_ptr<XTestInputInjector> injector = XTestInputInjector::open();
    QVERIFY(injector);
    for (char32_t c : U"aA!{") {
        if (c == 0)
            break;
        const int code = injector->keyForCharacter(c);
        QVERIFY(code > 0);
        if (code & 0x100)
            injector->keyDown(0x10);
        injector->keyDown(code & 0xFF);
        injector->keyUp(code & 0xFF);
        if (code & 0x100)
            injector->keyUp(0x10);
    }
    window.waitFor(14, 3000);
    QCOMPARE(QString::fromStdString(window.typed()), QStringLiteral("aA!{"));
}

void TestXTestInputInjector::clicksAtADesktopPixel() {
    X11InputRecorder window(100, 120, 300, 200);
    QVERIFY(window.ready());
    const std::unique_ptr<XTestInputInjector> injector = XTestInputInjector::open();
    QVERIFY(injector);
    QCOMPARE(injector->origin(), QPoint(0, 0));
    injector->movePointer(150, 170);
    injector->leftButtonDown();
    injector->leftButtonUp();
    const auto& events = window.waitFor(2, 3000);
    QCOMPARE(events.size(), 2u);
    QCOMPARE(events[0].type, Type::ButtonDown);
    QCOMPARE(events[0].button, 1u);
    QCOMPARE(QPoint(events[0].x, events[0].y), QPoint(50, 50));
    QCOMPARE(events[1].type, Type::ButtonUp);
    QCOMPARE(PointerOnRoot(), QPoint(150, 170));
}

void TestXTestInputInjector::primaryMonitorOriginIsAdded() {
    // A desktop whose primary monitor lies right of another one.
    Display* display = XOpenDisplay(nullptr);
    const Window root = DefaultRootWindow(display);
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
    struct Cleanup {
        Display* display;
        XRRMonitorInfo* monitor;
        ~Cleanup() {
            XRRDeleteMonitor(display, DefaultRootWindow(display), monitor->name);
            XRRFreeMonitors(monitor);
            XCloseDisplay(display);
        }
    } cleanup{display, monitor};

    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    bool primarySet = false;
    for (int i = 0; i < count; ++i)
        primarySet = primarySet || (monitors[i].primary && monitors[i].x == 640);
    XRRFreeMonitors(monitors);
    if (!primarySet)
        QSKIP("this X server does not mark a monitor made by a client as primary");

    const std::unique_ptr<XTestInputInjector> injector = XTestInputInjector::open();
    QVERIFY(injector);
    QCOMPARE(injector->origin(), QPoint(640, 32));
    injector->movePointer(10, 20);
    XSync(display, False);
    QCOMPARE(PointerOnRoot(), QPoint(650, 52));
}

void TestXTestInputInjector::noDisplayGivesNoInjector() {
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":4242");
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
    QVERIFY(launcher.startProgram(QStringLiteral("touch %1 %2 \"%3\"").arg(first, dir.filePath("b"), quoted),
                                  &error));
    QTRY_VERIFY(QFile::exists(quoted));
    QVERIFY(QFile::exists(first));
    QVERIFY(QFile::exists(dir.filePath("b")));
    QVERIFY(!QFile::exists(dir.filePath("a")));
}

void TestDesktopProgramLauncher::missingProgramFails() {
    DesktopProgramLauncher launcher;
    QString error;
    QVERIFY(!launcher.startProgram(QStringLiteral("pinkeys-no-such-program --x"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!launcher.startProgram(QString(), &error));
}

void TestDesktopProgramLauncher::startsFromAThreadOfItsOwn() {
    // As a script run does: from a plain thread that ends right after.
    QTemporaryDir dir;
    DesktopProgramLauncher launcher;
    bool started = false, missing = true;
    std::thread run([&] {
        QString error;
        started = launcher.startProgram(QStringLiteral("touch ") + dir.filePath("t"), &error);
        missing = launcher.startProgram(QStringLiteral("pinkeys-no-such-program"), &error);
    });
    run.join();
    QVERIFY(started);
    QVERIFY(!missing);
    QTRY_VERIFY(QFile::exists(dir.filePath("t")));
}

void TestDesktopProgramLauncher::opensItemsWithTheDesktopsOpener() {
    // An opener of our own, first on the search path, writes down what it was asked to open.
    QTemporaryDir dir;
    const QString record = dir.filePath("opened.txt");
    QFile opener(dir.filePath("xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_CURRENT_DESKTOP");

    DesktopProgramLauncher launcher;
    const QString file = dir.filePath("doc.txt");
    launcher.openItem(file);
    launcher.openItem(QStringLiteral("https://www.example.com/a?b=c"));
    auto readRecord = [&record] {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(readRecord().count(u'\n'), 2, 5000);
    qputenv("PATH", path);
    if (!desktop.isEmpty())
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    const QStringList opened = readRecord().split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(opened.contains(QUrl::fromLocalFile(file).toString()) || opened.contains(file),
             qPrintable(readRecord()));
    QVERIFY2(opened.contains(QStringLiteral("https://www.example.com/a?b=c")), qPrintable(readRecord()));
}

} // namespace pinkeys
