/*
 * Checks the lookups that turn a character, a QChar or a list index into a key usage code or a
 * consumer key row. The table-driven tests come in pairs: the function ending in _data adds
 * columns and rows, then Qt Test calls its partner once per row, and QFETCH reads the values back
 * by column name. Two more tests work without rows, one sweeping printable ASCII and one probing
 * characters beyond it. The tests share no state and can run in any order.
 */
#include "KeyConfigTests.h"

#include "keyconfig/ConsumerKeyTable.h"
#include "keyconfig/KeyUsage.h"

#include <QTest>

using namespace pinkeys;

// Qt Test finds the tests as private slots through the meta-object, so Q_OBJECT has to stay, and
// so does the .moc include at the end, because the class is defined in a .cpp file.
class TestKeyUsage : public QObject {
    Q_OBJECT
private slots:
    void charToUsage_data();
    void charToUsage();
    void everyPrintableCharacterButTildeHasAKey();
    void qcharOutsideAsciiHasNoKey();
    void specialKeyUsage_data();
    void specialKeyUsage();
    void functionKeyUsage_data();
    void functionKeyUsage();
    void consumerKeyTable_data();
    void consumerKeyTable();
};

void TestKeyUsage::charToUsage_data() {
    QTest::addColumn<int>("character");
    QTest::addColumn<int>("usage");
    // A shifted character is expected 0x80 above the unshifted one of its key: 'a' 0x04 and 'A'
    // 0x84, '1' 0x1E and '!' 0x9E.
    const std::pair<int, int> rows[] = {
        {'a', 0x04},
        {'z', 0x1D},
        {'A', 0x84},
        {'Z', 0x9D},
        {'1', 0x1E},
        {'9', 0x26},
        {'0', 0x27},
        {'\n', 0x28},
        {' ', 0x2C},
        {'-', 0x2D},
        {'=', 0x2E},
        {'[', 0x2F},
        {']', 0x30},
        {'\\', 0x31},
        {';', 0x33},
        {'\'', 0x34},
        {'`', 0x35},
        {',', 0x36},
        {'.', 0x37},
        {'/', 0x38},
        {'!', 0x9E},
        {'@', 0x9F},
        {'#', 0xA0},
        {'$', 0xA1},
        {'%', 0xA2},
        {'^', 0xA3},
        {'&', 0xA4},
        {'*', 0xA5},
        {'(', 0xA6},
        {')', 0xA7},
        {'_', 0xAD},
        {'+', 0xAE},
        {'{', 0xAF},
        {'}', 0xB0},
        {'|', 0xB1},
        {':', 0xB3},
        {'"', 0xB4},
        {'<', 0xB6},
        {'>', 0xB7},
        {'?', 0xB8},
        // No key: '~', control characters other than line feed, DEL, bytes of multi-byte characters.
        {'~', 0xFF},
        {'\t', 0xFF},
        {'\r', 0xFF},
        {0x00, 0xFF},
        {0x7F, 0xFF},
        {0x80, 0xFF},
        {0xB0, 0xFF},
        {0xFF, 0xFF}};
    // Rows are named by code, since a line feed or NUL would make an unreadable name: '\n' becomes
    // 0x0A.
    for (const auto& [character, usage] : rows)
        QTest::addRow("0x%02X", character) << character << usage;
}

void TestKeyUsage::charToUsage() {
    QFETCH(int, character);
    QFETCH(int, usage);
    QCOMPARE(int(CharToUsage(static_cast<std::uint8_t>(character))), usage);
}

// Every printable ASCII character except '~' is on the US layout; no two share a key and shift level.
void TestKeyUsage::everyPrintableCharacterButTildeHasAKey() {
    // Holds whole codes, shift included, so 'a' (0x04) and 'A' (0x84) do not count as a clash.
    QSet<int> seen;
    for (int c = 0x20; c < 0x7F; ++c) {
        const int usage = CharToUsage(static_cast<std::uint8_t>(c));
        if (c == '~') {
            // Leaves the loop pass before the insert, so NoUsage never enters the set.
            QCOMPARE(usage, int(NoUsage));
            continue;
        }
        QVERIFY2(usage != NoUsage, qPrintable(QString(QChar(c))));
        QVERIFY2(!seen.contains(usage), qPrintable(QString(QChar(c))));
        seen.insert(usage);
    }
}

