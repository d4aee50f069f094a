/*
 * Records each start and open request with the clock's time and launches nothing; whether a start
 * succeeds depends only on its command line and the set given to setMissing.
 */
#include "platform/fake/FakeProgramLauncher.h"

#include <QProcess>

namespace pinkeys {

bool FakeProgramLauncher::startProgram(const QString& commandLine, QString* error) {
    std::lock_guard lock(mutex_);
    // Recorded before the check, so failed starts are listed too.
    calls_.push_back({Call::Kind::Start, commandLine, clock_.now()});
    // Splitting honours double quotes: "my tool" -x has the first word my tool, and that is what
    // missing_ must contain.
    const QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty() || missing_.contains(words.first())) {
        if (error)
            *error = QStringLiteral("No such file or directory");
        return false;
    }
    return true;
}

void FakeProgramLauncher::openItem(const QString& item) {
    std::lock_guard lock(mutex_);
    calls_.push_back({Call::Kind::Open, item, clock_.now()});
}

void FakeProgramLauncher::setMissing(const QStringList& programs) {
    std::lock_guard lock(mutex_);
    missing_ = QSet<QString>(programs.begin(), programs.end());
}

std::vector<FakeProgramLauncher::Call> FakeProgramLauncher::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

QStringList FakeProgramLauncher::texts() const {
    QStringList texts;
    for (const Call& call : calls())
        texts << (call.kind == Call::Kind::Start ? QStringLiteral("start ") : QStringLiteral("open ")) +
                     call.text;
    return texts;
}

} // namespace pinkeys
