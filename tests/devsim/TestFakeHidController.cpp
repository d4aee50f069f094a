/*
 * Pins down how the in-process HID controller behaves, so that other tests can rely on it in place
 * of real devices. A test plugs a device and keeps two views of it: the fake one, to inject
 * reports and press buttons, and the one from checkOut(), to write and to receive. Change signals,
 * answers and reports arrive through the event loop, so the tests first check that nothing has
 * happened yet and then wait. Reservation decides both who gets reports and how long an unplugged
 * device lives.
 */
#include "devsim/DeviceTestHelpers.h"
#include "platform/CatchingApplication.h"
#include "platform/fake/FakeHidController.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace pinkeys;

namespace {

// Starts a reader on `device` that records each report as the handler sees it.
void record(HidDevice& device, std::vector<Received>& into) {
    // The handler keeps a reference to the vector, so the vector must live as long as reports can
    // arrive. The report bytes are copied into it.
    device.setDataHandler([&into](HidDevice&, std::uint8_t id, const std::uint8_t* data, int count) {
        into.push_back({id, QByteArray(reinterpret_cast<const char*>(data), count)});
    });
}

QByteArray identityRequest() {
    QByteArray report(65, '\0');
    report[1] = 0x22;
    report[4] = 0x22;
    return report;
}

// Passes the array's own size, so a test can write reports shorter than 65 bytes. Returns the
// device's count, 0 when it refuses.
int writeReport(HidDevice& device, const QByteArray& report) {
    return device.write(reinterpret_cast<const std::uint8_t*>(report.constData()),
                        static_cast<int>(report.size()));
}

} // namespace

class FakeHidControllerTest : public QObject {
    Q_OBJECT
private slots:
    void deviceChangeOnceAfterConstructionAndPerChange();
    void listsSeveralDevicesWithTheirProperties();
    void checkOutReservesOnce();
    void writesAreRecordedAndAnsweredAsynchronously();
    void reportsAreDeliveredOneAtATimeIntoAZeroedBuffer();
    void noReportsWithoutReaderOrAccess();
    void reservedDeviceUnpluggedStaysValidUntilCheckIn();
    void handlerMayCheckInAndUnplugItsOwnDevice();
    void throwingHandlerLeavesReaderReading();
    void manyPlugCycles();
};

void FakeHidControllerTest::deviceChangeOnceAfterConstructionAndPerChange() {
    FakeHidController controller;
    QSignalSpy changes(&controller, &HidController::deviceChange);
    // The first signal isn't sent from the constructor, which leaves the owner time to connect to
    // it.
    QCOMPARE(changes.count(), 0);
    QTRY_COMPARE(changes.count(), 1);
    FakeHidDevice* device = controller.plug();
    // plug() announces the device from the event loop, so the count hasn't moved yet.
    QCOMPARE(changes.count(), 1);
    QTRY_COMPARE(changes.count(), 2);
    controller.unplug(device);
    QTRY_COMPARE(changes.count(), 3);
    QVERIFY(listed(controller).empty());
}

void FakeHidControllerTest::listsSeveralDevicesWithTheirProperties() {
    FakeHidController controller;
    // Options that aren't named keep their defaults, which the expected lines below spell out:
    // 5131:2019, lengths 65/65, access true.
    controller.plug({.firmware = {.serial = QStringLiteral("A")}});
    controller.plug(
        {.productId = 0x1234, .outputReportLength = 63, .firmware = {.serial = QStringLiteral("B")}});
    controller.plug({.inputReportLength = 9, .readWriteAccess = false, .firmware = {.serial = QString()}});

    QStringList seen;
    controller.enumerate([&](HidDevice& d, int index) {
        seen << QStringLiteral("%1 %2:%3 %4/%5 %6 %7")
                    .arg(index)
                    .arg(d.vendorId(), 4, 16, QLatin1Char('0'))
                    .arg(d.productId(), 4, 16, QLatin1Char('0'))
                    .arg(d.inputReportLength())
                    .arg(d.outputReportLength())
                    .arg(d.readWriteAccess() ? "true" : "false")
                    .arg(d.serialNumber());
        return true;
    });
    QCOMPARE(seen, QStringList(
                       {"0 5131:2019 65/65 true A", "1 5131:1234 65/63 true B", "2 5131:2019 9/65 false "}));

    int visits = 0;
    // Returning false ends the walk: the first visit gives 1 < 2 and goes on, the second gives 2 <
    // 2 and stops before the third device.
    controller.enumerate([&](HidDevice&, int) { return ++visits < 2; });
    QCOMPARE(visits, 2);
}

