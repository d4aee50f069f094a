// The picker on a desktop whose screen no client may read (Qt's grab gives nothing, as on Wayland): the
// snapshot comes from the real xdg-desktop-portal's Screenshot on a private session bus, whose mock back
// end hands out a picture of the whole desktop, and the picker works on it as on X11: the point, the
// colour and the region saved to capimg.jpg; a shot at twice the screen's pixels (a desktop that scales
// by 2) lands pixel for pixel; the portal's file does not stay behind; no portal leaves the picker on
// black.
#include "PickerTestSupport.h"

#include "device/EventLog.h"
#include "picker/PickerCallers.h"
#include "picker/TForm2.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/linux/qt/PortalScreenCapture.h"
#include "platform/linux/qt/ScreenPixels.h"
#include "support/PortalBus.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace pinkeys;

namespace {

// Every pixel tells its position on the screen.
QRgb PatternAt(int x, int y) {
    return qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8));
}

// The desktop's picture at `scale` shot pixels per screen pixel.
QImage DesktopShot(QSize screen, int scale) {
    QImage image(screen * scale, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, PatternAt(x / scale, y / scale));
    }
    return image;
}

// Qt's capture where the desktop shows its pixels to no client: a screen of the primary's size whose
// snapshot is null and whose live colour is black.
class UnreadableScreen : public ScreenCapture {
public:
    QImage grabScreen() override {
        ++grabs;
        return {};
    }
    QRgb livePixel(int, int) override { return qRgb(0, 0, 0); }
    QSize screenSize() const override { return PrimaryScreenDevicePixelSize(); }
    int grabs = 0;
};

} // namespace

class TestPickerPortal : public QObject {
    Q_OBJECT
private slots:
    void pickerWorksOnThePortalsImage_data();
    void pickerWorksOnThePortalsImage();
    void withoutAPortalThePickerShowsBlack();
    void shotsArePartedAndScaled_data();
    void shotsArePartedAndScaled();
};

void TestPickerPortal::pickerWorksOnThePortalsImage_data() {
    QTest::addColumn<int>("scale");
    QTest::newRow("shot at the screen's pixels") << 1;
    QTest::newRow("shot at twice the screen's pixels") << 2;
}

void TestPickerPortal::pickerWorksOnThePortalsImage() {
    QFETCH(int, scale);
    const QSize screen = PrimaryScreenDevicePixelSize();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("desktop.png"));
    QVERIFY(DesktopShot(screen, scale).save(png));
    PortalBus bus({.screenshot = png});
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    UnreadableScreen qtScreen;
    const QDBusConnection connection = bus.connection();
    PortalScreenCapture capture(
        qtScreen, [connection] { return connection; }, std::chrono::seconds(10));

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
        PickerMove(picker, {121, 45}, Qt::NoButton);
        live = capture.livePixel(121, 45);
        PickerPress(picker, {10, 20});
        PickerMove(picker, {60, 50});
        PickerRelease(picker, {60, 50});
    });
    form.btnGetXY->click();

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(qtScreen.grabs, 1);
    QCOMPARE(snapshot.size(), screen);
    for (const QPoint p : {QPoint(0, 0), QPoint(121, 45), QPoint(screen.width() - 1, screen.height() - 1)})
        QCOMPARE(snapshot.pixel(p), PatternAt(p.x(), p.y()));
    QCOMPARE(live, PatternAt(121, 45));
    QCOMPARE(form.edtabsx->text(), QStringLiteral("60"));
    QCOMPARE(form.edtabsy->text(), QStringLiteral("50"));
    QImage saved;
    QVERIFY(saved.load(current.filePath(QStringLiteral("capimg.jpg")), "BMP"));
    QCOMPARE(saved.size(), QSize(50, 30));
    QCOMPARE(saved.pixel(0, 0), PatternAt(10, 20));
    QCOMPARE(saved.pixel(49, 29), PatternAt(59, 49));

    // Asked without a dialog; the file the portal made is gone.
    QStringList shots;
    for (const PortalCall& call : bus.calls()) {
        if (call.method == QStringLiteral("Screenshot"))
            shots << call.arguments.join(u' ');
    }
    QCOMPARE(shots.size(), 1);
    QVERIFY2(shots[0].startsWith(QStringLiteral("False ")), qPrintable(shots[0]));
    QVERIFY(!QFile::exists(shots[0].section(u' ', 1)));
    QVERIFY(capture.lastError().isEmpty());
}

