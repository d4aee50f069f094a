/*
 * Tests the screen picker from its parts up to the whole flow. Pure functions for readouts and
 * geometry are checked against tables, and the BMP writer against real files in a temporary
 * current directory. The flow tests build the main window with a fake clock, scripted dialogs and
 * a fake screen, then click a control. The picker opens inside that click, so the PickerDriver
 * that will operate it has to be made first, and the results can be checked once the click
 * returns.
 */
#include "PickerTestSupport.h"

#include "device/EventLog.h"
#include "picker/PickerCallers.h"
#include "picker/PickerGeometry.h"
#include "picker/PickerReadouts.h"
#include "picker/RegionCapture.h"
#include "picker/RunScreenPicker.h"
#include "picker/TForm2.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeScreenCapture.h"
#include "platform/fake/ScriptedDialogs.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace pinkeys;

namespace {

// A picture of the size of the (offscreen) primary screen whose pixels tell their position.
QImage TestScreen() {
    // Red and green hold the low bytes of x and y, and blue holds their higher bits in its two
    // halves. (300, 260) gives red 44, green 4 and blue 17. Positions stay distinct up to 4095 in
    // both directions, so a shifted or mirrored picture cannot compare equal.
    QImage image(QGuiApplication::primaryScreen()->size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8)));
    }
    return image;
}

// While it lives, the file modes bind this thread even when it runs as root: the capabilities that let
// root write where the modes forbid it are out of its effective set. For other users it changes nothing.
class FileModesBindRoot {
public:
    // Changes the effective set and leaves the permitted one, which is what allows the destructor
    // to take the capabilities back. If the first call fails, nothing is changed and active()
    // stays false.
    FileModesBindRoot() {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Version 3 of the interface splits the capabilities over two words of 32 bits.
        // CAP_FOWNER, number 3, is bit 3 of word 0; one numbered 33 would be bit 1 of word 1.
        __user_cap_data_struct bound[2] = {saved_[0], saved_[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            bound[capability / 32].effective &= ~(1u << (capability % 32));
        active_ = ::syscall(SYS_capset, &header_, bound) == 0;
    }
    // Restores the saved sets if the constructor changed them, so early returns from the scope are
    // covered too.
    ~FileModesBindRoot() {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    bool active() const { return active_; }
    // Not copyable, since a copy's destructor would give the capabilities back while the first
    // object still lives.
    FileModesBindRoot(const FileModesBindRoot&) = delete;
    FileModesBindRoot& operator=(const FileModesBindRoot&) = delete;

private:
    // Process id 0 means the calling thread. Code that runs in other threads would keep its
    // capabilities.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

} // namespace

// Where a slot has a partner ending in _data, Qt Test calls that first and then runs the slot once
// for each row it made.
class PickerLogicTest : public QObject {
    Q_OBJECT
private slots:
    void readouts_data();
    void readouts();
    void captureRect_data();
    void captureRect();
    void deviceMapping_data();
    void deviceMapping();
    void bandStripsCoverOutlineOnly();
    void writesBmpFile();
    void reportsUnwritableFile_data();
    void reportsUnwritableFile();
    void runsInOrderAndClosesWithoutPick_data();
    void runsInOrderAndClosesWithoutPick();
    void edtparaClickNeedsCoordinateOperation_data();
    void edtparaClickNeedsCoordinateOperation();
};

// The trailing spaces belong to the expected text and must match exactly.
void PickerLogicTest::readouts_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QString>("coordinates");
    QTest::addColumn<QString>("colourText");
    QTest::newRow("origin, black") << 0 << 0 << qRgb(0, 0, 0) << "X=0,Y=0       "
                                   << "颜色RGB：0,0,0    ";
    QTest::newRow("corner, red") << 1279 << 1023 << qRgb(255, 0, 0) << "X=1279,Y=1023       "
                                 << "颜色RGB：255,0,0    ";
    QTest::newRow("mixed colour") << 120 << 45 << qRgb(1, 128, 254) << "X=120,Y=45       "
                                  << "颜色RGB：1,128,254    ";
    // The smallest int is written as a difference because 2147483648 does not fit an int. With its
    // sign it is also the longest text a coordinate can give, which tries the reserved capacity.
    QTest::newRow("negative") << -5 << -2147483647 - 1 << qRgb(9, 10, 11) << "X=-5,Y=-2147483648       "
                              << "颜色RGB：9,10,11    ";
}

void PickerLogicTest::readouts() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QRgb, colour);
    QString coordinateBuffer;
    QString colourBuffer;
    // Reserving first gives both strings storage of their own; the addresses taken below stay
    // valid as long as nothing reallocates.
    coordinateBuffer.reserve(ReadoutCapacity);
    colourBuffer.reserve(ReadoutCapacity);
    const QChar* coordinateData = coordinateBuffer.constData();
    const QChar* colourData = colourBuffer.constData();
    // Twice: a second value must replace the first, in the same storage.
    for (int round = 0; round < 2; ++round) {
        FormatCoordinateReadout(coordinateBuffer, x, y);
        FormatColourReadout(colourBuffer, ColourReadoutCaption(), colour);
    }
    QTEST(coordinateBuffer, "coordinates");
    QTEST(colourBuffer, "colourText");
    // The same addresses as before show that the functions wrote in place. A text longer than
    // ReadoutCapacity or a newly assigned string would change them.
    QCOMPARE(coordinateBuffer.constData(), coordinateData);
    QCOMPARE(colourBuffer.constData(), colourData);
}

