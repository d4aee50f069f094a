/*
 * Queues a call that keeps the exception alive and rethrows it when run.
 */
#include "core/HandlerGuard.h"

#include <QMetaObject>

namespace pinkeys {

void RaiseLater(QObject* context, std::exception_ptr error) {
    QMetaObject::invokeMethod(
        context, [error] { std::rethrow_exception(error); }, Qt::QueuedConnection);
}

} // namespace pinkeys
