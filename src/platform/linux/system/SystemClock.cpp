#include "platform/linux/system/SystemClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace pinkeys {

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

qint64 SystemClock::epochSeconds() const {
    return QDateTime::currentSecsSinceEpoch();
}

bool SystemClock::wait(int ms) {
    if (ms <= 0)
        return true;
    QEventLoop loop;
    bool elapsed = false;
    // Script delays and key holds must be exact to the millisecond, hence the precise timer.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, [&loop, &elapsed] {
        elapsed = true;
        loop.quit();
    });
    // The application's quit ends every event loop, this one included, before the timer fires.
    loop.exec();
    return elapsed;
}

void SystemClock::after(int ms, QObject* context, std::function<void()> fn) {
    QObject* owner = context ? context : QCoreApplication::instance();
    QTimer::singleShot(ms < 0 ? 0 : ms, Qt::PreciseTimer, owner, std::move(fn));
}

} // namespace pinkeys