// Whichever corner comes first, the region is the same. Its size is the difference of the corners:
// 110 - 10 = 100 wide and 70 - 20 = 50 high, so the far column and row are not part of it.
void PickerLogicTest::captureRect_data() {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<QRect>("region");
    QTest::newRow("down right") << QPoint(10, 20) << QPoint(110, 70) << QRect(10, 20, 100, 50);
    QTest::newRow("up left") << QPoint(110, 70) << QPoint(10, 20) << QRect(10, 20, 100, 50);
    QTest::newRow("up right") << QPoint(10, 70) << QPoint(110, 20) << QRect(10, 20, 100, 50);
    QTest::newRow("one pixel") << QPoint(100, 100) << QPoint(101, 101) << QRect(100, 100, 1, 1);
}

void PickerLogicTest::captureRect() {
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QTEST(CaptureRect(press, release), "region");
}

void PickerLogicTest::deviceMapping_data() {
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QPointF>("logical");
    QTest::addColumn<QPoint>("device");
    QTest::addColumn<QRect>("deviceRect");
    QTest::addColumn<QRect>("cover");
    QTest::newRow("unscaled") << 1.0 << QPointF(120, 45) << QPoint(120, 45) << QRect(7, 9, 3, 4)
                              << QRect(7, 9, 3, 4);
    // Device columns 121 to 123 span 60.5 to 62 in logical units, so the cover must start at 60
    // and be 2 wide. Row 45 spans 22.5 to 23, which gives top 22 and height 1.
    QTest::newRow("scale 2, odd pixel")
        << 2.0 << QPointF(60.5, 22.5) << QPoint(121, 45) << QRect(121, 45, 3, 1) << QRect(60, 22, 2, 1);
    // 2 / 1.5 has no exact binary form, so multiplying back by 1.5 may land beside 2; the mapping
    // still has to give row 2. Device pixel 3 spans 2 to 2.67 and is covered by logical pixel 2.
    QTest::newRow("scale 1.5") << 1.5 << QPointF(2, 2 / 1.5) << QPoint(3, 2) << QRect(3, 3, 1, 1)
                               << QRect(2, 2, 1, 1);
}

void PickerLogicTest::deviceMapping() {
    QFETCH(qreal, dpr);
    QFETCH(QPointF, logical);
    QFETCH(QRect, deviceRect);
    QTEST(ToDevicePixel(logical, dpr), "device");
    QTEST(LogicalCover(deviceRect, dpr), "cover");
}

void PickerLogicTest::bandStripsCoverOutlineOnly() {
    QRegion strips;
    // The corners come in reverse order on purpose: the strips must not depend on the direction of
    // the drag. Collecting them in a region makes overlaps at the corners harmless.
    for (const QRect& strip : BandOutlineStrips({110, 70}, {10, 20}, 2))
        strips += strip;
    for (int x = 10; x <= 110; ++x) {
        QVERIFY(strips.contains(QPoint(x, 20)));
        QVERIFY(strips.contains(QPoint(x, 70)));
    }
    for (int y = 20; y <= 70; ++y) {
        QVERIFY(strips.contains(QPoint(10, y)));
        QVERIFY(strips.contains(QPoint(110, y)));
    }
    // The middle must stay free, and so must a point three pixels in from the top left corner,
    // which limits how far the outline may reach inward.
    QVERIFY(!strips.contains(QPoint(60, 45)));
    QVERIFY(!strips.contains(QPoint(13, 23)));
}

