/*
 * Checks how DecodeInputReport turns the raw bytes of a device report into log lines and optional
 * interface changes. Byte 0 picks the case and later bytes carry its values. Each table row gives
 * the bytes, the language and the expected fields, and decode() runs once per row and compares
 * them, including the fields that must stay untouched. A second test feeds in fixed byte patterns
 * with many lengths. The class is started through RunInputReportDecoderTests, which hands back the
 * failure count.
 */
#include "DeviceTests.h"

#include "device/InputReportDecoder.h"

#include <QByteArray>
#include <QTest>

#include <initializer_list>
#include <utility>

namespace pinkeys {
namespace {

// This is -2 because -1 is a real result: an infrared key on pin 0 or 11 gives index -1, which
// must differ from no index at all.
constexpr int NoPin = -2; // the report selects no cbbPIN item at all
constexpr int NoRun = -1;

// A full 64-byte report with the given {index, value} bytes set.
QByteArray Report(std::initializer_list<std::pair<int, int>> bytes, int size = 64) {
    // Bytes a row does not set are zero, so a row names only those that matter. Every index must
    // be below size.
    QByteArray data(size, '\0');
    for (const auto& [index, value] : bytes)
        data[index] = static_cast<char>(value);
    return data;
}

// Passes the true size without padding, so short rows really test missing bytes.
DecodedInputReport Decode(const QByteArray& data, bool uiIsChinese = true) {
    return DecodeInputReport(InputReport::FromBytes(0,
                                                    reinterpret_cast<const std::uint8_t*>(data.constData()),
                                                    static_cast<int>(data.size())),
                             uiIsChinese);
}

} // namespace

class TestInputReportDecoder : public QObject {
    Q_OBJECT
private slots:
    void decode_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("devid"); // null: edtDevid untouched
        QTest::addColumn<int>("board");
        QTest::addColumn<int>("pinIndex");
        QTest::addColumn<QString>("irCode");
        QTest::addColumn<int>("runPin");

        const int unchanged = int(DecodedInputReport::Board::Unchanged);
        const int pro = int(DecodedInputReport::Board::Pro);
        const int infrared = int(DecodedInputReport::Board::Infrared);
        // A null string means that the optional must hold no value; decode() tests for it with
        // isNull().
        const QString none;

        QTest::newRow("config accepted") << Report({{0, 0x10}}) << true << QStringList{"设置成功"} << none
                                         << unchanged << NoPin << none << NoRun;
        QTest::newRow("config accepted, English") << Report({{0, 0x10}}) << false << QStringList{"Set OK"}
                                                  << none << unchanged << NoPin << none << NoRun;
        QTest::newRow("key value read, English build stays Chinese")
            << Report({{0, 0x11}}) << false << QStringList{"读取键值成功，重新插入USB生效"} << none
            << unchanged << NoPin << none << NoRun;
        QTest::newRow("delay set") << Report({{0, 0x1E}}) << true << QStringList{" 设置成功"} << none
                                   << unchanged << NoPin << none << NoRun;
        QTest::newRow("vid pid set") << Report({{0, 0x21}}) << true << QStringList{"设置VID/PID成功"} << none
                                     << unchanged << NoPin << none << NoRun;
        QTest::newRow("config cleared")
            << Report({{0, 0x27}}) << true << QStringList{"已清空配置，请重新上电"} << none << unchanged
            << NoPin << none << NoRun;
        QTest::newRow("unknown code") << Report({{0, 0x55}, {1, 1}}) << true << QStringList{} << none
                                      << unchanged << NoPin << none << NoRun;

