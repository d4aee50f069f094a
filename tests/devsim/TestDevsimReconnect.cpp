// The socket controller against simulators that misbehave after their hello, and one that turns it away:
// it tries again after a growing delay, says so once, and lists the device as soon as it behaves.
#include "devsim/DeviceTestHelpers.h"
#include "devsim/DevsimServer.h"
#include "devsim/protocol/DevsimSocketFolder.h"
#include "platform/CatchingApplication.h"
#include "platform/linux/devsim/DevsimHidController.h"
#include "platform/linux/devsim/DevsimReconnectBackoff.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace pinkeys;

namespace {

QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        g_warnings << text;
}

int countWarnings(const QString& part) {
    int n = 0;
    for (const QString& line : g_warnings)
        n += line.contains(part) ? 1 : 0;
    return n;
}

} // namespace

class DevsimReconnectTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void backoffDoublesToItsLimitAndRestartsAfterAHealthyConnection();
    void flappingDeviceIsTriedAgainAfterAGrowingDelay_data();
    void flappingDeviceIsTriedAgainAfterAGrowingDelay();
    void refusedConnectionIsTriedAgain();

private:
    std::unique_ptr<QTemporaryDir> runtime_;
};

void DevsimReconnectTest::init() {
    runtime_ = std::make_unique<QTemporaryDir>();
    QVERIFY(runtime_->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
    g_warnings.clear();
    qInstallMessageHandler(collectWarnings);
}

void DevsimReconnectTest::cleanup() {
    qInstallMessageHandler(nullptr);
    runtime_.reset();
}

void DevsimReconnectTest::backoffDoublesToItsLimitAndRestartsAfterAHealthyConnection() {
    ReconnectBackoff backoff;
    // Never listed, listed briefly, and listed just short of healthy all count as failures.
    const qint64 lasted[] = {0, 5, ReconnectBackoff::kHealthyMs - 1, 0, 0, 0, 0, 0};
    const int expected[] = {100, 200, 400, 800, 1600, 3200, 5000, 5000};
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(backoff.ended(lasted[i]), expected[i]);
        QCOMPARE(backoff.failures(), i + 1);
    }
    QCOMPARE(backoff.ended(ReconnectBackoff::kHealthyMs), 0);
    QCOMPARE(backoff.failures(), 0);
    QCOMPARE(backoff.ended(0), 100);
}

void DevsimReconnectTest::flappingDeviceIsTriedAgainAfterAGrowingDelay_data() {
    QTest::addColumn<QByteArray>("afterHello");
    QTest::newRow("closes") << QByteArray();
    QTest::newRow("bad frame") << QByteArray("\x09\x01\x00x", 4);
    QTest::newRow("report too long") << QByteArray("\x02\xFF\xFF", 3);
}

// The device sends a valid hello and then ends the connection or breaks the protocol.
void DevsimReconnectTest::flappingDeviceIsTriedAgainAfterAGrowingDelay() {
    QFETCH(QByteArray, afterHello);
    QVERIFY(prepareDevsimSocketFolder());
    const QString path = devsimSocketFolder() + "/flaps";
    auto fake = std::make_unique<QLocalServer>();
    QVERIFY(fake->listen(path));
    int connections = 0;
    QElapsedTimer sinceLast;
    QObject::connect(fake.get(), &QLocalServer::newConnection, fake.get(), [&] {
        while (QLocalSocket* socket = fake->nextPendingConnection()) {
            ++connections;
            sinceLast.start();
            socket->write(encodeDevsimFrame(DevsimFrameType::Hello, encodeDevsimHello({})));
            if (afterHello.isEmpty()) {
                socket->flush();
                socket->disconnectFromServer();
            } else {
                socket->write(afterHello);
                socket->flush();
            }
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });

    DevsimHidController controller;
    QSignalSpy changes(&controller, &HidController::deviceChange);
    // Attempts at 0, 100, 300, 700, 1500 and 3100 ms: five within 2 s, not hundreds.
    QTest::qWait(2000);
    QVERIFY2(connections >= 4 && connections <= 6, qPrintable(QString::number(connections)));
    QVERIFY(changes.count() <= 2 * connections + 1);
    QCOMPARE(countWarnings(path + " keeps failing"), 1);

    // The simulator is started again under the same name: listed at once, not after the 1.6 s wait.
    QTRY_COMPARE(connections, 5);
    fake.reset();
    DevsimServer server({});
    server.setSocketName("flaps");
    QVERIFY(server.plug());
    QTRY_COMPARE_WITH_TIMEOUT(listed(controller).size(), 1u, 1000);
    QVERIFY(sinceLast.elapsed() < 1600);
    QCOMPARE(countWarnings("keeps failing"), 1);
}

// All of the simulator's places for tools are taken when the controller comes: it gets the device once
// one is free, without any change in the socket folder.
void DevsimReconnectTest::refusedConnectionIsTriedAgain() {
    DevsimServer server({});
    QVERIFY(server.plug());
    std::vector<std::unique_ptr<QLocalSocket>> peers;
    for (int i = 0; i < DevsimServer::kMaxPeers; ++i) {
        peers.push_back(std::make_unique<QLocalSocket>());
        peers.back()->connectToServer(server.socketPath());
    }
    QTRY_COMPARE(server.peerCount(), DevsimServer::kMaxPeers);

    DevsimHidController controller;
    QTest::qWait(300);
    QVERIFY(listed(controller).empty());
    peers.pop_back();
    QTRY_COMPARE_WITH_TIMEOUT(listed(controller).size(), 1u, ReconnectBackoff::kMaxDelayMs + 1000);
}

int main(int argc, char** argv) {
    CatchingApplication<QCoreApplication> app(argc, argv);
    DevsimReconnectTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDevsimReconnect.moc"
