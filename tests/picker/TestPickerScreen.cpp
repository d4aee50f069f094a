// The picker on a real X screen: the snapshot comes from the screen through QtScreenCapture while a
// full-screen pattern window shows a known picture. Run unscaled and with QT_SCALE_FACTOR=2; all
// positions here are device pixels.
#include "PickerTestSupport.h"

#include "picker/PickerCallers.h"
#include "picker/TForm2.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/linux/qt/QtScreenCapture.h"
#include "device/EventLog.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace pinkeys;

namespace {

// In device pixels, and the size of both the pattern image and the expected snapshot.
// initTestCase() compares the real screen with it first, because the positions in the tests are
// fixed numbers that assume this size.
const QSize ScreenSize(1280, 1024); // the Xvfb screen of the test
// QRect's right and bottom edges are inclusive, so this covers x 600 to 699 and y 400 to 499. It
// gives the colour readout a plain value to be checked against.
const QRect RedSquare(600, 400, 100, 100);

// Every pixel outside the red square tells its position.
QRgb PatternAt(int x, int y) {
    if (RedSquare.contains(x, y))
        return qRgb(255, 0, 0);
    // Red and green carry the low bytes of x and y, blue carries x's high bits in its upper nibble
    // and y's in its lower one. (1279, 1023) gives 255, 255 and 0x43, so a shift by a single pixel
    // changes the colour.
    return qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8));
}

// Covers the primary screen with PatternAt(), one image pixel to one device pixel at either scale
// factor.
class PatternWindow : public QWidget {
public:
    PatternWindow() : QWidget(nullptr, Qt::FramelessWindowHint) {
        // The image fills the whole window, so Qt need not clear the background before each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
        QScreen* screen = QGuiApplication::primaryScreen();
        // The geometry is in logical pixels: with a scale factor of 2, the 1280x1024 screen is
        // 640x512 here.
        setGeometry(screen->geometry());
        image_ = QImage(ScreenSize, QImage::Format_RGB32);
        for (int y = 0; y < image_.height(); ++y) {
            for (int x = 0; x < image_.width(); ++x)
                image_.setPixel(x, y, PatternAt(x, y));
        }
        // Without this ratio the image would be drawn in logical pixels, and at a scale factor of
        // 2 each image pixel would cover four screen pixels.
        image_.setDevicePixelRatio(screen->devicePixelRatio());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

private:
    QImage image_;
};

// The two controls of the main form from which the tests open the picker; runFrom() turns the
// value into the action.
enum class Caller { GetXY, Para };

} // namespace

// Lets the enum be a test data column for addColumn() and QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Caller)

class PickerScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickPicksPoint_data();
    void clickPicksPoint();
    void dragSavesRegion_data();
    void dragSavesRegion();
    void releaseOnPressRowKeepsPickerOpen();
    void rightButtonStartsNothing();
    void showsSnapshotAndLiveColour();
    void unwritableFileKeepsPickerOpen();

private:
    bool patternOnScreen();
    void runFrom(Caller caller);

    QtScreenCapture capture_;
    std::unique_ptr<PatternWindow> pattern_;
    FakeClock clock_;
    // Built from clock_, so clock_ must stay declared above it.
    EventLog log_{clock_};
    ScriptedDialogs dialogs_;
    // Declared after the log and the dialogs, and therefore destroyed before them.
    std::unique_ptr<TForm1> form_;
    // Set anew by init() for each test's form; use it only while that form lives.
    PickerCallers* callers_ = nullptr;
};

bool PickerScreenTest::patternOnScreen() {
    // The screen's first and last pixels, one point inside the red square, and (10, 20) and (109,
    // 69), the corner pixels of the region that the drag tests save.
    for (QPoint p : {QPoint(0, 0), QPoint(10, 20), QPoint(121, 45), QPoint(109, 69), QPoint(650, 450),
                     QPoint(1279, 1023)}) {
        if (capture_.livePixel(p.x(), p.y()) != PatternAt(p.x(), p.y()))
            return false;
    }
    return true;
}

