/*
 * Tests the two steps that turn console input into simulator commands: LineSplitter cuts a byte
 * stream into lines of limited length, and parseDevsimCommand turns one line into a command or an
 * error. It also covers the number parser, parseDevsimUnsigned. The tests are table driven: Qt
 * Test runs each function ending in _data first, then its partner once per row. Lines that must
 * parse and lines that must fail have separate tables, since a failed line is judged by its
 * message.
 */
#include "devsim/DevsimCommand.h"
#include "devsim/LineSplitter.h"

#include <QTest>

using namespace pinkeys;
using Kind = DevsimCommand::Kind;

class DevsimCommandTest : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
    void unsignedNumbers_data();
    void unsignedNumbers();
    void splitsLines_data();
    void splitsLines();
};

void DevsimCommandTest::parses_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pin");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The input line doubles as the row name, and the defaults are what a command must leave in
    // the fields it does not use.
    auto row = [](const char* line, Kind kind, int pin = 0, int code = 0, QByteArray bytes = {},
                  QString text = {}) {
        QTest::newRow(line) << QString::fromUtf8(line) << static_cast<int>(kind) << pin << code << bytes
                            << text;
    };
    row("", Kind::Nothing);
    row("   \t", Kind::Nothing);
    row("press 1", Kind::Press, 1);
    // Spaces around and between words do not matter, nor does a carriage return left by a CR LF
    // line end.
    row("  release   10  \r", Kind::Release, 10);
    row("press 0x0A", Kind::Press, 10);
    row("ir 3 0x45", Kind::InfraredKey, 3, 0x45);
    // Pin 0 is valid here, although press and release accept only 1 to 10.
    row("ir 0 255", Kind::InfraredKey, 0, 255);
    // The length is given because the literal starts with a zero byte, where the array would
    // otherwise end.
    row("ircode 00 ff 4 BA", Kind::InfraredCode, 0, 0, QByteArray("\x00\xFF\x04\xBA", 4));
    // Only the outer spaces go; the two between the words belong to the text.
    row("log  hello  world ", Kind::Log, 0, 0, {}, QStringLiteral("hello  world"));
    row("log", Kind::Log);
    row("raw 00 23 1", Kind::Raw, 0, 0, QByteArray("\x00\x23\x01", 3));
    // Raw accepts joined digits in pairs as well as separate bytes, and a single digit, as in the
    // row above, is a byte too.
    row("raw 0023AbCd", Kind::Raw, 0, 0, QByteArray("\x00\x23\xAB\xCD", 4));
    row("unplug", Kind::Unplug);
    row("plug", Kind::Plug);
    row("quit", Kind::Quit);
}

void DevsimCommandTest::parses() {
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(int, pin);
    QFETCH(int, code);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const DevsimCommand command = parseDevsimCommand(line);
    // Checked first, so that a line wrongly refused shows its message rather than a mere mismatch
    // of kinds.
    QCOMPARE(command.error, QString());
    QCOMPARE(static_cast<int>(command.kind), kind);
    QCOMPARE(command.pin, pin);
    QCOMPARE(command.code, code);
    QCOMPARE(command.bytes, bytes);
    QCOMPARE(command.text, text);
}

void DevsimCommandTest::rejects_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown") << "jump 3"
                             << "unknown command 'jump'";
    QTest::newRow("case matters") << "PRESS 3"
                                  << "unknown command 'PRESS'";
    QTest::newRow("press no pin") << "press"
                                  << "press needs one pin number from 1 to 10";
    QTest::newRow("press 0") << "press 0"
                             << "press needs one pin";
    QTest::newRow("release 11") << "release 11"
                                << "release needs one pin";
    QTest::newRow("press two pins") << "press 1 2"
                                    << "press needs one pin";
    QTest::newRow("press word") << "press three"
                                << "press needs one pin";
    QTest::newRow("ir one arg") << "ir 3"
                                << "ir needs a pin and a key code";
    QTest::newRow("ir 256") << "ir 3 256"
                            << "ir needs a pin and a key code";
    QTest::newRow("ircode three") << "ircode 1 2 3"
                                  << "ircode needs four hex bytes";
    // Unlike raw, ircode does not split joined digits.
    QTest::newRow("ircode joined") << "ircode 01020304"
                                   << "ircode needs four hex bytes";
    QTest::newRow("ircode not hex") << "ircode 1 2 3 G"
                                    << "ircode needs four hex bytes";
    QTest::newRow("raw empty") << "raw"
                               << "raw needs 1 to 1024 hex bytes";
    // Three digits cannot be split into whole bytes.
    QTest::newRow("raw odd token") << "raw 123"
                                   << "raw needs 1 to 1024 hex bytes";
    // 2050 digits are 1025 bytes, one more than allowed.
    QTest::newRow("raw too long") << "raw " + QString(2050, QLatin1Char('0'))
                                  << "raw needs 1 to 1024 hex bytes";
    QTest::newRow("quit with argument") << "quit now"
                                        << "quit takes no arguments";
}

