/*
 * Drives a FirmwareModel in memory, with no device or process behind it, and compares the reports
 * it returns byte for byte. Two builders make the data from pairs of index and value: command()
 * for what the host sends, inputReport() for what must come back. Command tests go through
 * handleOutputReport(), event tests call the model directly. Each test that needs a model builds
 * its own, so pressed pins and stored configurations do not carry over.
 */
#include "devsim/FirmwareModel.h"

#include <QTest>

#include <initializer_list>
#include <utility>

using namespace pinkeys;

namespace {

using Bytes = std::initializer_list<std::pair<int, int>>;

// An input report as read: report ID 0, then 64 data bytes, zero except the given data[n] = value.
QByteArray inputReport(Bytes data) {
    QByteArray report(65, '\0');
    // The + 1 steps over the report ID: {32, 0xA1} lands in report[33]. n must stay within 0 to
    // 63, since the last data byte is report[64].
    for (const auto& [n, value] : data)
        report[n + 1] = static_cast<char>(value);
    return report;
}

FirmwareModel::Command command(Bytes bytes) {
    FirmwareModel::Command c{};
    for (const auto& [n, value] : bytes)
        c[n] = static_cast<std::uint8_t>(value);
    return c;
}

using Reports = std::vector<QByteArray>;

} // namespace

class FirmwareModelTest : public QObject {
    Q_OBJECT
private slots:
    void answersCommands_data();
    void answersCommands();
    void pinEventsCarryThePressedMask();
    void pcOperationRequestOnlyForPinsStoredAsPcOperation();
    void clearForgetsStoredPins();
    void infraredEvents();
    void logText_data();
    void logText();
};

void FirmwareModelTest::answersCommands_data() {
    QTest::addColumn<int>("board");
    QTest::addColumn<FirmwareModel::Command>("command");
    QTest::addColumn<Reports>("answers");

    QTest::newRow("configure pin") << 0 << command({{0, 0x10}, {1, 3}, {3, 8}, {6, 0x40}})
                                   << Reports{inputReport({{0, 0x10}})};
    QTest::newRow("read key value") << 0 << command({{0, 0x11}, {1, 2}, {3, 0x11}})
                                    << Reports{inputReport({{0, 0x11}})};
    QTest::newRow("enter delay") << 0 << command({{0, 0x1E}, {3, 0x11}, {5, 7}})
                                 << Reports{inputReport({{0, 0x1E}})};
    QTest::newRow("clear") << 0 << command({{0, 0x27}, {3, 0x11}}) << Reports{inputReport({{0, 0x27}})};
    // Bytes 4 to 7 and 16 to 19 are the model's two numbers, low byte first: 0x84030201 gives 01
    // 02 03 84 and 0x12345678 gives 78 56 34 12.
    const Bytes identityHead{{0, 0x22},  {4, 0x01},  {5, 0x02},  {6, 0x03},  {7, 0x84}, {14, 0x8A},
                             {15, 0x99}, {16, 0x78}, {17, 0x56}, {18, 0x34}, {19, 0x12}};
    auto identity = [&](int type) {
        QByteArray r = inputReport(identityHead);
        // r has the report ID in front, so r[22] is data byte 21.
        r[22] = static_cast<char>(type);
        return r;
    };
    const auto identityRequest = command({{0, 0x22}, {3, 0x22}});
    QTest::newRow("identity standard") << 0 << identityRequest << Reports{identity(0x00)};
    QTest::newRow("identity pro") << 1 << identityRequest << Reports{identity(0x80)};
    QTest::newRow("identity infrared") << 2 << identityRequest << Reports{identity(0x20)};
    QTest::newRow("reboot") << 0 << command({{0, 0x25}, {3, 0x25}}) << Reports{};
    QTest::newRow("firmware update") << 0 << command({{0, 0x26}, {3, 0x26}}) << Reports{};
    QTest::newRow("unknown") << 0 << command({{0, 0x99}}) << Reports{};
}

void FirmwareModelTest::answersCommands() {
    QFETCH(int, board);
    QFETCH(FirmwareModel::Command, command);
    QFETCH(Reports, answers);
    // The 0, 1 and 2 of the rows rely on the values of the BoardKind enumerators. The two numbers
    // are those spelled out in identityHead.
    FirmwareModel model({static_cast<BoardKind>(board), QStringLiteral("S1"), 0x84030201u, 0x12345678u});
    QCOMPARE(model.handleOutputReport(command), answers);
}

