#include "core/ScriptFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace pinkeys;

namespace {

QByteArray Gbk(const char* utf8) {
    return EncodeScriptFile({QString::fromUtf8(utf8)}).chopped(2);
}

// The lines of a script file as decoded one line at a time, each with a decoder of its own.
QStringList DecodedLineByLine(QByteArrayView bytes) {
    QStringList lines;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        QStringDecoder decoder("GBK");
        QString line = decoder(bytes.sliced(start, end - start).toByteArray() + '\n');
        if (line.endsWith(u'\n'))
            line.chop(1);
        lines << line;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        take(i);
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        take(bytes.size());
    return lines;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestScriptFile : public QObject {
    Q_OBJECT
private slots:
    void decodesLines_data();
    void decodesLines();
    void encodesGbkWithCrLf();
    void invalidBytesStayInTheirLine();
    void roundTripThroughAFile();
    void failedSaveKeepsTheOldFile();
    void loadErrorsNameTheFile();
    void loadsInPiecesAsLineByLine();
};

void TestScriptFile::decodesLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("empty line kept") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("zero byte ends the text") << QByteArray("a\r\nb\0c\r\nd", 10) << QStringList{"a", "b"};
    QTest::newRow("GBK") << Gbk("按下键盘 |[ENTER]|100") + "\r\n"
                         << QStringList{QString::fromUtf8("按下键盘 |[ENTER]|100")};
}

void TestScriptFile::decodesLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(DecodeScriptFile(bytes).toList(), lines);
}

void TestScriptFile::encodesGbkWithCrLf() {
    const QByteArray bytes = EncodeScriptFile({QString::fromUtf8("运行程序 |notepad|2000"), QString(), "x"});
    QCOMPARE(bytes, QByteArray("\xd4\xcb\xd0\xd0\xb3\xcc\xd0\xf2 |notepad|2000\r\n\r\nx\r\n"));
    QCOMPARE(EncodeScriptFile({}), QByteArray());
}

void TestScriptFile::invalidBytesStayInTheirLine() {
    // A lead byte with no trail byte before the line end, and bytes GBK does not use.
    const QStringList lines = DecodeScriptFile(QByteArray("ok1\r\n\x81\r\n\xff\xfe\x80\r\nok2\r\n")).toList();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.first(), QStringLiteral("ok1"));
    QCOMPARE(lines.last(), QStringLiteral("ok2"));
    QVERIFY(!lines[1].isEmpty());
    QVERIFY(!lines[2].isEmpty());
}

void TestScriptFile::roundTripThroughAFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("3.txt");
    const QStringList lines{QString::fromUtf8("运行程序 |notepad|2000"), QString::fromUtf8("按下键盘 |a|100"),
                            "", QString::fromUtf8("鼠标点击坐标 |333,290|1")};
    SaveScriptFile(path, lines);
    QVERIFY(ReadAll(path).endsWith("|1\r\n"));
    QCOMPARE(LoadScriptFile(path).toList(), lines);
    // Saving again replaces the file whole.
    SaveScriptFile(path, {"x"});
    QCOMPARE(ReadAll(path), QByteArray("x\r\n"));
}

void TestScriptFile::failedSaveKeepsTheOldFile() {
    // A name of the longest length a folder takes leaves no room for the temporary file beside it, so
    // the save fails after the old file was found, also for root.
    QTemporaryDir dir;
    const QString path = dir.filePath(QString(255, u'x'));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old\r\n");
    old.close();
    try {
        SaveScriptFile(path, {"new"});
        QFAIL("the save succeeded");
    } catch (const FileError& error) {
        QVERIFY2(QString::fromStdString(error.what()).startsWith("Cannot create file " + path), error.what());
    }
    QCOMPARE(ReadAll(path), QByteArray("old\r\n"));
}

void TestScriptFile::loadErrorsNameTheFile() {
    QTemporaryDir dir;
    const QString missing = dir.filePath("5.txt");
    try {
        LoadScriptFile(missing);
        QFAIL("a missing file loaded");
    } catch (const FileError& error) {
        QVERIFY2(QString::fromStdString(error.what()).startsWith("Cannot open file " + missing),
                 error.what());
    }
    // A folder is no script file either.
    QVERIFY_THROWS_EXCEPTION(FileError, LoadScriptFile(dir.path()));
}

// A file is read in pieces of 1 MiB: line ends, multi-byte characters and broken sequences that fall on
// the border of two pieces, and lines longer than a piece, decode as they do line by line.
void TestScriptFile::loadsInPiecesAsLineByLine() {
    constexpr qsizetype Piece = 1024 * 1024;
    const QByteArray han = Gbk("按");
    QByteArray bytes;
    const auto fillTo = [&bytes](qsizetype size, char c) {
        bytes.append(size - bytes.size(), c);
    };
    // CR ends the first piece, its LF starts the second.
    fillTo(Piece - 1, 'x');
    bytes += "\r\n";
    // A character whose two bytes lie in two pieces.
    bytes += "line2 ";
    fillTo(2 * Piece - 1, 'y');
    bytes += han + "\n";
    // A lead byte without its trail byte ends a piece; the line end starts the next one.
    fillTo(3 * Piece - 1, 'z');
    bytes += "\x81\r\n";
    // A line longer than a piece, of characters that straddle each border.
    bytes += 'q';
    for (int i = 0; i < 700000; ++i)
        bytes += han;
    bytes += '\r';
    for (int i = 0; i < 5000; ++i) {
        bytes += Gbk("按下键盘 |a|0");
        if (i % 100 == 0)
            bytes += '\x81';
        bytes += "\r\n";
    }
    bytes += "tail";
    QTemporaryDir dir;
    const QString path = dir.filePath("3.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const QStringList expected = DecodedLineByLine(bytes);
    QCOMPARE(expected.size(), 5005);
    QCOMPARE(expected[1].right(1), QString::fromUtf8("按"));
    const QStringList loaded = LoadScriptFile(path).toList();
    QCOMPARE(loaded.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(loaded[i], expected[i]);
    QCOMPARE(DecodeScriptFile(bytes).toList(), expected);
}

QTEST_GUILESS_MAIN(TestScriptFile)
#include "TestScriptFile.moc"
