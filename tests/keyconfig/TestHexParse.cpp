/*
 * Checks HexDigitValue on single characters and ParseHexBytes on whole texts against tables of
 * input and expected result. Qt Test runs each test function once per row of the data function
 * that shares its name. The parser tests fill their buffer with EE first, so a byte written behind
 * the reported count shows up as a change.
 */
#include "KeyConfigTests.h"

#include "keyconfig/HexParse.h"

#include <QTest>

using namespace pinkeys;

class TestHexParse : public QObject {
    Q_OBJECT
private slots:
    void hexDigitValue_data();
    void hexDigitValue();
    void parseHexBytes_data();
    void parseHexBytes();
    void stopsAtCapacity_data();
    void stopsAtCapacity();
};

void TestHexParse::hexDigitValue_data() {
    QTest::addColumn<QChar>("character");
    QTest::addColumn<int>("value");
    // 16 is the result for a character that is no hex digit. The rejected rows include the direct
    // neighbours of the digit ranges, such as '/' and ':' around 0 to 9, where a range check that
    // is off by one would fail.
    const std::pair<char16_t, int> rows[] = {{u'0', 0},  {u'9', 9},  {u'A', 10}, {u'F', 15},  {u'a', 10},
                                             {u'f', 15}, {u'G', 16}, {u'g', 16}, {u' ', 16},  {u'/', 16},
                                             {u':', 16}, {u'@', 16}, {u'`', 16}, {0xFF21, 16}};
    for (const auto& [character, value] : rows)
        QTest::addRow("U+%04X", unsigned(character)) << QChar(character) << value;
}

void TestHexParse::hexDigitValue() {
    QFETCH(QChar, character);
    QFETCH(int, value);
    QCOMPARE(HexDigitValue(character), value);
}

void TestHexParse::parseHexBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("separators") << "0A 0b-FF:00" << QByteArray::fromHex("0A0BFF00");
    QTest::newRow("underscore") << "12_34" << QByteArray::fromHex("1234");
    QTest::newRow("no separators") << "020004" << QByteArray::fromHex("020004");
    // Separators are skipped only where a pair starts. A is 10 and the blank counts 16, so 10 * 16
    // + 16 = 176 = B0, and the B left alone is dropped.
    QTest::newRow("pair takes a blank") << "A B" << QByteArray::fromHex("B0");
    QTest::newRow("blank as first digit") << "1 2" << QByteArray::fromHex("20");
    // Only the low byte is kept: 16 * 16 + 5 = 261 = 0x105 gives 05.
    QTest::newRow("not a digit counts 16") << "G5" << QByteArray::fromHex("05");
    QTest::newRow("both not digits") << "GG" << QByteArray::fromHex("10");
    QTest::newRow("lone last character") << "123" << QByteArray::fromHex("12");
    QTest::newRow("lone character after separator") << "12 3" << QByteArray::fromHex("12");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("separators only") << "-- ::" << QByteArray();
    QTest::newRow("keyboard report") << "02 00 04 00 00 00 00 00 " << QByteArray::fromHex("0200040000000000");
}

void TestHexParse::parseHexBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    std::array<std::uint8_t, 16> destination;
    destination.fill(0xEE);
    const int count = ParseHexBytes(text, destination.data(), int(destination.size()));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(destination.data()), count), bytes);
    // Needs a count below 16; the longest row yields 8.
    QCOMPARE(destination[std::size_t(count)], std::uint8_t{0xEE});
}

void TestHexParse::stopsAtCapacity_data() {
    QTest::addColumn<int>("capacity");
    QTest::newRow("8 of 20") << 8;
    QTest::newRow("1") << 1;
    QTest::newRow("0") << 0;
}

// Nothing is written past the capacity, wherever the text ends.
void TestHexParse::stopsAtCapacity() {
    QFETCH(int, capacity);
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QString::asprintf("%02X ", i + 1);
    // Room for all 20 bytes of the text, so a parser that ignored the capacity would still write
    // inside the array and fail the comparisons below.
    std::array<std::uint8_t, 24> destination;
    destination.fill(0xEE);
    QCOMPARE(ParseHexBytes(text, destination.data(), capacity), capacity);
    for (int i = 0; i < capacity; ++i)
        QCOMPARE(int(destination[std::size_t(i)]), i + 1);
    QCOMPARE(destination[std::size_t(capacity)], std::uint8_t{0xEE});
}

int RunHexParseTests(int argc, char** argv) {
    TestHexParse test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestHexParse.moc"
