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

void SystemClock::wait(int ms) {
    if (ms <= 0)
        return;
    QEventLoop loop;
    // Script delays and key holds must be exact to the millisecond, hence the precise timer.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void SystemClock::after(int ms, QObject* context, std::function<void()> fn) {
    QObject* owner = context ? context : QCoreApplication::instance();
    QTimer::singleShot(ms < 0 ? 0 : ms, Qt::PreciseTimer, owner, std::move(fn));
}

} // namespace pinkeys
