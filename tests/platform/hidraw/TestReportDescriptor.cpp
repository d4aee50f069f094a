/*
 * Feeds HID report descriptors, written as hex text, to ReportDescriptor::parse() and checks the
 * report lengths and flags it returns. The rows of the data table pass through parseHex() in
 * lengths(), which compares all five results, also for damaged descriptors, where the parser must
 * still return what it could count. A further test feeds pseudo-random bytes and checks just that
 * the lengths stay within their bounds.
 */
#include "TestReportDescriptor.h"

#include "platform/linux/hid/ReportDescriptor.h"

#include <QByteArray>
#include <QTest>

#include <random>
#include <vector>

using pinkeys::ReportDescriptor;

namespace {

// QByteArray::fromHex() skips characters that are no hex digits, so the spaces in the texts merely
// group the items for the reader.
ReportDescriptor parseHex(const QByteArray& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    return ReportDescriptor::parse(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                   static_cast<std::size_t>(bytes.size()));
}

const char* const kBootKeyboard =
    "05010906a101"
    "050719e029e71500250175019508810295017508810195057501050819012905910295017503"
    "91019506750815002565050719002965 8100c0";
const char* const kBootMouse =
    "05010902a1010901a100050919012903150025019503750181029501750581010501093009311581"
    "257f750895028106c0c0";
const char* const kVendor64 =
    "0600ff0901a101 09021500 26ff00 7508 9540 8102 09031500 26ff00 7508 9540 9102 c0";
const char* const kVendor64WithId = "0600ff0901a101 8501 09021500 26ff00 7508 9540 8102 "
                                    "09031500 26ff00 7508 9540 9102 c0";
// Keyboard (ID 1, 8 bytes in, 1 out), consumer (ID 2, 2 bytes), mouse (ID 3, 4 bytes), vendor feature
// (ID 4, 7 bytes).
const char* const kComposite =
    "05010906a1018501050719e029e71500250175019508810295017508810195057501050819012905910295017503910195067508"
    "15002565050719002965 8100c0"
    "050c0901a1018502150026ff0319002aff0375109501 8100c0"
    "05010902a10185030901a100050919012905150025019505750181029501750381010501093009310938158125"
    "7f750895038106c0c0"
    "0600ff0901a10185047508 9507b102c0";

QByteArray repeated(const char* hex, int times) {
    QByteArray out;
    for (int i = 0; i < times; ++i) {
        out += hex;
    }
    return out;
}

} // namespace

