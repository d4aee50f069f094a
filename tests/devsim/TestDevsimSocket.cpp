// The simulator server and the socket controller in one process, over a real local socket.
#include "devsim/DeviceTestHelpers.h"
#include "devsim/DevsimServer.h"
#include "devsim/protocol/DevsimSocketFolder.h"
#include "platform/CatchingApplication.h"
#include "platform/linux/devsim/DevsimHidController.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace pinkeys;

namespace {

// Sends a 65-byte report whose first byte is the report id 0. Returns what the device's write
// returns: 65 when it was sent, 0 once the device is unplugged.
int writeIdentityRequest(HidDevice& device) {
    QByteArray report(65, '\0');
    report[1] = 0x22;
    report[4] = 0x22;
    return device.write(reinterpret_cast<const std::uint8_t*>(report.constData()), 65);
}

} // namespace

// Qt Test calls init() and cleanup() around each test slot, so every test has a socket folder of
// its own and can't meet sockets left by another.
class DevsimSocketTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void folderIsPrivate();
    void deviceAppearsAnswersAndGoes();
    void plugAgainUnderTheSameName();
    void severalSimulatorsAreListed();
    void reservedDeviceUnpluggedStaysValidUntilCheckIn();
    void throwingHandlerLeavesReaderReading();
    void malformedPeerIsDroppedAndTheServerGoesOn();
    void garbageFromASimulatorSocketIsIgnored();

private:
    std::unique_ptr<QTemporaryDir> runtime_;
};

void DevsimSocketTest::init() {
    runtime_ = std::make_unique<QTemporaryDir>();
    QVERIFY(runtime_->isValid());
    // The socket folder is derived from this variable, so it has to be set before a test creates a
    // server or a controller.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
}

void DevsimSocketTest::cleanup() {
    runtime_.reset();
}

void DevsimSocketTest::folderIsPrivate() {
    QCOMPARE(devsimSocketFolder(), runtime_->path() + "/pinkeys-devsim");
    QVERIFY(QDir().mkdir(devsimSocketFolder()));
    // Opens the folder to everyone first, so the next call has to tighten a folder that already
    // exists, not just create one with the right mode.
    QFile::setPermissions(devsimSocketFolder(), QFile::Permissions(0x7777));
    QVERIFY(prepareDevsimSocketFolder());
    // The mask 0x0077 covers the group and other bits; the owner's bits are left out of the
    // comparison.
    QCOMPARE(QFileInfo(devsimSocketFolder()).permissions() & 0x0077, QFile::Permissions());

    QVERIFY(QDir().rmdir(devsimSocketFolder()));
    // A plain file now takes the folder's place: preparing must fail with a message, not replace
    // the file.
    QFile file(devsimSocketFolder());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY(!prepareDevsimSocketFolder(&error));
    QVERIFY(error.contains("not a directory"));
}

void DevsimSocketTest::deviceAppearsAnswersAndGoes() {
    DevsimServer server({BoardKind::Pro, QStringLiteral("SIM-1"), 513, 7});
    QVERIFY(server.plug());
    QVERIFY(QFileInfo(server.socketPath()).exists());
    // Without setSocketName() the socket is named after the process id.
    QCOMPARE(QFileInfo(server.socketPath()).fileName(), QString::number(QCoreApplication::applicationPid()));

    DevsimHidController controller;
    QSignalSpy changes(&controller, &HidController::deviceChange);
    QTRY_COMPARE(listed(controller).size(), 1u);
    // One signal follows the controller's construction even with nothing to list, and another
    // comes with the device.
    QTRY_VERIFY(changes.count() >= 2);
    HidDevice* device = controller.checkOut(0);
    QVERIFY(device);
    // The reservation is exclusive: the same index gives nothing until the device is checked in.
    QCOMPARE(controller.checkOut(0), nullptr);
    QCOMPARE(device->vendorId(), 0x5131);
    QCOMPARE(device->productId(), 0x2019);
    QCOMPARE(device->serialNumber(), QStringLiteral("SIM-1"));
    QCOMPARE(device->inputReportLength(), 65);
    QCOMPARE(device->outputReportLength(), 65);
    QVERIFY(device->readWriteAccess());

    std::vector<Received> received;
    device->setDataHandler([&](HidDevice&, std::uint8_t id, const std::uint8_t* data, int count) {
        // The bytes are copied, since the pointer belongs to the caller of the handler.
        received.push_back({id, QByteArray(reinterpret_cast<const char*>(data), count)});
    });
    QSignalSpy written(&server, &DevsimServer::outputReportReceived);
    QCOMPARE(writeIdentityRequest(*device), 65);
    // The request and its answer both cross the socket through the event loop, hence the wait.
    QTRY_COMPARE(received.size(), 1u);
    QCOMPARE(written.count(), 1);
    // The server hands on the report without its id byte, so bytes 1 and 4 of the request are
    // found at 0 and 3.
    QCOMPARE(written[0][0].toByteArray().left(4), QByteArray("\x22\0\0\x22", 4));
    QCOMPARE(received[0].reportId, std::uint8_t{0});
    // 64 is the input report length of 65 less the id byte, which the handler gets as a separate
    // argument.
    QCOMPARE(received[0].data.size(), 64);
    // The 513 given to the server is 0x0201 and comes back low byte first, as 0x01, 0x02 at
    // offsets 4 and 5.
    QCOMPARE(received[0].data.left(8), QByteArray("\x22\0\0\0\x01\x02\0\0", 8));
    QCOMPARE(static_cast<std::uint8_t>(received[0].data[21]), std::uint8_t{0x80});

    // A short report reaches the handler in a zeroed buffer, with its own count.
    server.send({QByteArray("\x00\xF0hi", 4)});
    server.send(server.model().press(4));
    QTRY_COMPARE(received.size(), 3u);
    // Four bytes were sent; the leading 0 became the report id, so three are left.
    QCOMPARE(received[1].data, QByteArray("\xF0hi", 3));
    QCOMPARE(received[2].data[4], '\x01');

    const int before = changes.count();
    server.unplug();
    // The socket file is gone when unplug() returns, while the controller learns of the closed
    // connection later, from the event loop.
    QVERIFY(!QFileInfo::exists(server.socketPath()));
    QTRY_VERIFY(changes.count() > before);
    QVERIFY(listed(controller).empty());
    controller.checkIn(device);
}

