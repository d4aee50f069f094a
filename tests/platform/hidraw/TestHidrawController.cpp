/*
 * Checks the parsing of a colon-separated hex ID text and the first device listing of a
 * HidrawController. The parse check runs once per row of its data table. The controller check
 * works on the real machine and compares the number of listed devices with the entries of
 * /sys/class/hidraw, so it needs no particular hardware, but no hidraw device may come or go while
 * it runs.
 */
#include "TestHidrawController.h"

#include "platform/linux/hid/HidrawController.h"
#include "platform/linux/hid/HidrawProbe.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using pinkeys::HidDevice;
using pinkeys::HidrawController;

void TestHidrawController::parsesHidId_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");
    QTest::newRow("usb") << QByteArray("0003:00005131:00002019") << true << 0x5131 << 0x2019;
    QTest::newRow("bluetooth, lower case")
        << QByteArray("0005:0000046d:0000b01a") << true << 0x046D << 0xB01A;
    QTest::newRow("empty") << QByteArray() << false << 0 << 0;
    QTest::newRow("two fields") << QByteArray("0003:00005131") << false << 0 << 0;
    QTest::newRow("four fields") << QByteArray("0003:00005131:00002019:1") << false << 0 << 0;
    QTest::newRow("not hex") << QByteArray("0003:0000513G:00002019") << false << 0 << 0;
    QTest::newRow("empty field") << QByteArray("0003::00002019") << false << 0 << 0;
    // 0x15131 needs 17 bits. Cut down to 16 it would become 0x5131, the vendor of the first row,
    // so the text must be refused.
    QTest::newRow("wider than 16 bits") << QByteArray("0003:00015131:00002019") << false << 0 << 0;
}

void TestHidrawController::parsesHidId() {
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, vendor);
    QFETCH(int, product);
    const auto ids = pinkeys::parseHidId(std::string_view(text.constData(), std::size_t(text.size())));
    QCOMPARE(ids.has_value(), valid);
    if (ids) {
        QCOMPARE(int{ids->vendorId}, vendor);
        QCOMPARE(int{ids->productId}, product);
    }
}

void TestHidrawController::listsMachineDevicesAndSignalsOnce() {
    HidrawController controller(pinkeys::HidIds{0x5131, 0x2019});
    QSignalSpy changes(&controller, &pinkeys::HidController::deviceChange);
    // Nothing may be signalled from the constructor: a listener can connect only afterwards and
    // would miss it. The signal comes once the event loop runs.
    QCOMPARE(changes.count(), 0);
    QTRY_COMPARE(changes.count(), 1);

    int listed = 0;
    controller.enumerate([&](HidDevice&, int index) {
        listed = index + 1;
        return true;
    });
    const int nodes = static_cast<int>(QDir(QStringLiteral("/sys/class/hidraw"))
                                           .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)
                                           .size());
    QCOMPARE(listed, nodes);
    // `listed` is one past the last valid index; with no devices it is 0, and the check still
    // holds.
    QCOMPARE(controller.checkOut(listed), nullptr);

    // Keeps the event loop running for 50 ms, so that a second signal would be counted.
    QTest::qWait(50);
    QCOMPARE(changes.count(), 1);
}
