#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <stop_token>

namespace pinkeys {

// Carries a script run's log lines (and other work) to the GUI thread, one at a time, and waits until
// each has been handled there, so the lines of a run keep their order and a run never gets ahead of
// its log.
//
// Made on the GUI thread with a context object that lives there and outlives every run that writes;
// write() and call() are called from runner threads.
// The sink runs on the GUI thread inside the context's event handling; an exception it throws goes to
// the application's error box and counts as the line written. A line whose run has been asked to stop
// before the GUI thread gets to it is dropped, and a waiting write() returns at once on a stop request,
// so no runner ever waits for a GUI thread that has stopped handling events.
class RunLogHandOff {
public:
    using Sink = std::function<void(const QString& line)>;

    RunLogHandOff(QObject* context, Sink sink);

    // True once the line is appended; false when stop was requested first (the line may then be lost).
    bool write(const QString& line, std::stop_token stop) const;
    // Runs `work` on the GUI thread as write() runs the sink, with the same rules.
    bool call(std::function<void()> work, std::stop_token stop) const;

private:
    QObject* context_;
    Sink sink_;
};

} // namespace pinkeys
