// The picker as a Qt client of a real Wayland compositor (a headless sway of the test's own), where Qt's
// screen grab gives nothing: the snapshot comes from the real xdg-desktop-portal's Screenshot on a private
// session bus (the mock back end's picture of the desktop), and the picker's point, colour and region
// are that picture's.
#include "PickerTestSupport.h"

#include "device/EventLog.h"
#include "picker/PickerCallers.h"
#include "picker/TForm2.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/linux/qt/PortalScreenCapture.h"
#include "platform/linux/qt/QtScreenCapture.h"
#include "support/PortalBus.h"
#include "support/SwayHeadless.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace pinkeys;

namespace {

QRgb PatternAt(int x, int y) {
    return qRgb((x * 7) & 0xff, (y * 3) & 0xff, (x ^ y) & 0xff);
}

} // namespace

class TestPickerPortalWayland : public QObject {
    Q_OBJECT
public:
    explicit TestPickerPortalWayland(const SwayHeadless& sway) : sway_(sway) {}

private slots:
    void pickerWorksOnThePortalsImage();

private:
    const SwayHeadless& sway_;
};

void TestPickerPortalWayland::pickerWorksOnThePortalsImage() {
    if (!SwayHeadless::Installed())
        QSKIP("sway is not installed");
    QVERIFY2(sway_.running(), qPrintable(sway_.error()));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QtScreenCapture qtCapture;
    const QSize screen = qtCapture.screenSize();
    QVERIFY(!screen.isEmpty());
    // The condition the portal is there for: the compositor shows its pixels to no client.
    QVERIFY(qtCapture.grabScreen().isNull());

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("desktop.png"));
    QImage desktop(screen, QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x)
            desktop.setPixel(x, y, PatternAt(x, y));
    }
    QVERIFY(desktop.save(png));
    PortalBus bus({.screenshot = png});
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    const QDBusConnection connection = bus.connection();
    PortalScreenCapture capture(
        qtCapture, [connection] { return connection; }, std::chrono::seconds(10));

    FakeClock clock;
    EventLog log(clock);
    ScriptedDialogs dialogs;
    TForm1 form(true, log);
    new PickerCallers(form, dialogs, clock, capture);
    TempCurrentDir current;
    dialogs.queueAnswer(true);
    QImage snapshot;
    QRgb live = 0;
    PickerDriver driver([&](TForm2& picker) {
        snapshot = picker.snapshot();
        live = capture.livePixel(33, 44);
        PickerPress(picker, {10, 20});
        PickerMove(picker, {40, 60});
        PickerRelease(picker, {40, 60});
    });
    form.btnGetXY->click();

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(snapshot.size(), screen);
    QCOMPARE(snapshot.pixel(33, 44), PatternAt(33, 44));
    QCOMPARE(live, PatternAt(33, 44));
    QCOMPARE(form.edtabsx->text(), QStringLiteral("40"));
    QCOMPARE(form.edtabsy->text(), QStringLiteral("60"));
    QImage saved;
    QVERIFY(saved.load(current.filePath(QStringLiteral("capimg.jpg")), "BMP"));
    QCOMPARE(saved.size(), QSize(30, 40));
    QCOMPARE(saved.pixel(0, 0), PatternAt(10, 20));
    QCOMPARE(saved.pixel(29, 39), PatternAt(39, 59));
}

int main(int argc, char** argv) {
    // The compositor comes first: the application connects to it as it starts.
    const SwayHeadless sway;
    if (sway.running())
        sway.exportEnvironment();
    QApplication app(argc, argv);
    TestPickerPortalWayland test(sway);
    return QTest::qExec(&test, argc, argv);
}

#include "TestPickerPortalWayland.moc"
