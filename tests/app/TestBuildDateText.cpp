#include "AppTests.h"

#include "app/BuildDateText.h"

#include <QDate>
#include <QLocale>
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

} // namespace pinkeys