void PickerScreenTest::initTestCase() {
    QCOMPARE(capture_.screenSize(), ScreenSize);
    pattern_ = std::make_unique<PatternWindow>();
    pattern_->show();
    QVERIFY(QTest::qWaitForWindowExposed(pattern_.get()));
    // An exposed window may not have reached the screen's pixels yet, so the pixels themselves are
    // polled.
    QTRY_VERIFY(patternOnScreen());
}

void PickerScreenTest::init() {
    // Drops answers and recorded boxes left by the test before.
    dialogs_ = ScriptedDialogs();
    // The main window starts hidden: when it is hidden, the desktop beneath needs a moment to repaint,
    // which the 500 ms wait gives in use and which the clock of the test skips.
    form_ = std::make_unique<TForm1>(true, log_);
    callers_ = new PickerCallers(*form_, dialogs_, clock_, capture_);
}

void PickerScreenTest::cleanup() {
    // The form goes first so that it no longer covers the pattern. The pattern is shown again
    // because showsSnapshotAndLiveColour() hides it, and the next test's snapshot needs it back on
    // the screen.
    form_.reset();
    pattern_->show();
    QTRY_VERIFY(patternOnScreen());
}

// Returns once the picker is closed, so a PickerDriver has to be set up before this call and
// results are checked after it.
void PickerScreenTest::runFrom(Caller caller) {
    if (caller == Caller::GetXY) {
        form_->btnGetXY->click();
    } else {
        form_->cbbOp->setCurrentText(QStringLiteral("鼠标点击坐标"));
        callers_->edtparaClick();
    }
}

void PickerScreenTest::clickPicksPoint_data() {
    QTest::addColumn<Caller>("caller");
    QTest::newRow("btnGetXY") << Caller::GetXY;
    QTest::newRow("edtpara") << Caller::Para;
}

void PickerScreenTest::clickPicksPoint() {
    QFETCH(Caller, caller);
    QSize snapshotSize;
    QRgb snapshotPixel = 0;
    qreal dpr = 0;
    // The picker is reachable only while the driver runs, so values are copied out here and
    // compared later. A failing QCOMPARE inside the lambda would leave only the lambda, not the
    // test.
    PickerDriver driver([&](TForm2& picker) {
        snapshotSize = picker.snapshot().size();
        snapshotPixel = picker.snapshot().pixel(120, 45);
        dpr = picker.devicePixelRatioF();
        PickerClick(picker, {120, 45});
    });
    runFrom(caller);

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                            : 1.0;
    QCOMPARE(dpr, scale);
    QCOMPARE(snapshotSize, ScreenSize);
    QCOMPARE(snapshotPixel, PatternAt(120, 45));
    QCOMPARE(form_->edtpara->text(), QStringLiteral("120,45"));
    // Both callers fill edtpara, but only btnGetXY writes the two coordinate fields; from edtpara
    // they keep their 0.
    QCOMPARE(form_->edtabsx->text(), caller == Caller::GetXY ? QStringLiteral("120") : QStringLiteral("0"));
    QCOMPARE(form_->edtabsy->text(), caller == Caller::GetXY ? QStringLiteral("45") : QStringLiteral("0"));
    QVERIFY(form_->isVisible());
}

// The far corner of a region is exclusive: dragging from (10, 20) to (110, 70) saves 100x50
// pixels, the last one being (109, 69). The "returned" column is compared only for btnGetXY, so
// the edtpara row leaves it at its default.
void PickerScreenTest::dragSavesRegion_data() {
    QTest::addColumn<Caller>("caller");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("lastMove");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QRect>("region"); // empty: no file
    QTest::addColumn<QPoint>("returned");
    QTest::newRow("yes") << Caller::GetXY << QPoint(10, 20) << QPoint(110, 70) << QPoint(110, 70) << true
                         << QRect(10, 20, 100, 50) << QPoint(110, 70);
    QTest::newRow("yes, dragged up and left")
        << Caller::GetXY << QPoint(110, 70) << QPoint(10, 20) << QPoint(10, 20) << true
        << QRect(10, 20, 100, 50) << QPoint(10, 20);
    QTest::newRow("yes, one pixel") << Caller::GetXY << QPoint(100, 100) << QPoint(101, 101)
                                    << QPoint(101, 101) << true << QRect(100, 100, 1, 1) << QPoint(101, 101);
    // Yes keeps the band's corner, No takes the release point.
    QTest::newRow("yes, released past the band")
        << Caller::GetXY << QPoint(10, 20) << QPoint(100, 60) << QPoint(110, 70) << true
        << QRect(10, 20, 100, 50) << QPoint(100, 60);
    QTest::newRow("no") << Caller::GetXY << QPoint(10, 20) << QPoint(100, 60) << QPoint(110, 70) << false
                        << QRect() << QPoint(110, 70);
    QTest::newRow("yes from edtpara") << Caller::Para << QPoint(10, 20) << QPoint(110, 70) << QPoint(110, 70)
                                      << true << QRect(10, 20, 100, 50) << QPoint();
}

