// The real Linux HID controller (libudev enumeration and monitor, sysfs fallbacks, hidraw nodes and their
// reader threads) driving the device link and the main window, on devices mocked by umockdev. Runs under
// the umockdev preload library, which CTest sets.

#include "MockHidrawBed.h"

#include "core/LogLine.h"
#include "device/DeviceIds.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "platform/AppPaths.h"
#include "platform/CatchingApplication.h"
#include "platform/HidController.h"
#include "platform/fake/FakeClock.h"
#include "platform/linux/hid/HidrawController.h"
#include "ui/DeviceListBinding.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pinkeys {
namespace {

// 64-byte input and output reports of the vendor page, no report IDs: what the device describes.
const char* const kDeviceDescriptor =
    "0600ff0901a101 09021500 26ff00 7508 9540 8102 09031500 26ff00 7508 9540 9102 c0";
const char* const kBootKeyboard =
    "05010906a101"
    "050719e029e71500250175019508810295017508810195057501050819012905910295017503"
    "91019506750815002565050719002965 8100c0";
const QString kAccessLine = QStringLiteral("无法读写设备，请安装 udev 规则 70-pinkeys.rules 后重新插入设备");

MockHidrawBed::Device Pinkeys(const char* serial, MockHidrawBed::Node node = MockHidrawBed::Node::Stream) {
    return {0x5131, 0x2019, serial, kDeviceDescriptor, node};
}

MockHidrawBed::Device Keyboard() {
    return {0x046D, 0xC31C, "", kBootKeyboard, MockHidrawBed::Node::Stream};
}

// The 64-byte report of the given leading bytes, as the device sends it.
QByteArray DeviceReport(const char* hex) {
    const QByteArray head = QByteArray::fromHex(hex);
    return head + QByteArray(64 - head.size(), '\0');
}

// The bytes the tool wrote to a node: report-ID byte 0, the command, zeros up to the 65-byte report.
QByteArray Written(const char* hex) {
    return '\0' + DeviceReport(hex);
}

// The bytes waiting at the device's end of a node.
int Waiting(int end) {
    int count = 0;
    return ::ioctl(end, FIONREAD, &count) == 0 ? count : -1;
}

// Takes the bytes waiting at the device's end of a node.
QByteArray Take(int end) {
    QByteArray bytes(std::max(Waiting(end), 0), '\0');
    const ssize_t n = bytes.isEmpty() ? 0 : ::read(end, bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.truncate(std::max<qsizetype>(n, 0));
    return bytes;
}

bool WriteToNode(int end, const QByteArray& report) {
    return ::write(end, report.constData(), static_cast<std::size_t>(report.size())) == report.size();
}

QString Hex(const QByteArray& bytes) {
    QString out;
    for (char b : bytes)
        out += QString::asprintf("%02X ", static_cast<unsigned char>(b));
    return out;
}

// What the controller lists of each device, one line each.
QStringList Listed(HidController& controller) {
    QStringList lines;
    controller.enumerate([&lines](HidDevice& device, int) {
        lines << QString::asprintf("%04X:%04X in %d out %d %s SID:", device.vendorId(), device.productId(),
                                   device.inputReportLength(), device.outputReportLength(),
                                   device.readWriteAccess() ? "rw" : "no access") +
                     device.serialNumber();
        return true;
    });
    return lines;
}

// The tool's main window and device link over the real Linux controller; the log as texts without time
// stamps. Make it after the test bed: the controller's udev monitor belongs to the bed it starts in.
struct Rig {
    Rig() : eventLog(clock), form(true, eventLog), session(controller, eventLog), deviceList(form, session) {
        const qsizetype stamp = FormatLogLine(clock.now(), QString()).size();
        QObject::connect(&form, &TForm1::lineLogged,
                         [this, stamp](const QString& line) { log << line.mid(stamp); });
        form.show();
    }

    FakeClock clock;
    EventLog eventLog;
    TForm1 form;
    HidrawController controller{HidIds{DeviceVendorId, DeviceProductId}};
    DeviceSession session;
    DeviceListBinding deviceList;
    QStringList log;
};

} // namespace

class TestHidrawDeviceSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (!MockHidrawBed::preloaded())
            QFAIL("run under the umockdev preload library (LD_PRELOAD=libumockdev-preload.so.0)");
    }
    void init() {
        appDir = std::make_unique<QTemporaryDir>();
        SetAppDirOverride(appDir->path());
        // Product mode: every write and read is logged raw.
        QFile marker(appDir->filePath(".key"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        bed = std::make_unique<MockHidrawBed>();
    }
    void cleanup() {
        bed.reset();
        SetAppDirOverride(QString());
        appDir.reset();
    }

    // Without access to the nodes' ioctls (a stream node has none), identifiers, serial and report sizes
    // come from the hid device's HID_ID, HID_UNIQ and report_descriptor; the unrelated keyboard is listed
    // by the controller, from sysfs alone, but not by the tool, and its node is never opened.
    void listsTheDeviceFromSysfs() {
        bed->plug(0, Keyboard());
        bed->plug(1, Pinkeys("PK-0042"));
        Rig rig;
        QTRY_COMPARE(rig.form.DevListBox->count(), 1);

        QCOMPARE(Listed(rig.controller),
                 (QStringList{"046D:C31C in 9 out 2 rw SID:", "5131:2019 in 65 out 65 rw SID:PK-0042"}));
        QCOMPARE(rig.form.DevListBox->item(0)->text(),
                 QStringLiteral("Device VID=5131 PID=2019  SID:PK-0042"));
        // The identity request, report-ID byte first, at the device's node and nowhere else.
        const QByteArray request = Written("22000022");
        QTRY_COMPARE(Waiting(bed->deviceEnd(1)), 65);
        QCOMPARE(Take(bed->deviceEnd(1)), request);
        QCOMPARE(Waiting(bed->deviceEnd(0)), 0);
        QCOMPARE(rig.log,
                 (QStringList{"检测到设备已连接", "VID=5131 PID=2019 ", "W 00  " + Hex(request.mid(1))}));
        QCOMPARE(bed->opens(0), 0);
        QVERIFY(bed->opens(1) > 0);
    }

    // A button click writes through the node; what the device writes into its node reaches the dispatcher.
    // The tool then goes away with reports still coming in: the reader stops without waiting for them.
    void reportsBothWays() {
        bed->plug(0, Pinkeys("PK-0042"));
        Rig rig;
        const int end = bed->deviceEnd(0);
        QTRY_COMPARE(Waiting(end), 65);
        QCOMPARE(Take(end), Written("22000022"));

        rig.form.edtDevid->setText(QStringLiteral("7"));
        QTest::mouseClick(rig.form.btnReadDEVID, Qt::LeftButton);
        QCOMPARE(rig.form.edtDevid->text(), QString());
        QTRY_COMPARE(Waiting(end), 65);
        QCOMPARE(Take(end), Written("22000022"));

        rig.log.clear();
        const QByteArray answer = DeviceReport("2200000001020000");
        QVERIFY(WriteToNode(end, answer));
        QTRY_COMPARE(rig.form.edtDevid->text(), QStringLiteral("513"));
        QCOMPARE(rig.log, (QStringList{"R 00  " + Hex(answer), "01 02 00 00"}));

        for (int i = 0; i < 20; ++i)
            QVERIFY(WriteToNode(end, answer));
    }

    // An exception from what a report sets off reaches the event loop (the error box); the reader reads on.
    void throwingHandlerLeavesTheReaderReading() {
        bed->plug(0, Pinkeys("PK-0042"));
        Rig rig;
        std::vector<int> runs;
        QObject::connect(&rig.session, &DeviceSession::scriptRequested, [&runs](DeviceSession::Id, int pin) {
            runs.push_back(pin);
            if (pin == 3)
                throw std::runtime_error("no script for pin 3");
        });
        const int end = bed->deviceEnd(0);
        QTRY_COMPARE(Waiting(end), 65);
        Take(end);
        CaughtErrors().clear();

        QVERIFY(WriteToNode(end, DeviceReport("2403")));
        QTRY_COMPARE(CaughtErrors(), QStringList{"no script for pin 3"});
        QVERIFY(WriteToNode(end, DeviceReport("2405")));
        QTRY_COMPARE(runs, (std::vector<int>{3, 5}));
    }

    // A remove uevent empties the list, an add brings the device back (on a new node, as a replug can),
    // bound and asked for its identity again; the keyboard's events change nothing the tool lists, and no
    // rebuild of the list opens the keyboard's node.
    void followsHotplug() {
        bed->plug(0, Keyboard());
        Rig rig;
        QSignalSpy changes(&rig.controller, &HidController::deviceChange);
        QTRY_COMPARE(changes.count(), 1);
        QCOMPARE(rig.form.DevListBox->count(), 0);

        bed->plug(1, Pinkeys("PK-0042"));
        QTRY_COMPARE(rig.form.DevListBox->count(), 1);
        QTRY_COMPARE(Waiting(bed->deviceEnd(1)), 65);
        QCOMPARE(Take(bed->deviceEnd(1)), Written("22000022"));

        bed->unplug(1);
        QTRY_COMPARE(rig.form.DevListBox->count(), 0);
        QCOMPARE(Listed(rig.controller), QStringList{"046D:C31C in 9 out 2 rw SID:"});

        // Two devices plugged in together: one rebuild, one signal, one request to the first entry's.
        const qsizetype changesBeforeBurst = changes.count();
        bed->plug(2, Pinkeys("PK-0042"));
        bed->plug(3, Pinkeys("PK-0043"));
        QTRY_COMPARE(rig.form.DevListBox->count(), 2);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(changes.count(), changesBeforeBurst + 1);
        QTRY_COMPARE(Waiting(bed->deviceEnd(2)), 65);
        QCOMPARE(Take(bed->deviceEnd(2)), Written("22000022"));

        bed->unplug(3);
        QTRY_COMPARE(rig.form.DevListBox->count(), 1);
        QTRY_COMPARE(Waiting(bed->deviceEnd(2)), 65);
        QCOMPARE(Take(bed->deviceEnd(2)), Written("22000022"));
        QVERIFY(WriteToNode(bed->deviceEnd(2), DeviceReport("2200000002010000")));
        QTRY_COMPARE(rig.form.edtDevid->text(), QStringLiteral("258"));

        QCOMPARE(bed->opens(0), 0);
        const int before = rig.form.DevListBox->count();
        const qsizetype changesBefore = changes.count();
        bed->unplug(0);
        QTRY_COMPARE(changes.count(), changesBefore + 1);
        QCOMPARE(rig.form.DevListBox->count(), before);
        QCOMPARE(Listed(rig.controller), QStringList{"5131:2019 in 65 out 65 rw SID:PK-0042"});
    }

    // A node that answers the hidraw ioctls: identifiers and report sizes come from the node, where sysfs
    // has neither; reports go both ways through it as through any other.
    void listsTheDeviceFromTheNodesIoctls() {
        bed->plug(0, Pinkeys("PK-0003", MockHidrawBed::Node::StreamWithIoctls));
        Rig rig;
        QTRY_COMPARE(rig.form.DevListBox->count(), 1);
        QCOMPARE(Listed(rig.controller), QStringList{"5131:2019 in 65 out 65 rw SID:PK-0003"});

        const int end = bed->deviceEnd(0);
        QTRY_COMPARE(Waiting(end), 65);
        QCOMPARE(Take(end), Written("22000022"));
        QVERIFY(WriteToNode(end, DeviceReport("2200000003000000")));
        QTRY_COMPARE(rig.form.edtDevid->text(), QStringLiteral("3"));
    }

    // A node the tool cannot open: the device is still listed from sysfs, without access, and the log
    // tells once how to get access.
    void unopenableNodeGivesTheAccessLine() {
        Rig rig;
        bed->plug(0, Pinkeys("PK-0001", MockHidrawBed::Node::Unopenable));
        QTRY_COMPARE(rig.form.DevListBox->count(), 1);
        QCOMPARE(Listed(rig.controller), QStringList{"5131:2019 in 65 out 65 no access SID:PK-0001"});
        QCOMPARE(rig.log.mid(0, 2), (QStringList{"检测到设备已连接", kAccessLine}));

        bed->plug(1, Pinkeys("PK-0002", MockHidrawBed::Node::Unopenable));
        QTRY_COMPARE(rig.form.DevListBox->count(), 2);
        QCOMPARE(rig.log.count(kAccessLine), 1);
    }

private:
    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<MockHidrawBed> bed;
};

} // namespace pinkeys

int main(int argc, char** argv) {
    pinkeys::CatchingApplication<QApplication> app(argc, argv);
    pinkeys::TestHidrawDeviceSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestHidrawDeviceSession.moc"
