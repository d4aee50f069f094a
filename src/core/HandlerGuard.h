#pragma once

#include <QObject>

#include <exception>
#include <utility>

namespace pinkeys {

// Raises `error` again from a queued call on `context`'s thread, so that it leaves through the event
// loop into the application's error box instead of unwinding through a widget's own event code, which
// Qt builds without exception support.
void RaiseLater(QObject* context, std::exception_ptr error);

// Wraps a handler connected to a widget's signal: an exception the handler does not catch ends the
// handler and is raised again with RaiseLater.
template <class Handler> auto Guarded(QObject* context, Handler handler) {
    return [context, handler = std::move(handler)]() {
        try {
            handler();
        } catch (...) {
            RaiseLater(context, std::current_exception());
        }
    };
}

} // namespace pinkeys