void FakeHidControllerTest::checkOutReservesOnce() {
    FakeHidController controller;
    FakeHidDevice* device = controller.plug();
    QCOMPARE(controller.checkOut(0), device);
    QCOMPARE(controller.checkOut(0), nullptr);
    // One device is plugged, so 1 is past the end; like a negative index it yields nullptr.
    QCOMPARE(controller.checkOut(1), nullptr);
    QCOMPARE(controller.checkOut(-1), nullptr);
    controller.checkIn(device);
    QCOMPARE(controller.checkOut(0), device);
}

void FakeHidControllerTest::writesAreRecordedAndAnsweredAsynchronously() {
    FakeHidController controller;
    controller.plug();
    HidDevice* device = controller.checkOut(0);
    std::vector<Received> received;
    record(*device, received);

    QCOMPARE(writeReport(*device, identityRequest()), 65);
    auto* fake = controller.devices()[0];
    // The write is recorded at once, but its answer must not reach the handler from inside
    // write().
    QCOMPARE(fake->writtenReports(), std::vector<QByteArray>{identityRequest()});
    QVERIFY(received.empty());
    QTRY_COMPARE(received.size(), 1u);
    QCOMPARE(received[0].reportId, std::uint8_t{0});
    QCOMPARE(received[0].data.size(), 64);
    QCOMPARE(static_cast<std::uint8_t>(received[0].data[0]), std::uint8_t{0x22});

    // The model keeps what a 0x10 report configures, whatever the write length.
    QByteArray configure(63, '\0');
    configure[1] = 0x10;
    configure[2] = 4;
    configure[3] = 0x05;
    QCOMPARE(writeReport(*device, configure), 63);
    QVERIFY(fake->model().storedConfiguration(4));
    // The configuration report is answered too, which makes this the second report received.
    QTRY_COMPARE(received.size(), 2u);
}

void FakeHidControllerTest::reportsAreDeliveredOneAtATimeIntoAZeroedBuffer() {
    FakeHidController controller;
    // An input length of 9 means the id byte and 8 bytes of data.
    FakeHidDevice* fake = controller.plug({.inputReportLength = 9, .firmware = {}});
    HidDevice* device = controller.checkOut(0);
    std::vector<Received> received;
    int depth = 0;
    device->setDataHandler([&](HidDevice&, std::uint8_t id, const std::uint8_t* data, int count) {
        // The depth would reach 2 if a report were delivered while the handler is still busy with
        // the one before.
        QCOMPARE(++depth, 1);
        received.push_back({id, QByteArray(reinterpret_cast<const char*>(data), count)});
        // A nested event loop inside the handler must not deliver the next report.
        QTest::qWait(5);
        --depth;
    });
    // All three reports are queued before the event loop runs, so they are waiting when the
    // handler enters its nested loop.
    fake->inject(QByteArray("\x05\x01\x02", 3));
    fake->inject(QByteArray(12, '\x7F'));
    fake->press(1);
    QTRY_COMPARE(received.size(), 3u);
    QCOMPARE(received[0].reportId, std::uint8_t{5});
    QCOMPARE(received[0].data, QByteArray("\x01\x02", 2));
    // 12 bytes were injected, but the report is cut to 9: one becomes the id and 8 remain as data.
    QCOMPARE(received[1].data, QByteArray(8, '\x7F'));
    QCOMPARE(received[2].data, QByteArray("\x23\x01\0\0\0\0\0\0", 8));
}

// A report needs both access and a reservation to be delivered; the three cases share one vector,
// which has to stay empty.
void FakeHidControllerTest::noReportsWithoutReaderOrAccess() {
    FakeHidController controller;
    FakeHidDevice* noAccess = controller.plug({.readWriteAccess = false, .firmware = {}});
    FakeHidDevice* unreserved = controller.plug();
    std::vector<Received> received;

    // A device without access can still be reserved and given a handler, but its writes return 0
    // and aren't recorded.
    HidDevice* device = controller.checkOut(0);
    record(*device, received);
    QCOMPARE(writeReport(*device, identityRequest()), 0);
    QVERIFY(noAccess->writtenReports().empty());
    noAccess->press(1);

    record(*unreserved, received);
    unreserved->press(1);
    // With a handler but no reservation the report isn't even queued, so a later checkOut() can't
    // deliver it.
    QCOMPARE(unreserved->pendingReports(), 0);

    // Stopping a reader drops what it had not read yet.
    HidDevice* second = controller.checkOut(1);
    record(*second, received);
    unreserved->press(2);
    // The report from the line before is still queued, as the event loop hasn't run since.
    second->setDataHandler(nullptr);
    QTest::qWait(10);
    QVERIFY(received.empty());
}

