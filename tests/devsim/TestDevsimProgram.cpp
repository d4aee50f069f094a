// The real pinkeys-devsim program, driven through its standard input and a socket controller.
#include "devsim/DeviceTestHelpers.h"
#include "platform/linux/DevsimHidController.h"
#include "platform/linux/DevsimSocketFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace pinkeys;

class DevsimProgramTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void runsCommandsAndPrintsWhatItReceives();
    void endOfInputQuitsAndRemovesTheSocket();
    void badArguments_data();
    void badArguments();

private:
    void start(QProcess& process, const QStringList& arguments);
    std::unique_ptr<QTemporaryDir> runtime_;
};

// A fresh runtime directory for each case, so that a failed case leaves nothing to the next.
void DevsimProgramTest::init() {
    runtime_ = std::make_unique<QTemporaryDir>();
    QVERIFY(runtime_->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
}

void DevsimProgramTest::start(QProcess& process, const QStringList& arguments) {
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(QStringLiteral(DEVSIM_BIN), arguments);
    QVERIFY(process.waitForStarted());
}

void DevsimProgramTest::runsCommandsAndPrintsWhatItReceives() {
    QProcess devsim;
    start(devsim,
          {"--board", "infrared", "--serial", "P-1", "--device-id", "0x01020304", "--firmware", "300"});
    DevsimHidController controller;
    QTRY_COMPARE_WITH_TIMEOUT(listed(controller).size(), 1u, 10000);
    HidDevice* device = controller.checkOut(0);
    QCOMPARE(device->serialNumber(), QStringLiteral("P-1"));
    std::vector<QByteArray> received;
    device->setDataHandler([&](HidDevice&, std::uint8_t, const std::uint8_t* data, int count) {
        received.emplace_back(reinterpret_cast<const char*>(data), count);
    });

    QByteArray identity(65, '\0');
    identity[1] = 0x22;
    identity[4] = 0x22;
    identity[64] = '\x7E';
    QCOMPARE(device->write(reinterpret_cast<const std::uint8_t*>(identity.constData()), 65), 65);
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1u, 5000);
    QCOMPARE(received[0].mid(4, 4), QByteArray("\x04\x03\x02\x01"));
    QCOMPARE(static_cast<std::uint8_t>(received[0][16]), std::uint8_t{44});
    QCOMPARE(static_cast<std::uint8_t>(received[0][21]), std::uint8_t{0x20});
    QTRY_VERIFY(devsim.canReadLine());
    QCOMPARE(devsim.readLine(), "recv 22 00 00 22" + QByteArray(" 00").repeated(59) + " 7E\n");

    devsim.write("press 3\nfly away\nrelease 12\nir 2 0x45\nlog hello\nraw 00 F0 41 42\n");
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 5u, 5000);
    QCOMPARE(received[1].left(4), QByteArray("\x23\0\0\x01", 4));
    QCOMPARE(received[2].left(3), QByteArray("\x28\x02\x45"));
    QCOMPARE(received[3].left(7), QByteArray("\xF0hello\0", 7));
    QCOMPARE(received[4], QByteArray("\xF0"
                                     "AB"));
    QByteArray errors;
    QTRY_VERIFY(
        (errors += devsim.readAllStandardError()).contains("release needs one pin number from 1 to 10"));
    QVERIFY(errors.contains("unknown command 'fly'"));
    QCOMPARE(devsim.state(), QProcess::Running);

    devsim.write("unplug\n");
    QTRY_COMPARE_WITH_TIMEOUT(listed(controller).size(), 0u, 5000);
    devsim.write("plug\n");
    QTRY_COMPARE_WITH_TIMEOUT(listed(controller).size(), 1u, 5000);
    controller.checkIn(device);

    devsim.write("quit\n");
    QVERIFY(devsim.waitForFinished(5000));
    QCOMPARE(devsim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(devsim.exitCode(), 0);
    QVERIFY(devsimSocketPaths().isEmpty());
    QVERIFY(devsim.readAllStandardOutput().isEmpty());
}

void DevsimProgramTest::endOfInputQuitsAndRemovesTheSocket() {
    QProcess devsim;
    start(devsim, {});
    QTRY_COMPARE_WITH_TIMEOUT(devsimSocketPaths().size(), 1, 10000);
    devsim.closeWriteChannel();
    QVERIFY(devsim.waitForFinished(5000));
    QCOMPARE(devsim.exitCode(), 0);
    QVERIFY(devsimSocketPaths().isEmpty());

    start(devsim, {});
    QTRY_COMPARE_WITH_TIMEOUT(devsimSocketPaths().size(), 1, 10000);
    devsim.terminate();
    QVERIFY(devsim.waitForFinished(5000));
    QVERIFY(devsimSocketPaths().isEmpty());
}

void DevsimProgramTest::badArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("board") << QStringList{"--board", "deluxe"} << "--board must be standard, pro or infrared";
    QTest::newRow("device id") << QStringList{"--device-id", "-1"} << "--device-id needs a number";
    QTest::newRow("firmware") << QStringList{"--firmware", "0x100000000"} << "--firmware needs a number";
    QTest::newRow("positional") << QStringList{"extra"} << "unexpected argument 'extra'";
}

void DevsimProgramTest::badArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess devsim;
    start(devsim, arguments);
    QVERIFY(devsim.waitForFinished(5000));
    QCOMPARE(devsim.exitCode(), 2);
    QVERIFY(QString::fromLocal8Bit(devsim.readAllStandardError()).contains(message));
    QVERIFY(devsimSocketPaths().isEmpty());
}

QTEST_GUILESS_MAIN(DevsimProgramTest)
#include "TestDevsimProgram.moc"
