/*
 * Checks the two clocks behind the same kind of calls, wait and after. The system clock is run
 * against real timers and the application's event loop, including a quit during a wait. The fake
 * clock is run against a list of callbacks that record when they were called, so both their order
 * and their time can be compared exactly.
 */
#include "AppTests.h"

#include "platform/fake/FakeClock.h"
#include "platform/linux/system/SystemClock.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace pinkeys {

void TestClocks::systemWaitKeepsHandlingEvents() {
    SystemClock clock;
    bool handled = false;
    // A timer of 0 ms fires only when events are handled, so the flag proves that the wait did not
    // just block the thread.
    QTimer::singleShot(0, [&handled] { handled = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    clock.wait(50);
    QVERIFY(elapsed.elapsed() >= 50);
    QVERIFY(handled);
}

void TestClocks::systemWaitEndsWhenTheApplicationQuits() {
    SystemClock clock;
    QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
    QElapsedTimer elapsed;
    elapsed.start();
    // False says that the quit, about 20 ms in, cut the wait short; the limit of 1000 ms below
    // leaves room for a slow machine.
    QVERIFY(!clock.wait(5000));
    QVERIFY2(elapsed.elapsed() < 1000, qPrintable(QString::number(elapsed.elapsed())));
    // A wait asked for while the quit is pending ends at once, too.
    QVERIFY(!clock.wait(5000));
    // The application's own event loop clears the quit when it returns; waits then run their time.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QVERIFY(clock.wait(20));
    QVERIFY(elapsed.elapsed() >= 20);
}

void TestClocks::systemAfterSkipsDestroyedContext() {
    SystemClock clock;
    auto context = std::make_unique<QObject>();
    QObject kept;
    // The two callbacks add different amounts, so the sum names the one that ran: 10 is the kept
    // context alone, 1 the destroyed one, 11 both.
    int fired = 0;
    clock.after(0, context.get(), [&fired] { fired += 1; });
    clock.after(0, &kept, [&fired] { fired += 10; });
    context.reset();
    QTRY_COMPARE(fired, 10);
}

void TestClocks::fakeRunsCallbacksInDueOrder() {
    FakeClock clock;
    const QDateTime start = clock.now();
    QStringList order;
    auto context = std::make_unique<QObject>();
    clock.after(30, nullptr, [&] { order << QStringLiteral("30 at %1").arg(start.msecsTo(clock.now())); });
    clock.after(10, nullptr, [&] {
        order << QStringLiteral("10");
        clock.after(5, nullptr,
                    [&] { order << QStringLiteral("10+5 at %1").arg(start.msecsTo(clock.now())); });
    });
    clock.after(10, nullptr, [&] { order << QStringLiteral("10 queued second"); });
    clock.after(20, context.get(), [&] { order << QStringLiteral("destroyed context"); });
    clock.after(100, nullptr, [&] { order << QStringLiteral("later"); });
    context.reset();

    // Time runs from 0 to 40: the two callbacks due at 10 run in the order they were queued, the
    // one added at 10 for 5 ms later runs at 15, the one at 20 is dropped with its context, and 30
    // follows. Only the one due at 100 is left pending.
    clock.wait(40);
    QCOMPARE(order, (QStringList{"10", "10 queued second", "10+5 at 15", "30 at 30"}));
    QCOMPARE(start.msecsTo(clock.now()), 40);
    QCOMPARE(clock.waits(), std::vector<int>{40});
    QCOMPARE(clock.pendingCallbacks(), 1);

    // Moves from 40 to exactly 100, so a callback due at the very end of the step must run too.
    clock.advance(60);
    QCOMPARE(order.last(), QStringLiteral("later"));
    QCOMPARE(clock.epochSeconds(), start.toSecsSinceEpoch());
    // Still 40: advance() moves the time but does not count as waiting.
    QCOMPARE(clock.totalWaited(), 40);
}

} // namespace pinkeys
