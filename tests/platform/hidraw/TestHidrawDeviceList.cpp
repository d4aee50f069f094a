/*
 * Runs a HidrawDeviceList against FIFOs in a temporary directory, so that ordering, reservation
 * and report traffic are checked without hardware. The tests make nodes with makeNode(), describe
 * them with infoFor() and hand them to update() as the full set now plugged in. checkOut() then
 * reserves a device by index and checkIn() gives it back; in between, the tests write reports and
 * set data handlers.
 */
#include "TestHidrawDeviceList.h"

#include "platform/linux/hid/HidrawDeviceList.h"

#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using pinkeys::HidDevice;
using pinkeys::HidrawDeviceInfo;
using pinkeys::HidrawDeviceList;

namespace {

// Builds what enumeration would report for a node. The syspath comes from the last part of the
// path, so a node ending in /hidraw2 gets /sys/devices/test/hidraw2, and the same name gives the
// same syspath again.
HidrawDeviceInfo infoFor(const QString& devnode, bool access = true) {
    HidrawDeviceInfo info;
    info.syspath = QStringLiteral("/sys/devices/test/") + devnode.section(QLatin1Char('/'), -1);
    info.devnode = devnode;
    info.vendorId = 0x5131;
    info.productId = 0x2019;
    info.inputReportLength = 65;
    info.outputReportLength = 65;
    info.readWriteAccess = access;
    return info;
}

} // namespace

void TestHidrawDeviceList::init() {
    QVERIFY(dir_.isValid());
}

// A FIFO opened read/write stands in for a hidraw node.
QString TestHidrawDeviceList::makeNode(const QString& name) {
    // The tests share dir_ and reuse names such as hidraw1. mkfifo() fails on a path that exists,
    // so an old node is removed first.
    const QString path = dir_.filePath(name);
    ::unlink(path.toLocal8Bit().constData());
    return ::mkfifo(path.toLocal8Bit().constData(), 0600) == 0 ? path : QString();
}

void TestHidrawDeviceList::ordersByNodeAndReservesOnce() {
    HidrawDeviceList list;
    // Given in reverse on purpose: sorted as text, hidraw10 would come before hidraw2, so the
    // order must follow the number.
    list.update({infoFor(makeNode("hidraw10")), infoFor(makeNode("hidraw2")), infoFor(makeNode("hidraw1"))});
    QCOMPARE(list.size(), 3);
    QVERIFY(list.at(0).info().devnode.endsWith("/hidraw1"));
    QVERIFY(list.at(1).info().devnode.endsWith("/hidraw2"));
    QVERIFY(list.at(2).info().devnode.endsWith("/hidraw10"));

    HidDevice* first = list.checkOut(0);
    QCOMPARE(first, &list.at(0));
    QCOMPARE(list.checkOut(0), nullptr);
    QCOMPARE(list.checkOut(-1), nullptr);
    QCOMPARE(list.checkOut(3), nullptr);
    list.checkIn(first);
    QCOMPARE(list.checkOut(0), first);
}

void TestHidrawDeviceList::reservedDeviceOutlivesUnplug() {
    const HidrawDeviceInfo info = infoFor(makeNode("hidraw0"));
    HidrawDeviceList list;
    list.update({info});
    HidDevice* device = list.checkOut(0);
    QVERIFY(device != nullptr);

    // Still plugged in: the same object stays listed and reserved.
    list.update({info, infoFor(makeNode("hidraw1"))});
    QCOMPARE(&list.at(0), device);
    QCOMPARE(list.checkOut(0), nullptr);

    // The device leaves the list, but the pointer handed out must stay usable until checkIn(), so
    // the write still takes both bytes.
    list.update({});
    QCOMPARE(list.size(), 0);
    const std::uint8_t report[2] = {0, 0x22};
    QCOMPARE(device->write(report, 2), 2);
    device->setDataHandler([](HidDevice&, std::uint8_t, const std::uint8_t*, int) {});
    list.checkIn(device);

    // No HidDevice is behind this pointer, so the list may compare it but not follow it. Unknown
    // and null pointers are both ignored.
    int unknown = 0;
    list.checkIn(reinterpret_cast<HidDevice*>(&unknown));
    list.checkIn(nullptr);
}

void TestHidrawDeviceList::deviceWritesAndReadsItsNode() {
    const QString node = makeNode("hidraw0");
    HidrawDeviceList list;
    list.update({infoFor(node)});
    HidDevice* device = list.checkOut(0);
    QVERIFY(device != nullptr && device->readWriteAccess());
    // Opening a FIFO for reading and writing does not wait for another side, and with O_NONBLOCK a
    // read with nothing queued fails instead of hanging the test.
    const int peer = ::open(node.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(peer >= 0);

    std::vector<std::uint8_t> report(65, 0);
    report[1] = 0x22;
    report[4] = 0x22;
    // A FIFO has one queue for both directions, so the report is read back before a handler is
    // set; with a reader on the device, either side could take it.
    QCOMPARE(device->write(report.data(), 65), 65);
    // Larger than the report, so that surplus bytes would show up as a count above 65.
    std::vector<std::uint8_t> onWire(100, 0xEE);
    QCOMPARE(::read(peer, onWire.data(), onWire.size()), ssize_t{65});
    onWire.resize(65);
    QCOMPARE(onWire, report);

    HidDevice* from = nullptr;
    std::vector<std::uint8_t> received;
    int reportId = -1;
    device->setDataHandler([&](HidDevice& d, std::uint8_t id, const std::uint8_t* data, int count) {
        from = &d;
        reportId = id;
        received.assign(data, data + count);
    });
    // The first byte, 0x24, must arrive as data under report ID 0 and not be taken for an ID
    // itself.
    const std::uint8_t input[3] = {0x24, 0x03, 0x01};
    QCOMPARE(::write(peer, input, 3), ssize_t{3});
    QTRY_COMPARE(received.size(), std::size_t{3});
    QCOMPARE(from, device);
    QCOMPARE(reportId, 0);
    QCOMPARE(received, std::vector<std::uint8_t>(input, input + 3));

    list.checkIn(device);
    ::close(peer);
}

void TestHidrawDeviceList::deviceWithoutAccess() {
    HidrawDeviceList list;
    // Enumeration saw access, but the node is gone by the time it is reserved.
    list.update({infoFor(dir_.filePath("missing"), true), infoFor(makeNode("hidraw1"), false)});
    // Index 0 is the missing node, index 1 the one without access. Both can be reserved, but
    // writes take 0 bytes and setting a handler must do no harm.
    for (int index = 0; index < 2; ++index) {
        HidDevice* device = list.checkOut(index);
        QVERIFY(device != nullptr);
        QVERIFY(!device->readWriteAccess());
        const std::uint8_t report[2] = {0, 0x22};
        QCOMPARE(device->write(report, 2), 0);
        device->setDataHandler([](HidDevice&, std::uint8_t, const std::uint8_t*, int) {});
        list.checkIn(device);
    }
}