void PickerLogicTest::writesBmpFile() {
    TempCurrentDir dir;
    const QString name = QString::fromUtf16(CaptureFileName);
    {
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Old content that must be replaced. Were the picture appended to it, both the header
        // check and the exact size of 54 + 304 * 50 = 15254 bytes would fail.
        old.write(QByteArray(5000, 'x'));
    }
    // Starts away from the screen's origin and has unequal sides, so a wrong offset or swapped
    // width and height shows up in the comparison.
    const QImage region = TestScreen().copy(10, 20, 101, 50);
    QCOMPARE(WriteBmpFile(region, name), QString());

    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const BmpHeader h = ReadBmpHeader(bytes);
    QVERIFY(h.valid);
    QCOMPARE(h.fileSize, quint32(bytes.size()));
    QCOMPARE(h.infoSize, 40u);
    // The pixels follow directly on the headers, 14 + 40 bytes, as 24-bit pictures carry no colour
    // table.
    QCOMPARE(h.pixelOffset, 54u);
    QCOMPARE(h.width, 101);
    QCOMPARE(h.height, 50); // bottom-up rows
    QCOMPARE(h.bitsPerPixel, quint16(24));
    QCOMPARE(h.compression, 0u);
    // Rows are padded to four bytes: 101 pixels of 3 bytes take 304.
    QCOMPARE(bytes.size(), 54 + 304 * 50);

    // Reads the file back through Qt's own BMP reader, which checks row order and colour order
    // together. Both pictures need the same format for the comparison.
    QImage loaded;
    QVERIFY(loaded.loadFromData(bytes, "BMP"));
    QCOMPARE(loaded.convertToFormat(QImage::Format_RGB32), region);
}

void PickerLogicTest::reportsUnwritableFile_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    // Each place refuses whoever runs the test, root included.
    QTest::newRow("read-only folder") << "read-only folder"
                                      << "Permission denied";
    // Qt names no reason for a temporary file name that is too long.
    QTest::newRow("longest name") << "longest name"
                                  << "";
    QTest::newRow("folder in its place") << "folder in its place"
                                         << "directory";
}

// A capture that cannot be written leaves an existing file as it was and names the file and the reason.
void PickerLogicTest::reportsUnwritableFile() {
    QFETCH(QString, place);
    QFETCH(QString, reason);
    TempCurrentDir dir;
    // 255 characters is the usual limit for a name on Linux file systems. The old file can
    // therefore be created, but a temporary name made longer than this one cannot.
    const QString name = place == "longest name" ? QString(255, u'c') : QString::fromUtf16(CaptureFileName);
    const QByteArray old("old capture");
    if (place == "folder in its place") {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // Kept so that the folder can be made writable again; the temporary directory could not be
    // emptied otherwise.
    const QFile::Permissions writable = QFileInfo(dir.path()).permissions();
    if (place == "read-only folder")
        QVERIFY(QFile::setPermissions(dir.path(), writable & ~(QFile::WriteOwner | QFile::WriteUser |
                                                               QFile::WriteGroup | QFile::WriteOther)));

    QString error;
    bool modesBind = true;
    {
        // The block confines the loss of capabilities to the write itself. They are back before
        // the permissions are restored.
        const FileModesBindRoot bindRoot;
        // File modes bind an ordinary user anyway, so this is false just for a root that could not
        // give up its capabilities.
        modesBind = bindRoot.active() || ::geteuid() != 0;
        error = WriteBmpFile(TestScreen().copy(0, 0, 4, 4), name);
    }
    // Restored before the skip and the checks, since each of them can leave the function.
    QFile::setPermissions(dir.path(), writable);
    if (place == "read-only folder" && !modesBind)
        QSKIP("root keeps its file capabilities here, so no folder is read-only to it");

    // The writer was given a bare name, yet the message has to show the full path.
    QVERIFY2(error.contains(QDir::toNativeSeparators(dir.filePath(name))), qPrintable(error));
    QVERIFY2(error.contains(reason, Qt::CaseInsensitive), qPrintable(error));
    // The message must not break off at the full-width colon with nothing after it.
    QVERIFY2(!error.endsWith(QStringLiteral("：")), qPrintable(error));
    if (place == "folder in its place") {
        QVERIFY(QFileInfo(dir.filePath(name)).isDir());
    } else {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }
    // Hidden entries are included, so a temporary file left behind by the failed write would be
    // found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{name});
}

void PickerLogicTest::runsInOrderAndClosesWithoutPick_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("close command") << false;
    QTest::newRow("Escape") << true;
}

