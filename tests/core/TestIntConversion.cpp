/*
 * Checks the conversion of text to int through two functions at once: TryStrToInt, which returns
 * an optional, and StrToInt, which throws ConversionError. QtTest fills a table in the slot ending
 * in _data, then runs the slot of the same name once for each row. Both functions get the same
 * rows, so they have to agree on what counts as a number.
 */
#include "core/IntConversion.h"

#include <QTest>

using namespace pinkeys;

class TestIntConversion : public QObject {
    Q_OBJECT
private slots:
    void converts_data();
    void converts();
    void rejects_data();
    void rejects();
    void errorNamesTheText();
};

void TestIntConversion::converts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("plus") << "+5" << 5;
    QTest::newRow("minus") << "-5" << -5;
    QTest::newRow("leading blanks") << "   12" << 12;
    QTest::newRow("dollar") << "$1F" << 31;
    QTest::newRow("x") << "x1f" << 31;
    QTest::newRow("X") << "X1F" << 31;
    QTest::newRow("0x") << "0x1F" << 31;
    QTest::newRow("0X") << "0Xff" << 255;
    QTest::newRow("signed hex") << "-0x10" << -16;
    QTest::newRow("hex, digits of both cases") << "0xaBcD" << 0xABCD;
    QTest::newRow("max") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int: the literal with a minus
    // before it would have a wider type than the column.
    QTest::newRow("min") << "-2147483648" << (-2147483647 - 1);
    QTest::newRow("hex max") << "0x7FFFFFFF" << 2147483647;
    // The range is checked with the sign applied: $80000000 is 2147483648, one more than the
    // largest int, and fits only as a negative number. Without the minus it is the "hex overflow"
    // row below.
    QTest::newRow("hex min") << "-$80000000" << (-2147483647 - 1);
}

void TestIntConversion::converts() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(TryStrToInt(text), std::optional<int>(value));
    QCOMPARE(StrToInt(text), value);
}

void TestIntConversion::rejects_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("sign only") << "-";
    QTest::newRow("prefix 0x alone") << "0x";
    QTest::newRow("prefix $ alone") << "$";
    QTest::newRow("trailing junk") << "12a";
    QTest::newRow("trailing blank") << "12 ";
    QTest::newRow("blank after sign") << "- 5";
    QTest::newRow("two signs") << "+-5";
    QTest::newRow("sign after prefix") << "0x-1";
    QTest::newRow("double prefix") << "0x0x1";
    QTest::newRow("hex digit in decimal") << "1F";
    QTest::newRow("not a digit") << "0xZZ";
    // Only blanks may lead the number; other white space is refused.
    QTest::newRow("leading tab") << "\t5";
    QTest::newRow("overflow") << "2147483648";
    QTest::newRow("underflow") << "-2147483649";
    QTest::newRow("hex overflow") << "0x80000000";
    // Twenty digits exceed even an unsigned 64-bit integer, so adding the digits up in a wider
    // type does not catch this by itself.
    QTest::newRow("long overflow") << "99999999999999999999";
    // U+FF11 is a digit to Unicode, and to QChar::isDigit, but only the ASCII digits count here.
    QTest::newRow("fullwidth digit") << QStringLiteral("１");
}

void TestIntConversion::rejects() {
    QFETCH(QString, text);
    QCOMPARE(TryStrToInt(text), std::nullopt);
    QVERIFY_THROWS_EXCEPTION(ConversionError, StrToInt(text));
}

void TestIntConversion::errorNamesTheText() {
    try {
        StrToInt(QStringLiteral("0xZZ"));
        // Reached only when StrToInt returns instead of throwing.
        QFAIL("no error");
    } catch (const ConversionError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("'0xZZ' is not a valid integer value."));
    }
}

QTEST_APPLESS_MAIN(TestIntConversion)
#include "TestIntConversion.moc"
