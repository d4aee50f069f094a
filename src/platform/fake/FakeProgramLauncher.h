#pragma once

#include "platform/ProgramLauncher.h"
#include "platform/ThreadClock.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace pinkeys {

// A launcher for tests that starts and opens nothing and records every call with its time. Programs
// whose first word is in `missing` fail to start. Thread-safe.
class FakeProgramLauncher : public ProgramLauncher {
public:
    explicit FakeProgramLauncher(ThreadClock& clock) : clock_(clock) {}

    struct Call {
        enum class Kind { Start, Open };
        Kind kind;
        QString text;
        ThreadClock::TimePoint time;
    };

    bool startProgram(const QString& commandLine, QString* error) override;
    void openItem(const QString& item) override;

    void setMissing(const QStringList& programs);
    std::vector<Call> calls() const;
    // "start TEXT" and "open TEXT", in order.
    QStringList texts() const;

private:
    ThreadClock& clock_;
    mutable std::mutex mutex_;
    QSet<QString> missing_;
    std::vector<Call> calls_;
};

} // namespace pinkeys