void DevsimSocketTest::plugAgainUnderTheSameName() {
    DevsimServer server({});
    QVERIFY(server.plug());
    DevsimHidController controller;
    QTRY_COMPARE(listed(controller).size(), 1u);
    for (int cycle = 0; cycle < 20; ++cycle) {
        server.unplug();
        QTRY_COMPARE(listed(controller).size(), 0u);
        QVERIFY(server.plug());
        QTRY_COMPARE(listed(controller).size(), 1u);
    }
    // Plugged again before the controller saw the connection end.
    server.unplug();
    // No event loop runs between unplug() and plug(), so the controller still holds the old
    // connection when the new socket appears under the same name.
    QVERIFY(server.plug());
    // The old entry alone would satisfy the next check, so the controller first gets time to see
    // the connection end.
    QTest::qWait(50);
    QTRY_COMPARE(listed(controller).size(), 1u);
    // Exactly one peer: the quick change left no second connection behind.
    QCOMPARE(server.peerCount(), 1);
}

void DevsimSocketTest::severalSimulatorsAreListed() {
    // The controller exists before either socket, so it has to notice them as they appear.
    DevsimHidController controller;
    DevsimServer a({BoardKind::Standard, QStringLiteral("A")});
    DevsimServer b({BoardKind::Infrared, QStringLiteral("B")});
    // Both servers live in one process and would otherwise share the name made from its id.
    a.setSocketName(QStringLiteral("a"));
    b.setSocketName(QStringLiteral("b"));
    QVERIFY(a.plug());
    QVERIFY(b.plug());
    QTRY_COMPARE(listed(controller).size(), 2u);
    QStringList serials;
    for (HidDevice* device : listed(controller))
        serials << device->serialNumber();
    // The order of the list isn't part of the test, so the serials are sorted before comparing.
    serials.sort();
    QCOMPARE(serials, QStringList({"A", "B"}));
    a.unplug();
    QTRY_COMPARE(listed(controller).size(), 1u);
    QCOMPARE(listed(controller)[0]->serialNumber(), QStringLiteral("B"));
}

void DevsimSocketTest::reservedDeviceUnpluggedStaysValidUntilCheckIn() {
    DevsimServer server({});
    QVERIFY(server.plug());
    DevsimHidController controller;
    QTRY_COMPARE(listed(controller).size(), 1u);
    HidDevice* device = controller.checkOut(0);
    // QPointer needs a QObject. If the cast failed, the pointer would be null and the check that
    // the device is alive would fail too.
    auto* object = dynamic_cast<QObject*>(device);
    QPointer<QObject> alive(object);
    server.unplug();
    QTRY_COMPARE(listed(controller).size(), 0u);
    // Gives a deletion that is already queued time to run, so the next check can't pass just
    // because it came too early.
    QTest::qWait(20);
    QVERIFY(alive);
    QCOMPARE(device->serialNumber(), QStringLiteral("0001"));
    // The unplugged device stays usable as an object, but a write reports 0 bytes.
    QCOMPARE(writeIdentityRequest(*device), 0);
    controller.checkIn(device);
    // Checking in ends the last claim on the device; it may be deleted later, from the event loop.
    QTRY_VERIFY(!alive);
}

