/*
 * Starts runs over the lines in ListBox1 and tracks them in ActiveRuns, a record shared with the
 * runs' threads. The button and the device's pin request both pass through btnRunClick(), which
 * counts down for the button only and then calls StartRun(). That registers a stop source under a
 * new id and passes the run a callback that removes the entry at its end. Stopping sets every
 * registered source, and StopAll() also waits for the record to become empty.
 */
#include "automation/ScriptRunner.h"

#include "automation/ScriptLine.h"
#include "automation/ScriptList.h"
#include "automation/ScriptStep.h"
#include "core/ScriptFile.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "ui/HandlerGuard.h"
#include "ui/TForm1.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QCoreApplication>
#include <condition_variable>
#include <map>
#include <mutex>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(ScriptRunner)
};

} // namespace

// The runs that have started and not yet ended, shared with their threads, which remove themselves.
struct ScriptRunner::ActiveRuns {
    // Guards runs and lastId, which the GUI thread and the ending runs both touch.
    std::mutex mutex;
    std::condition_variable ended;
    // Copies of a stop_source share one state, so a request made on the copy here reaches the
    // token the run holds.
    std::map<quint64, std::stop_source> runs;
    quint64 lastId = 0;
};

ScriptRunner::ScriptRunner(TForm1& form, Clock& clock, RunEnvironment environment)
    : QObject(&form), form_(form), clock_(clock), environment_(std::move(environment)),
      log_(this, [&form](const QString& line) { form.LogMessage(line); }),
      active_(std::make_shared<ActiveRuns>()) {
    connect(form.btnRun, &QPushButton::clicked, this, Guarded(this, [this] { btnRunClick(true); }));
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // Also seen by a countdown still waiting in btnRunClick(), which then starts nothing.
            closing_ = true;
            StopAll(ExitWait);
        });
    }
}

ScriptRunner::~ScriptRunner() {
    closing_ = true;
    StopAll(ExitWait);
}

void ScriptRunner::btnRunClick(bool fromButton) {
    form_.btnRun->setEnabled(false);
    if (fromButton) {
        form_.LogMessage(Text::tr("3秒后开始演示运行"));
        // Compared after the wait: if it was 4 and an emergency stop raised it to 5 meanwhile, the
        // run is not started.
        const int generation = stopGeneration_;
        // The window takes no input during the countdown; device reports and other runs go on.
        const bool wasEnabled = form_.isEnabled();
        form_.setEnabled(false);
        // Lets EmergencyStop() include this pending start in the number it logs.
        ++countdowns_;
        clock_.wait(CountdownMs);
        --countdowns_;
        form_.setEnabled(wasEnabled);
        if (generation != stopGeneration_ || closing_) {
            form_.btnRun->setEnabled(true);
            return;
        }
    }
    if (form_.isVisible())
        form_.Memo1->setFocus();
    try {
        StartRun();
    } catch (...) {
        form_.btnRun->setEnabled(true);
        throw;
    }
    form_.btnRun->setEnabled(true);
}

// The entry is made before the run starts, so a stop request finds it from the beginning.
void ScriptRunner::StartRun() {
    std::stop_source stop;
    quint64 id = 0;
    {
        std::lock_guard lock(active_->mutex);
        id = ++active_->lastId;
        active_->runs.emplace(id, stop);
    }
    // Captures the shared record rather than this, because StopAll() waits only for a limited time
    // and a run may end after the runner is gone.
    auto forget = [active = active_, id] {
        std::lock_guard lock(active->mutex);
        active->runs.erase(id);
        active->ended.notify_all();
    };
    try {
        auto run = std::make_unique<RunThread>(environment_, log_, stop.get_token());
        run->SetScript(JoinScriptText(ScriptListLines(*form_.ListBox1)));
        form_.LogMessage(Text::tr("脚本线程启动..."));
        RunThread::Start(std::move(run), forget);
    } catch (...) {
        // Without this, the entry of a run that never started would stay, and StopAll() would wait
        // its full time for it.
        forget();
        throw;
    }
}

void ScriptRunner::RunPinScript(int pinCode) {
    const qint64 second = clock_.epochSeconds();
    if (second == lastPcOpSecond_)
        return;
    // One second is remembered for all requests, whichever pin they name, and it is used up even
    // when the file turns out to be missing.
    lastPcOpSecond_ = second;
    const QString path = AppDir() + QString::number(pinCode) + QStringLiteral(".txt");
    form_.LogMessage(path);
    if (!QFileInfo::exists(path)) {
        form_.LogMessage(Text::tr("脚本文件不存在,请先设置。") + path);
        return;
    }
    form_.LogMessage(Text::tr("执行电脑脚本操作") + QString::number(pinCode));
    QStringList lines;
    try {
        lines = LoadScriptFile(path);
    } catch (const FileError&) {
        // A file that cannot be read starts nothing, and says nothing.
        return;
    }
    // Must come before btnRunClick(), because the run takes its lines from the list.
    SetScriptListLines(*form_.ListBox1, lines);
    try {
        btnRunClick(false);
    } catch (...) {
        // The device's reader must not see it; the error box shows it.
        RaiseLater(this, std::current_exception());
    }
}

void ScriptRunner::EmergencyStop() {
    const int stopped = RequestStop() + countdowns_;
    ++stopGeneration_;
    form_.LogMessage(EmergencyStopLogLine(stopped));
}

int ScriptRunner::RequestStop() {
    std::lock_guard lock(active_->mutex);
    int stopped = 0;
    for (auto& [id, stop] : active_->runs) {
        // True only for the first request, so a run already told to stop is not counted again.
        if (stop.request_stop())
            ++stopped;
    }
    return stopped;
}

bool ScriptRunner::StopAll(std::chrono::milliseconds wait) {
    // Takes and releases the mutex itself, so it must be called before the lock below; std::mutex
    // cannot be locked twice by one thread.
    RequestStop();
    std::unique_lock lock(active_->mutex);
    // The wait releases the mutex, which lets ending runs erase themselves. With no runs it
    // returns true at once.
    return active_->ended.wait_for(lock, wait, [this] { return active_->runs.empty(); });
}

// Includes runs that were asked to stop but have not finished yet.
int ScriptRunner::RunningCount() const {
    std::lock_guard lock(active_->mutex);
    return static_cast<int>(active_->runs.size());
}

} // namespace pinkeys