// The prompt comes first, then the main window goes, then the wait, and only then the snapshot; a
// picker closed without a pick writes nothing, shows the main window again and returns (0, 0).
void PickerLogicTest::runsInOrderAndClosesWithoutPick() {
    QFETCH(bool, escape);
    FakeClock clock;
    ScriptedDialogs dialogs;
    FakeScreenCapture screen(TestScreen());
    EventLog eventLog(clock);
    TForm1 form(true, eventLog);
    auto* callers = new PickerCallers(form, dialogs, clock, screen);
    Q_UNUSED(callers);
    form.show();
    // Values unlike the expected ones: 7 has to turn into 0, while "3,4" has to stay as it is.
    form.edtabsx->setText(QStringLiteral("7"));
    form.edtpara->setText(QStringLiteral("3,4"));

    bool visibleAtPrompt = false;
    // -1 tells a callback that did not run from one that counted no snapshots.
    int grabsAtPrompt = -1;
    bool hiddenDuringWait = false;
    int grabsDuringWait = -1;
    // Runs as the prompt is shown and notes the state at that moment. It also places a callback at
    // 500 ms of fake time, which falls into the wait that should follow, to look at the window and
    // the snapshot count from inside it.
    dialogs.onShow = [&](const ScriptedDialogs::Box&) {
        visibleAtPrompt = form.isVisible();
        grabsAtPrompt = screen.grabCount();
        clock.after(500, &form, [&] {
            hiddenDuringWait = !form.isVisible();
            grabsDuringWait = screen.grabCount();
        });
    };
    bool fullScreen = false;
    bool onTop = false;
    QImage shown;
    // The state is recorded here and checked after the click, because a failed check inside the
    // callback would leave just the callback and not the test.
    PickerDriver driver([&](TForm2& picker) {
        fullScreen = picker.windowFlags().testFlag(Qt::FramelessWindowHint) &&
                     picker.windowState().testFlag(Qt::WindowFullScreen) &&
                     picker.geometry() == picker.screen()->geometry();
        onTop = picker.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Takes what the picker paints, to compare it with the fake screen's picture. This has to
        // happen before the picker is closed.
        shown = picker.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (escape)
            QTest::keyClick(&picker, Qt::Key_Escape);
        else
            picker.close();
    });
    // Runs the whole flow, from the prompt to the picker's close, before it returns.
    form.btnGetXY->click();

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QVERIFY(visibleAtPrompt);
    QCOMPARE(grabsAtPrompt, 0);
    QVERIFY(hiddenDuringWait);
    QCOMPARE(grabsDuringWait, 0);
    QCOMPARE(clock.waits(), std::vector<int>{500});
    // No callback left over means that the one placed at the prompt did fire during the wait.
    QCOMPARE(clock.pendingCallbacks(), 0);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Message),
             std::vector<QString>{QStringLiteral("请移动到目标位置后点击屏幕选择坐标")});
    QCOMPARE(screen.grabCount(), 1);
    QVERIFY(fullScreen);
    QVERIFY(onTop);
    QCOMPARE(shown, TestScreen());
    QVERIFY(form.isVisible());
    QCOMPARE(form.edtpara->text(), QStringLiteral("3,4"));
    // The (0, 0) of a picker closed without a pick goes to these two fields, and edtpara is left
    // alone.
    QCOMPARE(form.edtabsx->text(), QStringLiteral("0"));
    QCOMPARE(form.edtabsy->text(), QStringLiteral("0"));
}

// The operation is recognised by its text in either language, so both wordings of a coordinate
// operation and of another one are tried.
void PickerLogicTest::edtparaClickNeedsCoordinateOperation_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("picks");
    QTest::newRow("run program") << QStringLiteral("运行程序") << false;
    QTest::newRow("click at position") << QStringLiteral("鼠标点击坐标") << true;
    QTest::newRow("English run program") << QStringLiteral("Run program") << false;
    QTest::newRow("English click at") << QStringLiteral("Click at") << true;
}

void PickerLogicTest::edtparaClickNeedsCoordinateOperation() {
    QFETCH(QString, operation);
    QFETCH(bool, picks);
    FakeClock clock;
    ScriptedDialogs dialogs;
    FakeScreenCapture screen(TestScreen());
    EventLog eventLog(clock);
    TForm1 form(true, eventLog);
    new PickerCallers(form, dialogs, clock, screen);
    form.show();
    form.cbbOp->setCurrentText(operation);
    // A combo box that is not editable ignores a text it does not list; the test would then go on
    // with the wrong operation.
    QCOMPARE(form.cbbOp->currentText(), operation);

    // Clicks once at device pixel (120, 45). In the rows without a pick no picker appears, and the
    // driver simply polls until it is destroyed.
    PickerDriver driver([](TForm2& picker) { PickerClick(picker, {120, 45}); });
    QTest::mouseClick(form.edtpara, Qt::LeftButton);

    QCOMPARE(driver.ran(), picks);
    QCOMPARE(screen.grabCount(), picks ? 1 : 0);
    QCOMPARE(form.isVisible(), true);
    if (picks) {
        QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Message),
                 std::vector<QString>{QStringLiteral("请点击屏幕选择坐标")});
        // This way in writes the position as one text, "120,45", and leaves the separate
        // coordinate field at 0.
        QCOMPARE(form.edtpara->text(), QStringLiteral("120,45"));
        QCOMPARE(form.edtabsx->text(), QStringLiteral("0"));
    } else {
        // No prompt and no wait: the click did not even begin a pick.
        QVERIFY(dialogs.boxes().empty());
        QCOMPARE(clock.waits().size(), size_t(0));
    }
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(PickerLogicTest)
#include "TestPickerLogic.moc"
