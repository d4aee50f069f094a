/*
 * Posts work to the GUI thread's event queue and blocks the calling thread until it has been
 * handled or a stop is requested. write() is call() with the sink as its work, so both follow one
 * path.
 */
#include "automation/RunLogHandOff.h"

#include "core/HandlerGuard.h"

#include <QMetaObject>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace pinkeys {
namespace {

struct PendingLine {
    std::mutex mutex;
    std::condition_variable_any appended;
    bool done = false;
};

} // namespace

RunLogHandOff::RunLogHandOff(QObject* context, Sink sink) : context_(context), sink_(std::move(sink)) {}

bool RunLogHandOff::write(const QString& line, std::stop_token stop) const {
    return call([sink = sink_, line] { sink(line); }, std::move(stop));
}

bool RunLogHandOff::call(std::function<void()> work, std::stop_token stop) const {
    if (stop.stop_requested())
        return false;
    // Shared with the posted function, which may still be queued when a stop ends the wait and
    // this call returns.
    auto pending = std::make_shared<PendingLine>();
    QObject* context = context_;
    const bool posted = QMetaObject::invokeMethod(
        context,
        [pending, stop, work = std::move(work), context] {
            // Held while the work runs, so a caller woken by a stop cannot return in the middle of
            // it; work not yet begun is skipped.
            std::lock_guard lock(pending->mutex);
            if (!stop.stop_requested()) {
                try {
                    work();
                } catch (...) {
                    RaiseLater(context, std::current_exception());
                }
            }
            // Set for skipped and throwing work too, or the caller would go on waiting.
            pending->done = true;
            pending->appended.notify_all();
        },
        Qt::QueuedConnection);
    if (!posted)
        return false;
    std::unique_lock lock(pending->mutex);
    pending->appended.wait(lock, stop, [&pending] { return pending->done; });
    return pending->done && !stop.stop_requested();
}

} // namespace pinkeys