void FakeHidControllerTest::reservedDeviceUnpluggedStaysValidUntilCheckIn() {
    FakeHidController controller;
    FakeHidDevice* kept = controller.plug({.firmware = {.serial = QStringLiteral("kept")}});
    FakeHidDevice* dropped = controller.plug();
    QPointer<FakeHidDevice> keptAlive(kept);
    QPointer<FakeHidDevice> droppedAlive(dropped);
    HidDevice* reserved = controller.checkOut(0);
    std::vector<Received> received;
    record(*reserved, received);

    controller.unplug(kept);
    controller.unplug(dropped);
    // Once the unreserved device is gone, deletions have had their turn, so finding the reserved
    // one alive means something.
    QTRY_VERIFY(!droppedAlive);
    QVERIFY(keptAlive);
    QVERIFY(listed(controller).empty());
    QCOMPARE(reserved->serialNumber(), QStringLiteral("kept"));
    QCOMPARE(writeReport(*reserved, identityRequest()), 0);
    // Injecting into an unplugged device must have no effect, although its handler is still set.
    kept->inject(QByteArray(65, '\x01'));
    QTest::qWait(10);
    QVERIFY(received.empty());

    controller.checkIn(reserved);
    QTRY_VERIFY(!keptAlive);
}

// The handler gives up the device it is being called from. The device must outlast that call and
// then disappear.
void FakeHidControllerTest::handlerMayCheckInAndUnplugItsOwnDevice() {
    FakeHidController controller;
    FakeHidDevice* fake = controller.plug();
    QPointer<FakeHidDevice> alive(fake);
    HidDevice* device = controller.checkOut(0);
    int calls = 0;
    device->setDataHandler([&](HidDevice& d, std::uint8_t, const std::uint8_t*, int) {
        ++calls;
        controller.checkIn(&d);
        controller.unplug(fake);
        // Runs the event loop while the device's delivery is still on the stack, the moment when
        // an early deletion or the second report would do harm.
        QTest::qWait(5);
    });
    fake->press(1);
    fake->press(2);
    QTRY_VERIFY(!alive);
    // The second press was queued before the check-in and is dropped with the reservation.
    QCOMPARE(calls, 1);
}

// A handler that throws ends the handling of its report only: the error reaches the event loop's error
// box and the next report arrives.
void FakeHidControllerTest::throwingHandlerLeavesReaderReading() {
    FakeHidController controller;
    FakeHidDevice* fake = controller.plug();
    HidDevice* device = controller.checkOut(0);
    std::vector<Received> received;
    CaughtErrors().clear();
    device->setDataHandler([&](HidDevice&, std::uint8_t id, const std::uint8_t* data, int count) {
        received.push_back({id, QByteArray(reinterpret_cast<const char*>(data), count)});
        if (received.size() == 1)
            throw std::runtime_error("script file cannot be read");
    });
    fake->inject(QByteArray::fromHex("002403"));
    QTRY_COMPARE(CaughtErrors(), QStringList{QStringLiteral("script file cannot be read")});
    fake->press(1);
    QTRY_COMPARE(received.size(), 2u);
    QCOMPARE(received[1].data.left(2), QByteArray::fromHex("2301"));
    // The exception didn't end the reader: the handler stays set without being installed again.
    QVERIFY(fake->hasReader());
}

// Mixes the orders in which delivery, unplugging and check-in can happen, to find lost signals and
// devices that are never deleted.
void FakeHidControllerTest::manyPlugCycles() {
    FakeHidController controller;
    QSignalSpy changes(&controller, &HidController::deviceChange);
    std::vector<Received> received;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        FakeHidDevice* fake = controller.plug({.firmware = {.serial = QString::number(cycle)}});
        HidDevice* device = controller.checkOut(0);
        QVERIFY(device);
        record(*device, received);
        writeReport(*device, identityRequest());
        // Button numbers run from 1 to 10: cycle 9 presses 10 and cycle 10 starts again at 1.
        fake->press(1 + cycle % 10);
        // In odd cycles the answer and the press can be delivered before the unplug; in even ones
        // they are still queued when it comes.
        if (cycle % 2)
            QCoreApplication::processEvents();
        controller.unplug(fake);
        // Two cycles in three check in right after the unplug. In the others (0, 3, 6 and so on)
        // the event loop runs first, while the device is unplugged but still reserved, and the
        // check-in follows below.
        if (cycle % 3)
            controller.checkIn(device);
        else
            QCoreApplication::processEvents();
        if (!(cycle % 3))
            controller.checkIn(device);
    }
    // One signal for the start plus two for each of the 1000 cycles makes 2001, so signals are
    // neither merged nor lost.
    QTRY_COMPARE(changes.count(), 2001);
    QVERIFY(listed(controller).empty());
    QVERIFY(!received.empty());
    // The devices are children of the controller, so any that was never deleted would still be
    // found here.
    QTRY_COMPARE(controller.findChildren<FakeHidDevice*>().size(), 0);
}

int main(int argc, char** argv) {
    // The application has to exist before the tests, which wait on its event loop, and it has to
    // survive the exception one handler throws.
    CatchingApplication<QCoreApplication> app(argc, argv);
    FakeHidControllerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestFakeHidController.moc"