void PickerScreenTest::dragSavesRegion() {
    QFETCH(Caller, caller);
    QFETCH(QPoint, press);
    QFETCH(QPoint, lastMove);
    QFETCH(QPoint, release);
    QFETCH(bool, yes);
    QFETCH(QRect, region);
    QFETCH(QPoint, returned);
    // The picker writes capimg.jpg to the current directory, so this must be in place before it
    // opens.
    TempCurrentDir dir;
    dialogs_.queueAnswer(yes);
    const QString para = form_->edtpara->text();
    PickerDriver driver([&](TForm2& picker) {
        PickerPress(picker, press);
        // A stop halfway, so the band is resized during the drag: (10, 20) to (110, 70) passes
        // through (60, 45).
        PickerMove(picker, (press + lastMove) / 2);
        PickerMove(picker, lastMove);
        PickerRelease(picker, release);
    });
    runFrom(caller);

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QVERIFY(form_->isVisible());
    QCOMPARE(dialogs_.texts(ScriptedDialogs::Kind::YesNo),
             std::vector<QString>{QStringLiteral("是否截图该区域？")});
    QCOMPARE(dialogs_.boxes().back().caption, QStringLiteral("信息"));
    QCOMPARE(form_->edtpara->text(), para);
    if (caller == Caller::GetXY) {
        QCOMPARE(form_->edtabsx->text(), QString::number(returned.x()));
        QCOMPARE(form_->edtabsy->text(), QString::number(returned.y()));
    }

    QFile file(dir.filePath(QStringLiteral("capimg.jpg")));
    // The file must exist exactly when the row names a region; answering No writes nothing.
    QCOMPARE(file.exists(), !region.isEmpty());
    if (region.isEmpty())
        return;
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The content is BMP in spite of the file's extension, which is why the format is named when
    // loading below.
    const BmpHeader h = ReadBmpHeader(bytes);
    QVERIFY(h.valid);
    QCOMPARE(h.infoSize, 40u);
    QCOMPARE(QSize(h.width, h.height), region.size());
    QImage saved;
    QVERIFY(saved.loadFromData(bytes, "BMP"));
    QCOMPARE(saved.pixel(0, 0), PatternAt(region.left(), region.top()));
    // QRect::right() and bottom() are the last pixels inside, 109 and 69 for the 100x50 region.
    QCOMPARE(saved.pixel(saved.width() - 1, saved.height() - 1), PatternAt(region.right(), region.bottom()));
}

// A drag from (100, 100) to (101, 100) spans no rows, so there is no region to ask about. The drag
// ends and the picker stays open, with the band left visible until the next press.
void PickerScreenTest::releaseOnPressRowKeepsPickerOpen() {
    // Each flag starts at the value the test rejects, so a step that never ran cannot pass.
    bool draggingAfterRelease = true;
    bool bandAfterRelease = false;
    bool bandAfterNextPress = true;
    PickerDriver driver([&](TForm2& picker) {
        PickerPress(picker, {100, 100});
        PickerMove(picker, {101, 100});
        PickerRelease(picker, {101, 100});
        draggingAfterRelease = picker.Dragging();
        bandAfterRelease = picker.bandShown();
        PickerPress(picker, {200, 200});
        bandAfterNextPress = picker.bandShown();
    });
    runFrom(Caller::GetXY);

    QVERIFY(driver.leftOpen());
    QVERIFY(dialogs_.texts(ScriptedDialogs::Kind::YesNo).empty());
    QVERIFY(!draggingAfterRelease);
    QVERIFY(bandAfterRelease);
    QVERIFY(!bandAfterNextPress);
    // Closed with its close command: the main window comes back with the last point.
    QVERIFY(form_->isVisible());
    QCOMPARE(form_->edtabsx->text(), QStringLiteral("200"));
    // Closing the picker hands back the last point to the coordinate fields but leaves edtpara
    // alone.
    QCOMPARE(form_->edtpara->text(), QStringLiteral("0,0"));
}