void DevsimCommandTest::rejects() {
    QFETCH(QString, line);
    QFETCH(QString, message);
    const DevsimCommand command = parseDevsimCommand(line);
    // A refused line has the same kind as a blank one, so only the error text tells them apart.
    // Most rows give just the start of the message.
    QCOMPARE(command.kind, Kind::Nothing);
    QVERIFY2(command.error.startsWith(message), qPrintable(command.error));
}

void DevsimCommandTest::unsignedNumbers_data() {
    QTest::addColumn<QString>("text");
    // The column is wider than 32 bits so that -1 can stand for a refusal without clashing with
    // 4294967295, the largest valid number.
    QTest::addColumn<qlonglong>("value");
    QTest::newRow("decimal") << "513" << 513ll;
    QTest::newRow("hex") << "0xFFFFFFFF" << 0xFFFFFFFFll;
    QTest::newRow("max decimal") << "4294967295" << 4294967295ll;
    QTest::newRow("too big") << "4294967296" << -1ll;
    QTest::newRow("negative") << "-1" << -1ll;
    QTest::newRow("plus") << "+1" << -1ll;
    // A sign is refused after the prefix as well as before a number.
    QTest::newRow("hex sign") << "0x+1" << -1ll;
    QTest::newRow("empty") << "" << -1ll;
    QTest::newRow("bare prefix") << "0x" << -1ll;
    QTest::newRow("word") << "ten" << -1ll;
}

void DevsimCommandTest::unsignedNumbers() {
    QFETCH(QString, text);
    QFETCH(qlonglong, value);
    const auto parsed = parseDevsimUnsigned(text);
    QCOMPARE(parsed ? static_cast<qlonglong>(*parsed) : -1ll, value);
}

void DevsimCommandTest::splitsLines_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QString>("expected");
    // Limit 8 bytes; "#" stands for a line too long.
    QTest::newRow("line ends") << QByteArray("a\nb\r\n\nc") << 1 << "a|b||c";
    QTest::newRow("no end at the end") << QByteArray("press 1") << 3 << "press 1";
    // Fed byte by byte, the CR arrives as a ninth byte. It must be held until the next byte shows
    // that it belongs to the line end, not to an overlong line.
    QTest::newRow("limit with CR") << QByteArray("12345678\r\nok") << 1 << "12345678|ok";
    QTest::newRow("one over the limit") << QByteArray("123456789\nok\n") << 100 << "#|ok";
    // Nineteen bytes arrive in pieces of four, yet the line must be reported once, not once per
    // piece.
    QTest::newRow("long line in pieces") << QByteArray("1234567890123456789\nok\n") << 4 << "#|ok";
    QTest::newRow("long last line") << QByteArray("ok\n12345678901234") << 5 << "ok|#";
    // The first chunk ends exactly before the line feed, so the second must end the skipping and
    // still yield x and y.
    QTest::newRow("long line, then the rest at once") << QByteArray("12345678901\nx\ny") << 11 << "#|x|y";
}

void DevsimCommandTest::splitsLines() {
    QFETCH(QByteArray, input);
    QFETCH(int, chunk);
    QFETCH(QString, expected);
    LineSplitter splitter(8);
    QStringList got;
    const auto take = [&got](const std::vector<LineSplitter::Item>& items) {
        for (const auto& item : items)
            got << (item.kind == LineSplitter::Item::Kind::TooLong ? QStringLiteral("#")
                                                                   : QString::fromUtf8(item.line));
    };
    for (qsizetype at = 0; at < input.size(); at += chunk) {
        take(splitter.feed(input.constData() + at, std::min<qsizetype>(chunk, input.size() - at)));
        // The limit of 8 plus one byte for a possible CR; more would mean that an overlong line is
        // being stored.
        QVERIFY(splitter.held() <= 9);
    }
    // Releases a last line that has no line end.
    take(splitter.finish());
    QCOMPARE(got.join(u'|'), expected);
}

// Needs no display, as the tests run without a GUI application.
QTEST_GUILESS_MAIN(DevsimCommandTest)
#include "TestDevsimCommand.moc"
