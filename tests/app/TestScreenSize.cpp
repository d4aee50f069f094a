// The screen size that the tool shows in edtScrW and edtScrH and that the screen picker covers, on a
// real X screen at the scale factor this run was started with (QT_SCALE_FACTOR). Both must be the
// screen's size in device pixels, as the X server reports it, at every scale factor.
#include "app/FormCreate.h"
#include "device/EventLog.h"
#include "keyconfig/PinSlots.h"
#include "picker/TForm2.h"
#include "platform/AppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeGlobalHotkey.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/linux/qt/QtScreenCapture.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

// Xlib last: its macros clash with names in Qt's headers.
#include <X11/Xlib.h>

using namespace pinkeys;

class TestScreenSize : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void screenFieldsHoldDevicePixels();
    void pickerCoversTheScreen();

private:
    QSize xScreen_;
};

void TestScreenSize::initTestCase() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY2(x11, "runs on the xcb platform");
    Display* display = x11->display();
    xScreen_ = QSize(XDisplayWidth(display, XDefaultScreen(display)),
                     XDisplayHeight(display, XDefaultScreen(display)));
    qInfo("X screen %dx%d, scale factor %s, device pixel ratio %g", xScreen_.width(), xScreen_.height(),
          qgetenv("QT_SCALE_FACTOR").constData(), QGuiApplication::primaryScreen()->devicePixelRatio());
}

void TestScreenSize::screenFieldsHoldDevicePixels() {
    QTemporaryDir appDir;
    SetAppDirOverride(appDir.path());
    FakeClock clock;
    EventLog eventLog(clock);
    TForm1 form(true, eventLog);
    PinSlots pinSlots;
    FakeGlobalHotkey hotkey;
    FormCreate(form, pinSlots, hotkey);
    QCOMPARE(form.edtScrW->text(), QString::number(xScreen_.width()));
    QCOMPARE(form.edtScrH->text(), QString::number(xScreen_.height()));
    SetAppDirOverride({});
}

void TestScreenSize::pickerCoversTheScreen() {
    QtScreenCapture capture;
    QCOMPARE(capture.screenSize(), xScreen_);
    QWidget mainWindow;
    QLineEdit edtpara;
    ScriptedDialogs dialogs;
    const TForm2 picker(PickerContext{mainWindow, edtpara, capture, dialogs});
    QCOMPARE(picker.DesktopRect(), QRect(QPoint(0, 0), xScreen_));
    QCOMPARE(picker.snapshot().size(), xScreen_);
    // The far corner is on the screen, the pixel beyond it is not.
    QCOMPARE(capture.livePixel(xScreen_.width(), 0), qRgb(0, 0, 0));
}

QTEST_MAIN(TestScreenSize)
#include "TestScreenSize.moc"
