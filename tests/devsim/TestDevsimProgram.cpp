// The real pinkeys-devsim program, driven through its standard input and a socket controller.
#include "devsim/DeviceTestHelpers.h"
#include "devsim/protocol/DevsimFrameDecoder.h"
#include "devsim/protocol/DevsimSocketFolder.h"
#include "platform/linux/devsim/DevsimHidController.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace pinkeys;

namespace {

// A plain connection to a simulator socket that reads nothing unless told; -1 on failure.
int connectRaw(const QString& path) {
    // Close-on-exec keeps the socket out of child processes, where a copy would hold the
    // connection open after the test closes it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The name must be shorter than the field, because the zeroed address supplies the terminating
    // zero.
    if (fd < 0 || name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return -1;
    std::copy_n(name.constData(), name.size(), address.sun_path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

class DevsimProgramTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void runsCommandsAndPrintsWhatItReceives();
    void endOfInputQuitsAndRemovesTheSocket();
    void tellsDroppedReportsAndClosesHalfFrames();
    void badArguments_data();
    void badArguments();

private:
    void start(QProcess& process, const QStringList& arguments);
    std::unique_ptr<QTemporaryDir> runtime_;
};

// A fresh runtime directory for each case, so that a failed case leaves nothing to the next.
void DevsimProgramTest::init() {
    // Replacing the pointer also deletes the previous case's directory.
    runtime_ = std::make_unique<QTemporaryDir>();
    QVERIFY(runtime_->isValid());
    // Set in the test process itself, so that the controller here and the started program look for
    // sockets in the same place.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
}

void DevsimProgramTest::start(QProcess& process, const QStringList& arguments) {
    // Read at each start, so the program gets the directory that init() has just set.
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(QStringLiteral(DEVSIM_BIN), arguments);
    QVERIFY(process.waitForStarted());
}

void DevsimProgramTest::runsCommandsAndPrintsWhatItReceives() {
    QProcess devsim;
    start(devsim,
          {"--board", "infrared", "--serial", "P-1", "--device-id", "0x01020304", "--firmware", "300"});
    DevsimHidController controller;
    // The list is taken anew at each try, until the program has started and its device appears.
    QTRY_COMPARE_WITH_TIMEOUT(listed(controller).size(), 1u, 10000);
    HidDevice* device = controller.checkOut(0);
    QCOMPARE(device->serialNumber(), QStringLiteral("P-1"));
    std::vector<QByteArray> received;
    device->setDataHandler([&](HidDevice&, std::uint8_t, const std::uint8_t* data, int count) {
        received.emplace_back(reinterpret_cast<const char*>(data), count);
    });

    // Byte 0 is the report ID and 64 data bytes follow, so index 1 here is data byte 0.
    QByteArray identity(65, '\0');
    identity[1] = 0x22;
    identity[4] = 0x22;
    identity[64] = '\x7E';
    QCOMPARE(device->write(reinterpret_cast<const std::uint8_t*>(identity.constData()), 65), 65);
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1u, 5000);
    // The given 0x01020304 comes back low byte first.
    QCOMPARE(received[0].mid(4, 4), QByteArray("\x04\x03\x02\x01"));
    // 300 is 0x012C, whose low byte is 0x2C, or 44.
    QCOMPARE(static_cast<std::uint8_t>(received[0][16]), std::uint8_t{44});
    QCOMPARE(static_cast<std::uint8_t>(received[0][21]), std::uint8_t{0x20});
    QTRY_VERIFY(devsim.canReadLine());
    // The printed line leaves out the report ID: 4 + 59 + 1 bytes make the 64 of data.
    QCOMPARE(devsim.readLine(), "recv 22 00 00 22" + QByteArray(" 00").repeated(59) + " 7E\n");

    // Mixes four valid commands with an unknown one, a bad pin and a line of 20000 characters. The
    // count of five, with the identity reply, shows that bad lines send nothing and do not stop
    // those after them.
    devsim.write("press 3\nfly away\nrelease 12\n" + QByteArray(20000, 'x') +
                 "\nir 2 0x45\nlog hello\nraw 00 F0 41 42\n");
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 5u, 5000);
    QCOMPARE(received[1].left(4), QByteArray("\x23\0\0\x01", 4));
    QCOMPARE(received[2].left(3), QByteArray("\x28\x02\x45"));
    QCOMPARE(received[3].left(7), QByteArray("\xF0hello\0", 7));
    // The first raw byte is the report ID and is not part of the data. The literal is split
    // because A and B would otherwise be read as more hex digits.
    QCOMPARE(received[4], QByteArray("\xF0"
                                     "AB"));
    // Reading empties the process buffer and a message may arrive in pieces, so the output is
    // gathered here and searched as a whole.
    QByteArray errors;
    QTRY_VERIFY(
        (errors += devsim.readAllStandardError()).contains("release needs one pin number from 1 to 10"));
    QVERIFY(errors.contains("unknown command 'fly'"));
    // The long line must be reported once, however many pieces it arrived in.
    QTRY_COMPARE((errors += devsim.readAllStandardError()).count("line too long, ignored"), 1);
    QCOMPARE(devsim.state(), QProcess::Running);

    devsim.write("unplug\n");
    // The device must leave the list even while this test still has it checked out.
    QTRY_COMPARE_WITH_TIMEOUT(listed(controller).size(), 0u, 5000);
    devsim.write("plug\n");
    QTRY_COMPARE_WITH_TIMEOUT(listed(controller).size(), 1u, 5000);
    controller.checkIn(device);

    devsim.write("quit\n");
    QVERIFY(devsim.waitForFinished(5000));
    QCOMPARE(devsim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(devsim.exitCode(), 0);
    QVERIFY(devsimSocketPaths().isEmpty());
    // The one recv line was read above, so nothing else may have been printed.
    QVERIFY(devsim.readAllStandardOutput().isEmpty());
}

void DevsimProgramTest::endOfInputQuitsAndRemovesTheSocket() {
    QProcess devsim;
    start(devsim, {});
    QTRY_COMPARE_WITH_TIMEOUT(devsimSocketPaths().size(), 1, 10000);
    // Closing the pipe gives the program end of input, which must work like quit.
    devsim.closeWriteChannel();
    QVERIFY(devsim.waitForFinished(5000));
    QCOMPARE(devsim.exitCode(), 0);
    QVERIFY(devsimSocketPaths().isEmpty());

    start(devsim, {});
    QTRY_COMPARE_WITH_TIMEOUT(devsimSocketPaths().size(), 1, 10000);
    // This sends SIGTERM. A normal exit with code 0 requires the program to handle the signal by
    // the time its socket exists, or it would be killed and leave the socket behind.
    devsim.terminate(); // as soon as the socket is there
    QVERIFY(devsim.waitForFinished(5000));
    QCOMPARE(devsim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(devsim.exitCode(), 0);
    QVERIFY(devsimSocketPaths().isEmpty());
}

// A tool that does not read, and one that sends half a frame header and then nothing.
void DevsimProgramTest::tellsDroppedReportsAndClosesHalfFrames() {
    QProcess devsim;
    start(devsim, {});
    QTRY_COMPARE_WITH_TIMEOUT(devsimSocketPaths().size(), 1, 10000);
    const int halfFrame = connectRaw(devsimSocketPaths().first());
    QVERIFY(halfFrame >= 0);
    QCOMPARE(::write(halfFrame, "\x03", 1), 1);
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += devsim.readAllStandardError()).contains("left a frame unfinished"),
                             10000);
    QTRY_VERIFY((errors += devsim.readAllStandardError()).contains("a tool disconnected"));
    ::close(halfFrame);

    const int stalled = connectRaw(devsimSocketPaths().first());
    QVERIFY(stalled >= 0);
    // 30,000 log reports of 65 bytes are far more than a socket and the simulator's backlog hold unread.
    constexpr int kReports = 30000;
    devsim.write(QByteArray("log flood\n").repeated(kReports));
    QTRY_VERIFY_WITH_TIMEOUT((errors += devsim.readAllStandardError()).contains("dropped "), 30000);

    // The tool reads again: every report reaches it or was counted as dropped.
    const auto droppedSoFar = [&errors] {
        // Counts afresh over all the output so far, so nothing is added twice and a number cut off
        // by a partial read is corrected on the next call.
        qint64 dropped = 0;
        for (const QByteArray& line : errors.split('\n')) {
            const qsizetype at = line.indexOf("dropped ");
            if (at >= 0)
                dropped += line.mid(at + 8).split(' ').first().toLongLong();
        }
        return dropped;
    };
    // Without this, read() would block once the socket is empty and the retry loop below could not
    // go on.
    QVERIFY(::fcntl(stalled, F_SETFL, O_NONBLOCK) == 0);
    // Kept outside the lambda because a frame may be split between two reads, or between two
    // calls.
    DevsimFrameDecoder decoder;
    qint64 delivered = 0;
    const auto readOn = [&] {
        char chunk[65536];
        for (ssize_t got; (got = ::read(stalled, chunk, sizeof chunk)) > 0;) {
            decoder.feed(chunk, got);
            DevsimFrame frame;
            // Other frame types are consumed but not counted.
            while (decoder.next(frame) == DevsimFrameDecoder::Result::Frame)
                delivered += frame.type == DevsimFrameType::InputReport ? 1 : 0;
        }
        errors += devsim.readAllStandardError();
        return delivered + droppedSoFar();
    };
    // Each try reads more and returns the running total, which must settle at exactly 30000: a
    // lost report would leave it short and one counted twice would exceed it.
    QTRY_COMPARE_WITH_TIMEOUT(readOn(), qint64{kReports}, 30000);
    // Both parts must be above zero, or the sum would not have tested dropping and delivery
    // together.
    QVERIFY2(droppedSoFar() > 0 && delivered > 0, qPrintable(QString::number(delivered)));
    ::close(stalled);
    devsim.closeWriteChannel();
    QVERIFY(devsim.waitForFinished(10000));
}

void DevsimProgramTest::badArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("board") << QStringList{"--board", "deluxe"} << "--board must be standard, pro or infrared";
    QTest::newRow("device id") << QStringList{"--device-id", "-1"} << "--device-id needs a number";
    // One more than the largest 32-bit number, 0xFFFFFFFF.
    QTest::newRow("firmware") << QStringList{"--firmware", "0x100000000"} << "--firmware needs a number";
    QTest::newRow("positional") << QStringList{"extra"} << "unexpected argument 'extra'";
}

void DevsimProgramTest::badArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess devsim;
    start(devsim, arguments);
    QVERIFY(devsim.waitForFinished(5000));
    // Code 2 sets bad arguments apart from the 0 of a normal end, and no socket may remain.
    QCOMPARE(devsim.exitCode(), 2);
    QVERIFY(QString::fromLocal8Bit(devsim.readAllStandardError()).contains(message));
    QVERIFY(devsimSocketPaths().isEmpty());
}

QTEST_GUILESS_MAIN(DevsimProgramTest)
#include "TestDevsimProgram.moc"