// A handler that throws ends the handling of its report only: the error reaches the event loop's error
// box and the next report arrives.
void DevsimSocketTest::throwingHandlerLeavesReaderReading() {
    DevsimServer server({});
    QVERIFY(server.plug());
    DevsimHidController controller;
    QTRY_COMPARE(listed(controller).size(), 1u);
    HidDevice* device = controller.checkOut(0);
    QVERIFY(device);
    std::vector<Received> received;
    // The error list outlives a single test, so earlier entries are removed before the exact
    // comparison below.
    CaughtErrors().clear();
    device->setDataHandler([&](HidDevice&, std::uint8_t id, const std::uint8_t* data, int count) {
        received.push_back({id, QByteArray(reinterpret_cast<const char*>(data), count)});
        if (received.size() == 1)
            throw std::runtime_error("script file cannot be read");
    });
    server.send({QByteArray::fromHex("002403")});
    QTRY_COMPARE(CaughtErrors(), QStringList{QStringLiteral("script file cannot be read")});
    server.send(server.model().press(1));
    QTRY_COMPARE(received.size(), 2u);
    QCOMPARE(received[1].data.left(2), QByteArray::fromHex("2301"));
    controller.checkIn(device);
}

void DevsimSocketTest::malformedPeerIsDroppedAndTheServerGoesOn() {
    DevsimServer server({});
    QVERIFY(server.plug());
    QSignalSpy written(&server, &DevsimServer::outputReportReceived);
    // Each entry breaks one rule for what a tool may send to a simulator. The last two are
    // well-formed frames of types that travel the other way.
    const QList<QByteArray> attacks = {
        QByteArray("\x09\x01\x00x", 4),                                        // unknown type
        QByteArray("\x03\xFF\xFF", 3),                                         // oversized
        encodeDevsimFrame(DevsimFrameType::InputReport, QByteArray(65, '\0')), // wrong direction
        encodeDevsimFrame(DevsimFrameType::Hello, encodeDevsimHello({})),      // wrong direction
    };
    for (const QByteArray& attack : attacks) {
        QLocalSocket peer;
        peer.connectToServer(server.socketPath());
        QVERIFY(peer.waitForConnected(2000));
        // Waits until the server has taken the peer. Otherwise the later wait for 0 could succeed
        // before the connection was even counted.
        QTRY_COMPARE(server.peerCount(), 1);
        peer.write(attack);
        peer.flush();
        QTRY_COMPARE(server.peerCount(), 0);
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
    }
    QCOMPARE(written.count(), 0);

    // More peers than the server takes are turned away; the first ones stay.
    std::vector<std::unique_ptr<QLocalSocket>> peers;
    // Two peers more than the limit. The pause after the first count would reveal one of them
    // being added late.
    for (int i = 0; i < DevsimServer::kMaxPeers + 2; ++i) {
        peers.push_back(std::make_unique<QLocalSocket>());
        peers.back()->connectToServer(server.socketPath());
    }
    QTRY_COMPARE(server.peerCount(), DevsimServer::kMaxPeers);
    QTest::qWait(20);
    QCOMPARE(server.peerCount(), DevsimServer::kMaxPeers);

    peers.clear();
    // The places must be free before the controller comes, or it would be turned away and have to
    // wait for a retry.
    QTRY_COMPARE(server.peerCount(), 0);
    DevsimHidController controller;
    QTRY_COMPARE(listed(controller).size(), 1u);
}

void DevsimSocketTest::garbageFromASimulatorSocketIsIgnored() {
    QVERIFY(prepareDevsimSocketFolder());
    // A bare local server stands in for the simulator, since DevsimServer would send a proper
    // hello.
    QLocalServer fake;
    QVERIFY(fake.listen(devsimSocketFolder() + "/fake"));
    DevsimHidController controller;
    QSignalSpy changes(&controller, &HidController::deviceChange);
    // The first stream fails on its type byte, the second on its order, and the third carries 4
    // bytes where the fields before the serial already take 14.
    const QList<QByteArray> streams = {
        QByteArray(4096, '\xFF'),
        encodeDevsimFrame(DevsimFrameType::InputReport, QByteArray(65, '\0')), // report before hello
        encodeDevsimFrame(DevsimFrameType::Hello, QByteArray("PKDS")),         // short hello
    };
    for (const QByteArray& stream : streams) {
        // The controller makes a new attempt after each failure, so every stream gets its own
        // connection, the second after about 100 ms and the third after about 200 ms more.
        QTRY_VERIFY(fake.hasPendingConnections());
        QLocalSocket* socket = fake.nextPendingConnection();
        socket->write(stream);
        socket->flush();
        // The fake never closes the socket, so this state shows that the controller hung up.
        QTRY_COMPARE(socket->state(), QLocalSocket::UnconnectedState);
        delete socket;
        // A fresh attempt follows after a delay.
    }
    QVERIFY(listed(controller).empty());
    // The one signal is that of the controller's start: none of the streams announced a device.
    QTRY_COMPARE(changes.count(), 1);
}

int main(int argc, char** argv) {
    // Set up by hand instead of with a Qt Test macro, because the throwing handler needs an
    // application whose event loop survives the exception.
    CatchingApplication<QCoreApplication> app(argc, argv);
    DevsimSocketTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDevsimSocket.moc"