void TestKeyUsage::qcharOutsideAsciiHasNoKey() {
    QCOMPARE(QCharToUsage(QChar(u'a')), std::uint8_t{0x04});
    QCOMPARE(QCharToUsage(QChar(u'\n')), std::uint8_t{0x28});
    // U+0161 and U+4E2D would alias 'a' and '-' if only their low byte were looked at.
    QCOMPARE(QCharToUsage(QChar(0x0161)), NoUsage);
    QCOMPARE(QCharToUsage(QChar(0x4E2D)), NoUsage);
    // U+00B0 fits in one byte, so this catches a limit set at 0xFF instead of at the end of ASCII.
    QCOMPARE(QCharToUsage(QChar(0x00B0)), NoUsage);
}

void TestKeyUsage::specialKeyUsage_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("usage");
    // The position in the array is the list index; index 0 is an item without a key.
    const int usages[] = {0xFF, 0x28, 0x29, 0x4C, 0x2A, 0x49, 0x4A, 0x4D, 0x46,
                          0x66, 0x2C, 0x2B, 0x4B, 0x4E, 0x50, 0x4F, 0x52, 0x51};
    // The bound has to match the 18 entries above: a larger one reads past the array, a smaller
    // one leaves items untested.
    for (int i = 0; i < 18; ++i)
        QTest::addRow("item %d", i) << i << usages[i];
    QTest::newRow("none selected") << -1 << 0xFF;
    QTest::newRow("past the items") << 18 << 0xFF;
    QTest::newRow("far past") << 1000 << 0xFF;
}

void TestKeyUsage::specialKeyUsage() {
    QFETCH(int, index);
    QFETCH(int, usage);
    QCOMPARE(int(SpecialKeyUsage(index)), usage);
}

void TestKeyUsage::functionKeyUsage_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("usage");
    // The rows take both ends of two runs: 0x3A + 11 = 0x45 for F1 to F12, and 0x68 + 11 = 0x73
    // for F13 to F24. A wrong offset at the jump between index 12 and 13 shows up here.
    QTest::newRow("none selected") << -1 << 0xFF;
    QTest::newRow("无") << 0 << 0xFF;
    QTest::newRow("F1") << 1 << 0x3A;
    QTest::newRow("F12") << 12 << 0x45;
    QTest::newRow("F13") << 13 << 0x68;
    QTest::newRow("F24") << 24 << 0x73;
    QTest::newRow("past the items") << 25 << 0xFF;
}

void TestKeyUsage::functionKeyUsage() {
    QFETCH(int, index);
    QFETCH(int, usage);
    QCOMPARE(int(FunctionKeyUsage(index)), usage);
}

void TestKeyUsage::consumerKeyTable_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<int>("selector");
    QTest::addColumn<int>("value");
    // Each pair is selector and value. Values such as 0x0223 need more than one byte.
    const std::pair<int, int> rows[] = {{2, 0x00E2}, {2, 0x00EA}, {2, 0x00E9}, {2, 0x00B5}, {2, 0x00B6},
                                        {2, 0x00B7}, {2, 0x00CD}, {2, 0x00B3}, {2, 0x00B4}, {3, 0x02},
                                        {3, 0x01},   {2, 0x0223}, {2, 0x0240}, {2, 0x0224}, {2, 0x0192}};
    for (int i = 0; i < 15; ++i)
        QTest::addRow("item %d", i) << i << true << rows[i].first << rows[i].second;
    // Index 15 is a real item without a row, -1 is no item; both must give an empty optional.
    // Their zeros are never compared.
    QTest::newRow("自定义") << 15 << false << 0 << 0;
    QTest::newRow("none selected") << -1 << false << 0 << 0;
}

void TestKeyUsage::consumerKeyTable() {
    QFETCH(int, index);
    QFETCH(bool, hasRow);
    QFETCH(int, selector);
    QFETCH(int, value);
    const std::optional<ConsumerKey> key = ConsumerKeyTable(index);
    // QCOMPARE leaves the function on a mismatch, so the fields below are read only when a row was
    // expected and found.
    QCOMPARE(key.has_value(), hasRow);
    if (key) {
        QCOMPARE(int(key->selector), selector);
        QCOMPARE(int(key->value), value);
    }
}

// qExec returns the number of failed tests, so 0 means success.
int RunKeyUsageTests(int argc, char** argv) {
    TestKeyUsage test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestKeyUsage.moc"
