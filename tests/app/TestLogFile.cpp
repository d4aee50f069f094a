#include "AppTests.h"

#include "app/LogFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace pinkeys {
namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The line numbered `number`, `length` bytes long in UTF-8 without its newline (at least the number and
// a blank); wide characters make the byte count differ from the character count.
QString NumberedLine(int number, int length) {
    QString line = QString::number(number) + u' ';
    const QString wide = QStringLiteral("引");
    while (line.toUtf8().size() + wide.toUtf8().size() <= length)
        line += wide;
    while (line.toUtf8().size() < length)
        line += u'x';
    return line;
}

// What `work` writes to standard error.
QByteArray StandardErrorOf(const std::function<void()>& work) {
    QTemporaryFile file;
    if (!file.open())
        return "cannot make a file for standard error";
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    work();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

} // namespace

void TestLogFile::rotatesWholeLines_data() {
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<int>("rotations");
    // Each file holds as many whole lines as fit; the line that does not fit starts the next file.
    QTest::newRow("exactly full") << 30 << QList<int>{9, 9, 9, 9, 9, 9} << 1;
    QTest::newRow("one byte over") << 30 << QList<int>{9, 9, 10, 9} << 1;
    QTest::newRow("many rotations") << 64 << QList<int>(100, 20) << 33;
    QTest::newRow("wide characters") << 40 << QList<int>{13, 14, 15, 16, 17, 12, 11} << 3;
    // A line longer than the limit is kept whole, in a file of its own.
    QTest::newRow("line over the limit") << 30 << QList<int>{5, 70, 5} << 2;
}

// Every line written is in FILE.1 or FILE, whole, in order and once; FILE.1 holds the file before the last
// rotation only.
void TestLogFile::rotatesWholeLines() {
    QFETCH(int, maxBytes);
    QFETCH(QList<int>, lengths);
    QFETCH(int, rotations);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("events.log"));
    QByteArrayList files{QByteArray()};
    {
        LogFileWriter writer(maxBytes);
        QString error;
        QVERIFY2(writer.open(path, &error), qPrintable(error));
        for (int i = 0; i < lengths.size(); ++i) {
            const QByteArray line = NumberedLine(i, lengths[i]).toUtf8() + '\n';
            QCOMPARE(line.size(), lengths[i] + 1);
            if (!files.last().isEmpty() && files.last().size() + line.size() > maxBytes)
                files.append(QByteArray());
            files.last() += line;
            writer.writeLine(NumberedLine(i, lengths[i]));
            // The file is complete after each line, even if the program were killed now.
            QCOMPARE(ReadBytes(path), files.last());
        }
    }
    QCOMPARE(files.size() - 1, rotations);
    QCOMPARE(ReadBytes(path), files.last());
    QCOMPARE(ReadBytes(path + QStringLiteral(".1")), files.value(files.size() - 2));
    QVERIFY(!QFile::exists(path + QStringLiteral(".2")));
}

// A file left by an earlier run that is already at its size is moved aside by the first new line, and the
// file there before is replaced.
void TestLogFile::fileOverTheLimitIsMovedAtTheFirstLine() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("events.log"));
    const QByteArray earlier(100, 'a');
    const auto write = [](const QString& name, const QByteArray& bytes) {
        QFile file(name);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(path, earlier));
    QVERIFY(write(path + QStringLiteral(".1"), "old\n"));
    LogFileWriter writer(64);
    QString error;
    QVERIFY2(writer.open(path, &error), qPrintable(error));
    writer.writeLine(QStringLiteral("first"));
    QCOMPARE(ReadBytes(path), QByteArray("first\n"));
    QCOMPARE(ReadBytes(path + QStringLiteral(".1")), earlier);
}

// A disk that is full (/dev/full answers every write so) is said once, not once a line.
void TestLogFile::failedWriteIsSaidOnce() {
    const QString full = QStringLiteral("/dev/full");
    if (!QFileInfo::exists(full))
        QSKIP("this system has no /dev/full");
    LogFileWriter writer;
    QString error;
    QVERIFY2(writer.open(full, &error), qPrintable(error));
    const QByteArray said = StandardErrorOf([&] {
        writer.writeLine(QStringLiteral("first"));
        writer.writeLine(QStringLiteral("second"));
    });
    QCOMPARE(said.count("cannot write the log file '/dev/full'"), 1);
}

} // namespace pinkeys
