#pragma once

#include <QObject>

#include <csignal>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace pinkeys {

// Turns the signals that ask a process to end (SIGTERM from `kill` or the session, SIGINT from Ctrl+C,
// SIGHUP at logout) into a normal end of the event loop: QCoreApplication::exit(0), so exec() returns
// and everything after it runs as at a normal end (in pinkeys as when the main window is closed: running
// scripts stop and let go of what they hold, the hot keys are released, the log file is closed, the
// instance lock is removed; in pinkeys-devsim the socket is removed). The handler only writes a byte into
// a pipe; the main thread reads it through a QSocketNotifier. One object at a time; the previous handlers
// come back when it is destroyed.
class QuitOnSignals : public QObject {
public:
    // Needs the application object. When the pipe cannot be made, the signals keep their previous
    // handling and a warning says so.
    explicit QuitOnSignals(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
    struct Installed {
        int signalNumber;
        struct sigaction action;
    };
    std::vector<Installed> installed_;
};

} // namespace pinkeys
