#include "TestHidrawReader.h"

#include "SocketPair.h"

#include "platform/CatchingApplication.h"

#include "platform/linux/hid/HidrawReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <sys/ioctl.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using pinkeys::CaughtErrors;
using pinkeys::HidrawReader;

namespace {

struct Received {
    int reportId;
    std::vector<std::uint8_t> data;
    // The 64 bytes of the buffer behind the report ID, beyond `count` too.
    std::vector<std::uint8_t> buffer;
};

// Waits until the reader has taken everything the test sent, so it now waits for the GUI thread.
bool readerDrained(int nodeFd) {
    QElapsedTimer timer;
    timer.start();
    int waiting = 1;
    while (timer.elapsed() < 5000) {
        if (::ioctl(nodeFd, FIONREAD, &waiting) == 0 && waiting == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

void TestHidrawReader::deliversInOrderWithZeroedBuffer_data() {
    QTest::addColumn<bool>("reportIdFirst");
    QTest::newRow("report IDs") << true;
    QTest::newRow("no report IDs") << false;
}

void TestHidrawReader::deliversInOrderWithZeroedBuffer() {
    QFETCH(bool, reportIdFirst);
    SocketPair pair;
    std::vector<Received> received;
    bool onGuiThread = true;
    bool dataStableWhileHandled = true;
    HidrawReader reader(
        pair.node, 65, reportIdFirst, [&](std::uint8_t id, const std::uint8_t* data, int count) {
            onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            const std::vector<std::uint8_t> before(data, data + count);
            // The next report is already waiting: the reader must not read it into this buffer now.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            dataStableWhileHandled =
                dataStableWhileHandled && before == std::vector<std::uint8_t>(data, data + count);
            received.push_back({id, before, std::vector<std::uint8_t>(data, data + 64)});
        });
    QVERIFY(reader.start());

    std::vector<std::uint8_t> longReport(65, 0xAB);
    longReport[0] = 0x02;
    const std::vector<std::uint8_t> shortReport = {0x01, 0x24, 0x03};
    QVERIFY(pair.send(longReport));
    QVERIFY(pair.send(shortReport));
    QTRY_COMPARE(received.size(), std::size_t{2});

    QVERIFY(onGuiThread);
    QVERIFY(dataStableWhileHandled);
    // Without report IDs the node gives data only: ID 0 and every byte read.
    const int skip = reportIdFirst ? 1 : 0;
    QCOMPARE(received[0].reportId, reportIdFirst ? 0x02 : 0);
    QCOMPARE(received[0].data, std::vector<std::uint8_t>(longReport.begin() + skip, longReport.end()));
    QCOMPARE(received[1].reportId, reportIdFirst ? 0x01 : 0);
    QCOMPARE(received[1].data, std::vector<std::uint8_t>(shortReport.begin() + skip, shortReport.end()));
    std::vector<std::uint8_t> expectedBuffer(64, 0);
    std::copy(shortReport.begin() + skip, shortReport.end(), expectedBuffer.begin());
    QCOMPARE(received[1].buffer, expectedBuffer);
}

void TestHidrawReader::stopWhileHandOffWaits() {
    SocketPair pair;
    int calls = 0;
    HidrawReader reader(pair.node, 65, true, [&](std::uint8_t, const std::uint8_t*, int) { ++calls; });
    QVERIFY(reader.start());
    QVERIFY(pair.send({0x01, 0x10}));
    QVERIFY(readerDrained(pair.node));

    // The GUI thread has not taken the report; stopping from it must not wait for it.
    reader.stop();
    QVERIFY(reader.finished());
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
}

void TestHidrawReader::stopFromInsideHandler() {
    SocketPair pair;
    int calls = 0;
    std::unique_ptr<HidrawReader> reader;
    reader = std::make_unique<HidrawReader>(pair.node, 65, true, [&](std::uint8_t, const std::uint8_t*, int) {
        ++calls;
        reader.reset();
    });
    QVERIFY(reader->start());
    QVERIFY(pair.send({0x01, 0x10}));
    QVERIFY(pair.send({0x01, 0x11}));
    QTRY_VERIFY(!reader);
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
}

// A handler that throws ends the handling of its report only: the error reaches the event loop's error
// box and the next report arrives.
void TestHidrawReader::throwingHandlerLeavesReaderReading() {
    SocketPair pair;
    std::vector<int> codes;
    CaughtErrors().clear();
    HidrawReader reader(pair.node, 65, true, [&](std::uint8_t, const std::uint8_t* data, int) {
        codes.push_back(data[0]);
        if (codes.size() == 1) {
            throw std::runtime_error("script file cannot be read");
        }
    });
    QVERIFY(reader.start());
    QVERIFY(pair.send({0x00, 0x24, 0x03}));
    QTRY_COMPARE(CaughtErrors(), QStringList{QStringLiteral("script file cannot be read")});
    QVERIFY(pair.send({0x00, 0x23, 0x01}));
    QTRY_COMPARE(codes, (std::vector<int>{0x24, 0x23}));
    QVERIFY(!reader.finished());
}

void TestHidrawReader::hangUpEndsReader() {
    SocketPair pair;
    int calls = 0;
    HidrawReader reader(pair.node, 65, true, [&](std::uint8_t, const std::uint8_t*, int) { ++calls; });
    QVERIFY(reader.start());
    QVERIFY(pair.send({0x01, 0x10}));
    pair.closeDevice();
    QTRY_VERIFY(reader.finished());
    // A report that came before the hang-up is still delivered.
    QCOMPARE(calls, 1);
}

void TestHidrawReader::manyStartStopCycles() {
    SocketPair pair;
    int calls = 0;
    int sent = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        HidrawReader reader(pair.node, 65, true, [&](std::uint8_t, const std::uint8_t*, int) { ++calls; });
        QVERIFY(reader.start());
        if (cycle % 3 == 0) {
            sent += pair.trySend({0x01, static_cast<std::uint8_t>(cycle)}) ? 1 : 0;
        }
        if (cycle % 2 == 0) {
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();
    QVERIFY(sent > 0);
    QVERIFY(calls <= sent);
}