void PickerScreenTest::rightButtonStartsNothing() {
    bool startedDrag = true;
    bool openAfterRightClick = false;
    // With No, the picker returns the release point of the left drag, checked below as 110 and 70.
    dialogs_.queueAnswer(false);
    PickerDriver driver([&](TForm2& picker) {
        PickerPress(picker, {50, 50}, Qt::RightButton);
        PickerMove(picker, {80, 90}, Qt::RightButton);
        startedDrag = picker.Dragging() || picker.bandShown();
        PickerRelease(picker, {80, 90}, Qt::RightButton);
        openAfterRightClick = picker.isVisible() && dialogs_.boxes().size() == 1;
        // A right release ends a left drag as a left release would.
        PickerPress(picker, {10, 20});
        PickerMove(picker, {110, 70});
        PickerRelease(picker, {110, 70}, Qt::RightButton);
    });
    runFrom(Caller::GetXY);

    QVERIFY(!driver.leftOpen());
    QVERIFY(!startedDrag);
    QVERIFY(openAfterRightClick);
    QCOMPARE(dialogs_.texts(ScriptedDialogs::Kind::YesNo).size(), size_t(1));
    QCOMPARE(form_->edtabsx->text(), QStringLiteral("110"));
    QCOMPARE(form_->edtabsy->text(), QStringLiteral("70"));
}

// With the pattern window gone, what the screen shows is the picker alone: its snapshot drawn one pixel
// to one screen pixel. The colour readout reads that live screen.
void PickerScreenTest::showsSnapshotAndLiveColour() {
    bool showsSnapshot = false;
    QString coordinates;
    QString colour;
    PickerDriver driver([&](TForm2& picker) {
        // Returning early leaves showsSnapshot false, which fails the test after the picker
        // closes.
        if (!QTest::qWaitForWindowExposed(&picker))
            return;
        pattern_->hide();
        QElapsedTimer timer;
        timer.start();
        // Repainting takes a moment after the window is hidden. qWait() keeps events running so
        // that the picker can paint, and the loop gives up after five seconds with the last result
        // kept in showsSnapshot.
        while (!(showsSnapshot = patternOnScreen()) && timer.elapsed() < 5000)
            QTest::qWait(10);
        // Hovers with no button held, at a point inside the red square, hence the readout of
        // 255,0,0.
        PickerMove(picker, {650, 451}, Qt::NoButton);
        coordinates = picker.coordinateReadout();
        colour = picker.colourReadout();
    });
    runFrom(Caller::GetXY);

    QVERIFY(driver.leftOpen());
    QVERIFY(showsSnapshot);
    QCOMPARE(coordinates, QStringLiteral("X=650,Y=451       "));
    QCOMPARE(colour, QStringLiteral("颜色RGB：255,0,0    "));
}

void PickerScreenTest::unwritableFileKeepsPickerOpen() {
    TempCurrentDir dir;
    // A directory with the file's name makes opening it for writing fail, whatever rights the test
    // runs with.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("capimg.jpg")));
    dialogs_.queueAnswer(true);
    bool open = false;
    bool dragging = true;
    PickerDriver driver([&](TForm2& picker) {
        PickerPress(picker, {10, 20});
        PickerMove(picker, {110, 70});
        PickerRelease(picker, {110, 70});
        // After the failed save the drag is over but the picker is still there for another try;
        // the single error box must name the file.
        open = picker.isVisible();
        dragging = picker.Dragging();
    });
    runFrom(Caller::GetXY);

    QVERIFY(open);
    QVERIFY(!dragging);
    const std::vector<QString> errors = dialogs_.texts(ScriptedDialogs::Kind::Error);
    QCOMPARE(errors.size(), size_t(1));
    QVERIFY2(errors[0].contains(QStringLiteral("capimg.jpg")), qPrintable(errors[0]));
}

QTEST_MAIN(PickerScreenTest)
#include "TestPickerScreen.moc"