        // Bytes 4 to 7 hold the number low byte first: 01 02 00 00 is 0x0201, or 513. Byte 21
        // names a board, but without 8A 99 in bytes 14 and 15 it has no effect.
        QTest::newRow("identity without info block")
            << Report({{0, 0x22}, {4, 0x01}, {5, 0x02}, {21, 0x80}}) << true << QStringList{"01 02 00 00"}
            << "513" << unchanged << NoPin << none << NoRun;
        QTest::newRow("identity, half a marker")
            << Report({{0, 0x22}, {14, 0x8A}, {15, 0x98}, {21, 0x80}}) << true << QStringList{"00 00 00 00"}
            << "0" << unchanged << NoPin << none << NoRun;
        // Both numbers are unsigned 32-bit values, so four FF bytes must print 4294967295 and not
        // -1.
        QTest::newRow("identity, pro board, all bits set")
            << Report({{0, 0x22},
                       {4, 0xFF},
                       {5, 0xFF},
                       {6, 0xFF},
                       {7, 0xFF},
                       {14, 0x8A},
                       {15, 0x99},
                       {16, 0xFF},
                       {17, 0xFF},
                       {18, 0xFF},
                       {19, 0xFF},
                       {21, 0x80}})
            << true << QStringList{"FF FF FF FF", "硬件类型：128  软件版本：4294967295  ", "pro"}
            << "4294967295" << pro << NoPin << none << NoRun;
        // Bytes 16 to 19 are also low byte first: 3 + 1 * 256 = 259. The type in byte 21 is logged
        // in decimal, 0x20 as 32.
        QTest::newRow("identity, infrared board")
            << Report({{0, 0x22},
                       {4, 0x78},
                       {5, 0x56},
                       {6, 0x34},
                       {7, 0x12},
                       {14, 0x8A},
                       {15, 0x99},
                       {16, 3},
                       {17, 1},
                       {21, 0x20}})
            << true << QStringList{"78 56 34 12", "硬件类型：32  软件版本：259  ", "红外版"} << "305419896"
            << infrared << NoPin << none << NoRun;
        // A type other than 0x80 and 0x20 is still logged, but adds no board name and leaves the
        // board unchanged.
        QTest::newRow("identity, other board type")
            << Report({{0, 0x22}, {14, 0x8A}, {15, 0x99}, {16, 7}, {21, 0x05}}) << true
            << QStringList{"00 00 00 00", "硬件类型：5  软件版本：7  "} << "0" << unchanged << NoPin << none
            << NoRun;
        // The language removes only the firmware line; the board is still named and selected.
        QTest::newRow("identity, English build: no firmware line")
            << Report({{0, 0x22}, {14, 0x8A}, {15, 0x99}, {21, 0x80}}) << false
            << QStringList{"00 00 00 00", "pro"} << "0" << pro << NoPin << none << NoRun;

        // Bytes 1 to 10 flag the pins, and 0xFF counts as much as 1. The last flagged pin sets the
        // zero-based index, so pin 3 gives 2.
        QTest::newRow("pin event without mask: all pressed")
            << Report({{0, 0x23}, {1, 1}, {3, 0xFF}}) << true << QStringList{"按键第1路按下", "按键第3路按下"}
            << none << unchanged << 2 << none << NoRun;
        // A1 BB in bytes 32 and 33 makes bytes 34 and 35 a mask in which bit pin - 1 means
        // pressed. Here 0x0002 has bit 1 set, so pin 2 is down and pin 9 is up.
        QTest::newRow("pin event with mask")
            << Report({{0, 0x23}, {2, 1}, {9, 1}, {32, 0xA1}, {33, 0xBB}, {34, 0x00}, {35, 0x02}}) << true
            << QStringList{"按键第2路按下", "按键第9路松开"} << none << unchanged << 8 << none << NoRun;
        // The mask is 0x0200, bit 9, so pin 10 is down. Read in the other byte order it would be
        // 0x0002, and both pins would count as released.
        QTest::newRow("pin event, mask high byte first")
            << Report({{0, 0x23}, {10, 1}, {1, 1}, {32, 0xA1}, {33, 0xBB}, {34, 0x02}, {35, 0x00}}) << true
            << QStringList{"按键第1路松开", "按键第10路按下"} << none << unchanged << 9 << none << NoRun;
        // The mask bytes are zero, so using them would report a release; the expected press proves
        // they were ignored.
        QTest::newRow("pin event, half a marker ignores the mask")
            << Report({{0, 0x23}, {4, 1}, {32, 0xA1}, {33, 0xBA}}) << true << QStringList{"按键第4路按下"}
            << none << unchanged << 3 << none << NoRun;
        // Byte 11 lies just past the ten pin flags.
        QTest::newRow("pin event without flags") << Report({{0, 0x23}, {11, 1}}) << true << QStringList{}
                                                 << none << unchanged << NoPin << none << NoRun;

        // 0xC8 must be read as unsigned: 200, not -56.
        QTest::newRow("run pin script") << Report({{0, 0x24}, {1, 0xC8}}) << true << QStringList{} << none
                                        << unchanged << NoPin << none << 200;
        QTest::newRow("run pin script, pin code 0")
            << Report({{0, 0x24}}) << true << QStringList{} << none << unchanged << NoPin << none << 0;

        QTest::newRow("infrared key")
            << Report({{0, 0x28}, {1, 3}, {2, 0x4A}}) << true << QStringList{"红外遥控按键[4A]按下03  "}
            << none << unchanged << 2 << none << NoRun;
        QTest::newRow("infrared key, pin 0")
            << Report({{0, 0x28}, {1, 0}, {2, 0x10}}) << true << QStringList{"红外遥控按键[10]按下00  "}
            << none << unchanged << -1 << none << NoRun;
        // The index is pin - 1 only for pins 1 to 10, so 11 gives -1 and not 10. The key is logged
        // all the same, with its pin in hex.
        QTest::newRow("infrared key, pin 11")
            << Report({{0, 0x28}, {1, 11}, {2, 0x10}}) << true << QStringList{"红外遥控按键[10]按下0B  "}
            << none << unchanged << -1 << none << NoRun;
        // Bytes 2 to 5 are all logged, but only byte 4 becomes the code text.
        QTest::newRow("infrared code")
            << Report({{0, 0x29}, {2, 0x01}, {3, 0xFE}, {4, 0x0C}, {5, 0xF3}}) << true
            << QStringList{"检测到红外遥控按键01 FE 0C F3  "} << none << unchanged << NoPin << "0C" << NoRun;

