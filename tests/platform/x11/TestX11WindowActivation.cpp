/*
 * Checks that a window of another X client is found by its exact title and mapped, and that
 * nothing is touched without a display. Each test creates an unmapped window over a connection of
 * its own, asks for a title, and then reads the window's map state from the server.
 */
#include "TestX11WindowActivation.h"

#include "platform/linux/system/LockFileInstanceGuard.h"
#include "platform/linux/x11/X11WindowActivation.h"

#include <QDir>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pinkeys {
namespace {

const QString kRunningTitle = QStringLiteral("ZENKO配置软件");

// An unmapped top-level window of another X client, titled through _NET_WM_NAME or only WM_NAME.
class OtherClientWindow {
public:
    OtherClientWindow(const QByteArray& title, bool netWmName) : display_(XOpenDisplay(nullptr)) {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 100, 50, 0, 0, 0);
        // Both properties hold 8-bit units, so the length is a count of bytes, not characters.
        // UTF8_STRING marks the bytes as UTF-8, STRING as Latin-1.
        const auto* bytes = reinterpret_cast<const unsigned char*>(title.constData());
        if (netWmName) {
            XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                            XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace, bytes,
                            static_cast<int>(title.size()));
        } else {
            XChangeProperty(display_, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes,
                            static_cast<int>(title.size()));
        }
        // Waits until the server has handled the requests; the search uses another connection and
        // could otherwise look before the window or its title exists.
        XSync(display_, False);
    }
    ~OtherClientWindow() {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    bool mapped() const {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window_, &attributes);
        // A window that is mapped under an unmapped parent counts as mapped too.
        return attributes.map_state != IsUnmapped;
    }

private:
    Display* display_;
    Window window_ = 0;
};

} // namespace

void TestX11WindowActivation::mapsOnlyTheWindowWithThatTitle_data() {
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<bool>("netWmName");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("found");
    QTest::newRow("UTF-8 title") << kRunningTitle.toUtf8() << true << kRunningTitle << true;
    // The single byte E9 is é in Latin-1 but not valid UTF-8, so the row fails if WM_NAME is
    // decoded as UTF-8.
    QTest::newRow("Latin-1 WM_NAME only")
        << QByteArrayLiteral("Caf\xe9") << false << QStringLiteral("Caf\u00e9") << true;
    // One trailing blank is enough to make it another title: the whole text is compared, not its
    // start.
    QTest::newRow("title that only starts alike")
        << (kRunningTitle + u' ').toUtf8() << true << kRunningTitle << false;
    QTest::newRow("main window's own title") << QByteArrayLiteral("TRV530") << true << kRunningTitle << false;
}

void TestX11WindowActivation::mapsOnlyTheWindowWithThatTitle() {
    QFETCH(QByteArray, title);
    QFETCH(bool, netWmName);
    QFETCH(QString, search);
    QFETCH(bool, found);

    OtherClientWindow window(title, netWmName);
    QVERIFY(!window.mapped());
    QCOMPARE(ActivateX11WindowTitled(search), found);
    // Read once without waiting, so the mapping must have reached the server by the time the call
    // returns.
    QCOMPARE(window.mapped(), found);
}

void TestX11WindowActivation::noDisplayDoesNothing() {
    // Created while DISPLAY is still set. Its open connection outlives the change, which is why
    // mapped() can be asked at the end.
    OtherClientWindow window(kRunningTitle.toUtf8(), true);
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    LockFileInstanceGuard guard(QDir::tempPath());
    guard.activateWindowTitled(kRunningTitle);
    qputenv("DISPLAY", display);
    QVERIFY(!window.mapped());
}

} // namespace pinkeys