void TestPickerPortal::withoutAPortalThePickerShowsBlack() {
    UnreadableScreen qtScreen;
    // No session bus at all.
    PortalScreenCapture capture(
        qtScreen, [] { return QDBusConnection(QStringLiteral("nowhere")); }, std::chrono::seconds(2));
    FakeClock clock;
    EventLog log(clock);
    ScriptedDialogs dialogs;
    TForm1 form(true, log);
    new PickerCallers(form, dialogs, clock, capture);
    QRgb shown = 1;
    PickerDriver driver([&](TForm2& picker) {
        shown = picker.snapshot().pixel(5, 5);
        PickerClick(picker, {5, 6});
    });
    form.btnGetXY->click();
    QVERIFY(driver.ran());
    QCOMPARE(shown, qRgb(0, 0, 0));
    QCOMPARE(form.edtpara->text(), QStringLiteral("5,6"));
    QVERIFY(!capture.lastError().isEmpty());
}

void TestPickerPortal::shotsArePartedAndScaled_data() {
    QTest::addColumn<QSize>("shot");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QSize>("device");
    QTest::addColumn<QRect>("part"); // of the shot, before resizing to `device`
    QTest::newRow("one screen") << QSize(1920, 1080) << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1920, 1080)
                                << QSize(1920, 1080) << QRect(0, 0, 1920, 1080);
    QTest::newRow("one screen scaled by 2")
        << QSize(2560, 1440) << QRect(0, 0, 1280, 720) << QRect(0, 0, 1280, 720) << QSize(2560, 1440)
        << QRect(0, 0, 2560, 1440);
    QTest::newRow("primary right of another")
        << QSize(3200, 1080) << QRect(0, 0, 3200, 1080) << QRect(1280, 0, 1920, 1080) << QSize(1920, 1080)
        << QRect(1280, 0, 1920, 1080);
    QTest::newRow("desktop left of the primary")
        << QSize(3840, 1080) << QRect(-1920, 0, 3840, 1080) << QRect(0, 0, 1920, 1080) << QSize(1920, 1080)
        << QRect(1920, 0, 1920, 1080);
    QTest::newRow("shot at 2, primary at 1")
        << QSize(6400, 2160) << QRect(0, 0, 3200, 1080) << QRect(0, 0, 1280, 1024) << QSize(1280, 1024)
        << QRect(0, 0, 2560, 2048);
}

void TestPickerPortal::shotsArePartedAndScaled() {
    QFETCH(QSize, shot);
    QFETCH(QRect, desktop);
    QFETCH(QRect, primary);
    QFETCH(QSize, device);
    QFETCH(QRect, part);
    // A shot whose every pixel tells its own position.
    QImage image(shot, QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); y += 1) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            line[x] = PatternAt(x, y);
    }
    const QImage screen = PrimaryScreenOfShot(image, desktop, primary, device);
    QCOMPARE(screen.size(), device);
    QCOMPARE(screen.format(), QImage::Format_RGB32);
    QCOMPARE(screen.devicePixelRatio(), 1.0);
    QCOMPARE(screen.pixel(0, 0), PatternAt(part.left(), part.top()));
    const QPoint last(device.width() - 1, device.height() - 1);
    const QPoint lastOfPart(part.left() + last.x() * part.width() / device.width(),
                            part.top() + last.y() * part.height() / device.height());
    const QRgb got = screen.pixel(last);
    // Nearest-pixel resizing takes one of the shot's pixels of the last screen pixel.
    bool fromTheLastPixel = false;
    for (int dy = 0; dy < part.height() / device.height() + 1 && !fromTheLastPixel; ++dy) {
        for (int dx = 0; dx < part.width() / device.width() + 1; ++dx) {
            if (got == PatternAt(lastOfPart.x() + dx, lastOfPart.y() + dy))
                fromTheLastPixel = true;
        }
    }
    QVERIFY(fromTheLastPixel);
    QVERIFY(PrimaryScreenOfShot(QImage(), desktop, primary, device).isNull());
}

QTEST_MAIN(TestPickerPortal)
#include "TestPickerPortal.moc"