void TestReportDescriptor::lengths_data() {
    QTest::addColumn<QByteArray>("hex");
    // The lengths are in bytes and include one for the report ID, even where the descriptor uses
    // no IDs: 8 data bytes give 9. A kind without reports gives 0, not 1.
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("feature");
    QTest::addColumn<bool>("reportIds");
    QTest::addColumn<bool>("wellFormed");

    QTest::newRow("boot keyboard") << QByteArray(kBootKeyboard) << 9 << 2 << 0 << false << true;
    QTest::newRow("boot mouse") << QByteArray(kBootMouse) << 4 << 0 << 0 << false << true;
    QTest::newRow("vendor 64 bytes") << QByteArray(kVendor64) << 65 << 65 << 0 << false << true;
    QTest::newRow("vendor 64 bytes, report ID")
        << QByteArray(kVendor64WithId) << 65 << 65 << 0 << true << true;
    // The largest report per kind, not the sum over report IDs.
    QTest::newRow("composite with report IDs") << QByteArray(kComposite) << 9 << 2 << 8 << true << true;
    QTest::newRow("empty") << QByteArray() << 0 << 0 << 0 << false << true;
    // Nine fields of 1 bit are 9 bits, which take 2 bytes; with the report ID byte that makes 3.
    QTest::newRow("bits round up") << QByteArray("7501 9509 8102") << 3 << 0 << 0 << false << true;

    // Item data of 0, 1, 2 and 4 bytes, little-endian; no data means 0.
    QTest::newRow("four-byte count") << QByteArray("7508 9740000000 8102") << 65 << 0 << 0 << false << true;
    QTest::newRow("two-byte size") << QByteArray("760800 9502 8102") << 3 << 0 << 0 << false << true;
    // The item without data sets the count from 16 back to 0. The report then has no bits, so its
    // length is 0, without even the ID byte.
    QTest::newRow("zero-byte count") << QByteArray("7508 9510 94 8102") << 0 << 0 << 0 << false << true;
    // The bytes inside a long item are not items.
    QTest::newRow("long item skipped")
        << QByteArray("7508 9502 fe0200 9540 8102") << 3 << 0 << 0 << false << true;
    // Pop restores size, count and report ID.
    QTest::newRow("push pop") << QByteArray("7508 9502 a4 7510 9504 8102 b4 8102") << 11 << 0 << 0 << false
                              << true;
    // After the pop, 3 bytes belong to ID 1 again and 1 byte to ID 2, so the largest is 3 + 1 = 4.
    // If the ID stayed 2, both would add up to 4 + 1 = 5.
    QTest::newRow("pop restores report ID")
        << QByteArray("8501 a4 8502 b4 7508 9503 8102 8502 9501 8102") << 4 << 0 << 0 << true << true;
    // Size and count are set anew in the second collection: 4 input bytes give 5, 6 output bytes
    // give 7.
    QTest::newRow("two top-level collections")
        << QByteArray("a101 7508 9504 8102 c0 a101 7508 9506 9102 c0") << 5 << 7 << 0 << false << true;

    // What stands before the cut still counts, 4 + 1 = 5; the cut shows in the well-formed flag
    // alone.
    QTest::newRow("truncated one-byte item")
        << QByteArray("7508 9504 8102 95") << 5 << 0 << 0 << false << false;
    QTest::newRow("truncated four-byte item")
        << QByteArray("7508 9504 8102 970100") << 5 << 0 << 0 << false << false;
    QTest::newRow("truncated long item")
        << QByteArray("7508 9504 8102 fe1000 01") << 5 << 0 << 0 << false << false;
    // A thousand pushes without a pop make the descriptor malformed, but the items behind them are
    // still read: 2 + 1 = 3.
    QTest::newRow("deep push") << repeated("a4", 1000) + "7508 9502 8102" << 3 << 0 << 0 << false << false;
    QTest::newRow("pop on empty stack") << QByteArray("b4 7508 9501 8102") << 2 << 0 << 0 << false << false;
    QTest::newRow("unclosed collection")
        << QByteArray("a101 7508 9501 8102") << 2 << 0 << 0 << false << false;
    QTest::newRow("end without collection")
        << QByteArray("c0 7508 9501 8102") << 2 << 0 << 0 << false << false;
    // The ID item sets the report ID flag even though its value is not allowed, and the report
    // behind it still counts.
    QTest::newRow("report ID 0") << QByteArray("8500 7508 9501 8102") << 2 << 0 << 0 << true << false;
    // The two data bytes are little-endian, so the ID is 0x0100 = 256, which does not fit the one
    // ID byte. Here the report behind it is not counted.
    QTest::newRow("report ID above 255")
        << QByteArray("86 0001 7508 9501 8102") << 0 << 0 << 0 << true << false;
    // Size and count are both 0xffffffff. One product just fits an unsigned 64-bit integer, but
    // the sum of four does not, so the length must end at kMaxReportLength instead of wrapping
    // round to a small value.
    QTest::newRow("huge size times count") << (QByteArray("77ffffffff 97ffffffff") + repeated("8102", 4))
                                           << ReportDescriptor::kMaxReportLength << 0 << 0 << false << false;
}

void TestReportDescriptor::lengths() {
    QFETCH(QByteArray, hex);
    QFETCH(int, input);
    QFETCH(int, output);
    QFETCH(int, feature);
    QFETCH(bool, reportIds);
    QFETCH(bool, wellFormed);

    const ReportDescriptor parsed = parseHex(hex);
    QCOMPARE(parsed.inputReportLength, input);
    QCOMPARE(parsed.outputReportLength, output);
    QCOMPARE(parsed.featureReportLength, feature);
    QCOMPARE(parsed.usesReportIds, reportIds);
    QCOMPARE(parsed.wellFormed, wellFormed);
}

void TestReportDescriptor::randomBytesStayBounded() {
    // The fixed seed gives the same bytes in every run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(2019);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes;
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 299 and start over; the first round passes an empty vector, whose
        // data pointer may be null.
        bytes.resize(static_cast<std::size_t>(round % 300));
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(byte(random));
        }
        // The well-formed flag is not checked, as random bytes can happen to form a valid
        // descriptor.
        const ReportDescriptor parsed = ReportDescriptor::parse(bytes.data(), bytes.size());
        for (int length : {parsed.inputReportLength, parsed.outputReportLength, parsed.featureReportLength}) {
            QVERIFY(length >= 0 && length <= ReportDescriptor::kMaxReportLength);
        }
    }
}
