/*
 * Stamps lines and emits them as records; a queued writer posts to the log's thread first, so its
 * line is stamped on arrival there.
 */
#include "device/EventLog.h"

#include "platform/Clock.h"

namespace pinkeys {

EventLog::EventLog(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

void EventLog::write(const QString& text) {
    emit recorded(LogRecord{clock_.now(), text});
}

std::function<void(const QString& text)> EventLog::queuedWriter() {
    return [this](const QString& text) {
        QMetaObject::invokeMethod(
            this, [this, text] { write(text); }, Qt::QueuedConnection);
    };
}

} // namespace pinkeys
