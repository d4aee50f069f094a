/*
 * Feeds timed tray reports to a TrayDoubleClick with an interval of 400 ms and checks at which of
 * them it counts a double-click. A row holds the reports in order and the times expected to count.
 * doubleClicks() makes a new object per row, so no state carries over, and the times are plain
 * numbers, so nothing waits.
 */
#include "platform/TrayDoubleClick.h"

#include <QTest>

#include <utility>
#include <vector>

namespace pinkeys {

using Report = TrayDoubleClick::Report;
using Reports = std::vector<std::pair<Report, int>>; // report, time in ms
using Fired = std::vector<int>;                      // the times at which a double-click was counted

class TestTrayDoubleClick : public QObject {
    Q_OBJECT
private slots:
    void doubleClicks_data() {
        QTest::addColumn<Reports>("reports");
        QTest::addColumn<Fired>("fired");
        // As the X11 tray reports them: the first press, then the double-click.
        QTest::newRow("X11 left") << Reports{{Report::LeftPress, 0}, {Report::DoubleClick, 120}} << Fired{120};
        // The second report has the same time as the first and tells of the same double-click, so
        // it must not count again.
        QTest::newRow("X11 left, both double-click reports")
            << Reports{{Report::LeftPress, 0}, {Report::DoubleClick, 120}, {Report::DoubleClick, 120}} << Fired{120};
        QTest::newRow("X11 right") << Reports{{Report::RightPress, 0}, {Report::DoubleClick, 150}} << Fired{150};
        QTest::newRow("X11 middle") << Reports{{Report::MiddlePress, 0}, {Report::DoubleClick, 150}} << Fired{150};
        // As a StatusNotifierItem tray reports them: a press per click.
        QTest::newRow("two left presses") << Reports{{Report::LeftPress, 0}, {Report::LeftPress, 200}} << Fired{200};
        // Exactly 400 ms still counts; the row with 401 ms below does not.
        QTest::newRow("two right presses") << Reports{{Report::RightPress, 0}, {Report::RightPress, 400}} << Fired{400};
        QTest::newRow("two middle presses") << Reports{{Report::MiddlePress, 0}, {Report::MiddlePress, 10}}
                                            << Fired{10};
        QTest::newRow("presses too far apart") << Reports{{Report::LeftPress, 0}, {Report::LeftPress, 401}} << Fired{};
        QTest::newRow("different buttons") << Reports{{Report::LeftPress, 0}, {Report::RightPress, 100}} << Fired{};
        QTest::newRow("single presses") << Reports{{Report::LeftPress, 0}, {Report::RightPress, 1000},
                                                   {Report::MiddlePress, 2000}}
                                        << Fired{};
        // The press at 100 completes a double-click and is used up. The press at 200 comes only
        // 100 ms later but must not pair with it.
        QTest::newRow("triple click counts once")
            << Reports{{Report::LeftPress, 0}, {Report::LeftPress, 100}, {Report::LeftPress, 200}} << Fired{100};
        // The press at 1000 comes 900 ms after the first double-click, so it starts a new one.
        QTest::newRow("two double-clicks")
            << Reports{{Report::LeftPress, 0}, {Report::DoubleClick, 100}, {Report::LeftPress, 1000},
                       {Report::DoubleClick, 1100}}
            << Fired{100, 1100};
        // A double-click report counts even with no press before it. The second comes 401 ms
        // later, past the interval, so it is no repeat of the first.
        QTest::newRow("double-click report after the interval is a new one")
            << Reports{{Report::DoubleClick, 0}, {Report::DoubleClick, 401}} << Fired{0, 401};
    }
    void doubleClicks() {
        QFETCH(Reports, reports);
        QFETCH(Fired, fired);
        TrayDoubleClick doubleClick(400);
        Fired actual;
        for (const auto& [report, time] : reports) {
            if (doubleClick.take(report, time))
                actual.push_back(time);
        }
        QCOMPARE(actual, fired);
    }
};

} // namespace pinkeys

// Creates no application object; the test calls take() directly and needs no event loop.
QTEST_APPLESS_MAIN(pinkeys::TestTrayDoubleClick)
#include "TestTrayDoubleClick.moc"