        // With no zero byte, the text must stop at the end of the data: 64 bytes less the code
        // leave 63 characters.
        QByteArray full(64, 'x');
        full[0] = char(0xF0);
        QByteArray longer(100, 'y');
        longer[0] = char(0xF0);
        QTest::newRow("device log up to a zero byte")
            << QByteArray("\xF0hello\0junk", 11) << true << QStringList{"ULOG:hello"} << none << unchanged
            << NoPin << none << NoRun;
        QTest::newRow("device log filling the data")
            << full << true << QStringList{"ULOG:" + QString(63, 'x')} << none << unchanged << NoPin << none
            << NoRun;
        QTest::newRow("device log past 64 bytes") << longer << true << QStringList{"ULOG:" + QString(63, 'y')}
                                                  << none << unchanged << NoPin << none << NoRun;
        // E4 BD A0 is one UTF-8 character, the lone FF becomes U+FFFD, and the angle brackets stay
        // unescaped.
        QTest::newRow("device log, UTF-8 and invalid bytes")
            << QByteArray("\xF0\xE4\xBD\xA0<b>\xFF", 8) << true
            << QStringList{QStringLiteral("ULOG:你<b>") + QChar(0xFFFD)} << none << unchanged << NoPin << none
            << NoRun;
        QTest::newRow("device log, code only") << QByteArray("\xF0", 1) << true << QStringList{"ULOG:"}
                                               << none << unchanged << NoPin << none << NoRun;

        // The data ends at index 4, so bytes 5 to 7 count as zero and the number is 5.
        QTest::newRow("short identity reads zeros")
            << QByteArray("\x22\x00\x00\x00\x05", 5) << true << QStringList{"05 00 00 00"} << "5" << unchanged
            << NoPin << none << NoRun;
        QTest::newRow("short pin event reads no mask")
            << Report({{0, 0x23}, {2, 1}}, 33) << true << QStringList{"按键第2路按下"} << none << unchanged
            << 1 << none << NoRun;
        QTest::newRow("empty report")
            << QByteArray() << true << QStringList{} << none << unchanged << NoPin << none << NoRun;
    }

    void decode() {
        QFETCH(QByteArray, data);
        QFETCH(bool, chinese);
        QFETCH(QStringList, lines);
        QFETCH(QString, devid);
        QFETCH(int, board);
        QFETCH(int, pinIndex);
        QFETCH(QString, irCode);
        QFETCH(int, runPin);

        const DecodedInputReport decoded = Decode(data, chinese);
        QCOMPARE(decoded.logLines, lines);
        // Presence is checked on its own because QString treats null and empty as equal, so the
        // comparison of values alone would miss a wrongly set empty text.
        QCOMPARE(decoded.devidText.has_value(), !devid.isNull());
        QCOMPARE(decoded.devidText.value_or(QString()), devid);
        QCOMPARE(int(decoded.board), board);
        QCOMPARE(decoded.pinIndex.value_or(NoPin), pinIndex);
        QCOMPARE(decoded.irCodeText.has_value(), !irCode.isNull());
        QCOMPARE(decoded.irCodeText.value_or(QString()), irCode);
        QCOMPARE(decoded.runPinScript.value_or(NoRun), runPin);
    }

    // The decoder must accept any bytes: every code with every count, and random contents.
    void anyInputIsSafe() {
        std::uint8_t data[80];
        for (int code = 0; code < 256; ++code) {
            for (int i = 0; i < 80; ++i)
                data[i] = static_cast<std::uint8_t>(i * 37 + code);
            data[0] = static_cast<std::uint8_t>(code);
            // The counts sit around the limits: none or negative, 35 and 36 about the last mask
            // byte at index 35, and 63 to 65 about a full report. No result is compared; the calls
            // only have to return, in both languages.
            for (int count : {-5, 0, 1, 2, 35, 36, 63, 64, 65, 80})
                DecodeInputReport(InputReport::FromBytes(1, data, count), code % 2 == 0);
        }
        QCOMPARE(InputReport::FromBytes(1, nullptr, 10).count, 0);
    }
};

} // namespace pinkeys

int RunInputReportDecoderTests(int argc, char** argv) {
    pinkeys::TestInputReportDecoder test;
    // qExec returns the number of failed tests, which main() adds to its total.
    return QTest::qExec(&test, argc, argv);
}

#include "TestInputReportDecoder.moc"