// Pin n is bit n - 1 of the mask, which is sent high byte first in data bytes 34 and 35: pin 2
// gives 0x0002, so byte 35 is 2; pin 10 gives 0x0200, so byte 34 is 2.
void FirmwareModelTest::pinEventsCarryThePressedMask() {
    FirmwareModel model;
    QCOMPARE(model.press(2), Reports{inputReport({{0, 0x23}, {2, 1}, {32, 0xA1}, {33, 0xBB}, {35, 0x02}})});
    QCOMPARE(model.press(10),
             Reports{inputReport({{0, 0x23}, {10, 1}, {32, 0xA1}, {33, 0xBB}, {34, 0x02}, {35, 0x02}})});
    // A release marks its pin with 1 just as a press does; the mask, now without pin 2, tells the
    // two apart.
    QCOMPARE(model.release(2), Reports{inputReport({{0, 0x23}, {2, 1}, {32, 0xA1}, {33, 0xBB}, {34, 0x02}})});
    QCOMPARE(model.pressedMask(), std::uint16_t{0x0200});
    // Pins run from 1 to 10; others give no report and leave the mask as it was.
    QVERIFY(model.press(0).empty());
    QVERIFY(model.press(11).empty());
    QVERIFY(model.release(-1).empty());
    QCOMPARE(model.pressedMask(), std::uint16_t{0x0200});
}

void FirmwareModelTest::pcOperationRequestOnlyForPinsStoredAsPcOperation() {
    FirmwareModel model;
    // Byte 1 is the pin and byte 2 carries the kind: 0x05 makes it a PC operation, 0x04 does not.
    model.handleOutputReport(command({{0, 0x10}, {1, 3}, {2, 0x05}, {3, 8}}));
    model.handleOutputReport(command({{0, 0x10}, {1, 4}, {2, 0x04}, {3, 8}}));
    // Trigger-mode bits do not hide the kind.
    model.handleOutputReport(command({{0, 0x10}, {1, 5}, {2, 0x65}, {3, 8}}));

    // The pin event comes first and the 0x24 request second, so the request is pin3[1].
    const Reports pin3 = model.press(3);
    QCOMPARE(pin3.size(), 2u);
    QCOMPARE(pin3[1], inputReport({{0, 0x24}, {1, 3}}));
    QCOMPARE(model.press(4).size(), 1u);
    QCOMPARE(model.press(5).size(), 2u);
    QCOMPARE(model.press(6).size(), 1u);
    QCOMPARE(model.release(3).size(), 1u);
}

void FirmwareModelTest::clearForgetsStoredPins() {
    FirmwareModel model;
    // The 0xEE in the last byte shows that all 64 bytes are kept, not just the leading fields.
    const auto config = command({{0, 0x10}, {1, 7}, {2, 0x05}, {3, 8}, {63, 0xEE}});
    model.handleOutputReport(config);
    QVERIFY(model.storedConfiguration(7));
    QCOMPARE(*model.storedConfiguration(7), config);
    model.handleOutputReport(command({{0, 0x27}, {3, 0x11}}));
    QVERIFY(!model.storedConfiguration(7));
    QCOMPARE(model.press(7).size(), 1u);
}

void FirmwareModelTest::infraredEvents() {
    FirmwareModel model({BoardKind::Infrared});
    QCOMPARE(model.infraredKey(4, 0x45), Reports{inputReport({{0, 0x28}, {1, 4}, {2, 0x45}})});
    QCOMPARE(model.infraredCode(0x00, 0xFF, 0x45, 0xBA),
             Reports{inputReport({{0, 0x29}, {2, 0x00}, {3, 0xFF}, {4, 0x45}, {5, 0xBA}})});
}

void FirmwareModelTest::logText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("short") << QStringLiteral("boot ok") << QByteArray("boot ok");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("63 fill the report") << QString(63, QLatin1Char('a')) << QByteArray(63, 'a');
    QTest::newRow("longer is cut") << QString(70, QLatin1Char('b')) << QByteArray(63, 'b');
    // 21 three-byte characters fill 63 bytes exactly; one more would be split, so it is left out.
    QTest::newRow("no split character") << QString(22, QChar(0x4E2D)) << QString(21, QChar(0x4E2D)).toUtf8();
    // The last character takes two bytes in UTF-8; 62 + 2 is 64, one too many, so it is dropped
    // whole.
    QTest::newRow("boundary") << (QString(62, QLatin1Char('c')) + QChar(0x00E9)) << QByteArray(62, 'c');
}

void FirmwareModelTest::logText() {
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    FirmwareModel model;
    const Reports reports = model.log(text);
    QCOMPARE(reports.size(), 1u);
    const QByteArray& report = reports[0];
    QCOMPARE(report.size(), 65);
    QCOMPARE(static_cast<std::uint8_t>(report[1]), std::uint8_t{0xF0});
    QCOMPARE(report.mid(2, expected.size()), expected);
    // The 2 skips the report ID and 0xF0; what the text leaves free must be zero, for "boot ok" 63
    // - 7 = 56 bytes.
    QCOMPARE(report.mid(2 + expected.size()), QByteArray(63 - expected.size(), '\0'));
}

QTEST_GUILESS_MAIN(FirmwareModelTest)
#include "TestFirmwareModel.moc"
