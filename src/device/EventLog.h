#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

namespace pinkeys {

class Clock;

// One line of the event log as data: when it was written and what it says.
struct LogRecord {
    QDateTime time;
    QString text;
};

// The event log of the tool: every line the device session, the pin configuration, the script engine
// and the faces write, stamped with the clock's time once, in the order written. Faces show the records
// (the window's Memo1, standard error, a log file); the log itself keeps nothing. Lives on the GUI
// thread, where write() is called; the clock must outlive it.
class EventLog : public QObject {
    Q_OBJECT
public:
    explicit EventLog(const Clock& clock, QObject* parent = nullptr);

    void write(const QString& text);
    // A writer for any thread: the line is written on the log's thread; one still queued when the log
    // goes is dropped. Whoever calls the writer must end before the log does (the script engine that
    // holds it joins its runs first).
    std::function<void(const QString& text)> queuedWriter();

signals:
    void recorded(const pinkeys::LogRecord& record);

private:
    const Clock& clock_;
};

} // namespace pinkeys
