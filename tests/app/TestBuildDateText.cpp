#include "AppTests.h"

#include "app/BuildDateText.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace pinkeys {

// Inputs are written the way the compiler writes __DATE__: "Mmm dd yyyy", a blank before days 1 to 9.
void TestBuildDateText::formatsCompilerDate_data() {
    QTest::addColumn<QByteArray>("compilerDate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("example") << QByteArray("Feb 27 2022") << QStringLiteral("2022-02-27");
    for (int month = 1; month <= 12; ++month) {
        for (int day : {1, 5, 9, 10, 19, 28}) {
            const QDate date(2022, month, day);
            const QByteArray input = QLocale::c().toString(date, QStringLiteral("MMM")).toLatin1() + ' ' +
                                     QByteArray::number(day).rightJustified(2, ' ') + " 2022";
            QTest::newRow(input.constData()) << input << date.toString(Qt::ISODate);
        }
    }
    QTest::newRow("day 30") << QByteArray("Apr 30 2023") << QStringLiteral("2023-04-30");
    QTest::newRow("day 31") << QByteArray("Dec 31 1999") << QStringLiteral("1999-12-31");
    QTest::newRow("unknown month") << QByteArray("Foo  5 2022") << QStringLiteral("2022-00-05");
    QTest::newRow("truncated") << QByteArray("Mar") << QStringLiteral("0-03-00");
}

void TestBuildDateText::formatsCompilerDate() {
    QFETCH(QByteArray, compilerDate);
    QFETCH(QString, expected);
    QCOMPARE(BuildDateText(compilerDate.constData()), expected);
}

namespace {

// Runs the build's date step for the moment `epoch` (seconds, UTC) into `header`; its content, or an
// empty text when the step failed.
QByteArray RunBuildDateStep(const QString& header, qint64 epoch) {
    QProcess cmake;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QString::number(epoch));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    cmake.setProcessEnvironment(env);
    cmake.start(QStringLiteral(PINKEYS_CMAKE), {QStringLiteral("-DOUTPUT=") + header, QStringLiteral("-P"),
                                                QStringLiteral(PINKEYS_BUILD_DATE_SCRIPT)});
    if (!cmake.waitForFinished(60000) || cmake.exitStatus() != QProcess::NormalExit || cmake.exitCode() != 0)
        return {};
    QFile file(header);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 Epoch(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
}

} // namespace

// Every build writes the day it runs on, in the compiler's form; on the same day it leaves the header
// untouched, so nothing is compiled again.
void TestBuildDateText::buildWritesTheDayOfTheBuild() {
    QTemporaryDir dir;
    const QString header = dir.filePath(QStringLiteral("app/BuildDate.h"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("app")));

    QByteArray content = RunBuildDateStep(header, Epoch(2022, 3, 5));
    QVERIFY2(content.contains("#define PINKEYS_BUILD_DATE \"Mar  5 2022\"\n"), content.constData());

    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    {
        QFile file(header);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QCOMPARE(RunBuildDateStep(header, Epoch(2022, 3, 5)), content);
    QCOMPARE(QFileInfo(header).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    content = RunBuildDateStep(header, Epoch(2023, 12, 31));
    QVERIFY2(content.contains("#define PINKEYS_BUILD_DATE \"Dec 31 2023\"\n"), content.constData());
    QVERIFY(QFileInfo(header).lastModified() > old);
}

} // namespace pinkeys
