/*
 * Runs each script on a thread of its own and collects the thread when it has ended. start() and
 * runPinScript() both hand launch() a body that builds a RunThread and executes it; the thread
 * then sets its ended flag and queues a call that reaps it and emits runEnded. Stopping goes
 * through each run's stop source, which the body's hand-offs and steps share. A held start is just
 * a ticket number in held_, so cancelling it means erasing it. Once closing_ is set, no new run
 * starts.
 */
#include "automation/ScriptEngine.h"

#include "automation/ScriptStep.h"
#include "core/HandlerGuard.h"
#include "core/ScriptFile.h"
#include "device/EventLog.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/GlobalHotkey.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <thread>

namespace pinkeys {

// Owned through runs_ by pointer, so its address stays fixed while the thread uses it. It must be
// joined before it is erased, since destroying a joinable std::thread terminates the program.
struct ScriptEngine::Run {
    std::stop_source stop;
    std::thread thread;
    // Set by the run's thread as its last act.
    std::atomic<bool> ended{false};
};

ScriptEngine::ScriptEngine(EventLog& log, Clock& clock, RunEnvironment environment, QObject* parent)
    : QObject(parent), log_(log), clock_(clock), environment_(std::move(environment)),
      handOff_(this, [&log](const QString& line) { log.write(line); }) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // Set before the wait, so that a start or request arriving later makes no new run.
            closing_ = true;
            stopAll();
        });
    }
}

ScriptEngine::~ScriptEngine() {
    closing_ = true;
    stopAll();
}

// If the thread cannot be made, the exception leaves before push_back, so runs_ never holds a run
// without a thread.
void ScriptEngine::launch(std::function<void(Run& run)> body) {
    reap();
    auto run = std::make_unique<Run>();
    Run* started = run.get();
    // The engine outlives the thread: its destructor waits for it. A queued call left behind when the
    // engine goes is dropped with it.
    started->thread = std::thread([this, started, body = std::move(body)] {
        try {
            body(*started);
        } catch (...) {
            // An unexpected failure ends the run only; what it held was let go on the way out.
        }
        // The flag must be up before the call is queued: otherwise the GUI thread could reap too
        // early, skip this run and leave it until the next launch.
        started->ended = true;
        // Queued because the join has to happen on the GUI thread; a thread cannot join itself. An
        // earlier launch() may already have reaped this run, and runEnded is still emitted for it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                reap();
                emit runEnded();
            },
            Qt::QueuedConnection);
    });
    runs_.push_back(std::move(run));
}

// Joins only runs whose flag is set, so the GUI thread waits at most for a thread's last few
// instructions, not for a script in progress.
void ScriptEngine::reap() {
    std::erase_if(runs_, [](const std::unique_ptr<Run>& run) {
        if (!run->ended)
            return false;
        run->thread.join();
        return true;
    });
}

void ScriptEngine::start(const ScriptLines& lines) {
    if (closing_)
        return;
    log_.write(tr("脚本线程启动..."));
    // Lines and directory are captured by value, because the body outlives this call.
    launch([this, lines, appDir = AppDir()](Run& run) {
        RunThread thread(environment_, handOff_, run.stop.get_token(), appDir);
        thread.SetScript(lines);
        thread.Execute();
    });
}

int ScriptEngine::hold() {
    const int ticket = ++lastTicket_;
    // While closing, the ticket is handed out but not recorded, so startHeld() refuses it.
    if (!closing_)
        held_.insert(ticket);
    return ticket;
}

bool ScriptEngine::startHeld(int ticket, const ScriptLines& lines) {
    // The erase comes first, so the ticket is used up even when closing, and a second call with it
    // returns false.
    if (held_.erase(ticket) == 0 || closing_)
        return false;
    start(lines);
    return true;
}

void ScriptEngine::runPinScript(int pinCode, std::optional<DeviceSession::Id> device, PinScriptLookup lookup) {
    const qint64 second = clock_.epochSeconds();
    // A device's first request creates its entry with 0. Two requests within second 1000 give one
    // start, while one at 1001 is taken even if only milliseconds later. A request whose file is
    // missing uses up its second too.
    qint64& last = lastRequestSecond_[device];
    if (second == last)
        return;
    last = second;
    const QString appDir = AppDir();
    const QString path = appDir + PinScriptFileName(pinCode);
    // With a lookup the run's thread logs where the script comes from, once it knows.
    if (!lookup)
        log_.write(path);
    if (closing_)
        return;
    const auto body = [this, appDir, path, pinCode, device, lookup = std::move(lookup)](Run& run) {
        const std::stop_token stop = run.stop.get_token();
        // Stays empty when there is no lookup or it finds nothing; the pin's file is then read
        // instead.
        std::optional<PinScript> kept;
        if (lookup) {
            try {
                kept = lookup();
            } catch (const std::exception& error) {
                handOff_.write(tr("无法读取脚本：") + QString::fromUtf8(error.what()).replace(u'\n', u' '), stop);
                return;
            }
            if (!handOff_.write(kept ? kept->origin : path, stop))
                return;
        }
        ScriptLines lines;
        if (kept) {
            if (!handOff_.write(tr("执行电脑脚本操作") + QString::number(pinCode), stop))
                return;
            lines = kept->lines;
        } else {
            // Every look at the file happens here, on the run's thread: a file on a hung network mount
            // holds this run only.
            if (!QFileInfo::exists(path)) {
                handOff_.write(tr("脚本文件不存在,请先设置。") + path, stop);
                return;
            }
            if (!handOff_.write(tr("执行电脑脚本操作") + QString::number(pinCode), stop))
                return;
            // Other exception types pass on to the catch in launch(), which ends the run without a
            // log line.
            try {
                lines = LoadScriptFile(path);
            } catch (const FileError& error) {
                handOff_.write(tr("无法读取脚本文件：") + QString::fromUtf8(error.what()).replace(u'\n', u' '),
                               stop);
                return;
            }
        }
        // A false result ends the run before its first step.
        const bool shown = handOff_.call(
            [this, device, pinCode, lines] {
                emit pinScriptLoaded(device, pinCode, lines);
                log_.write(tr("脚本线程启动..."));
            },
            stop);
        if (!shown)
            return;
        RunThread thread(environment_, handOff_, stop, appDir);
        thread.SetScript(lines);
        thread.Execute();
    };
    try {
        launch(body);
    } catch (...) {
        // The device's reader must not see it; the error box shows it.
        RaiseLater(this, std::current_exception());
    }
}

int ScriptEngine::requestStop() {
    int stopped = 0;
    for (const std::unique_ptr<Run>& run : runs_) {
        // request_stop() returns true only for the first request, so a run still winding down is
        // not counted twice: with two live runs, one call gives 2 and an immediate repeat gives 0.
        if (!run->ended && run->stop.request_stop())
            ++stopped;
    }
    return stopped;
}

int ScriptEngine::emergencyStop() {
    // Held starts are counted before they are cleared: two runs and one held start log 3.
    const int stopped = requestStop() + static_cast<int>(held_.size());
    held_.clear();
    log_.write(EmergencyStopLogLine(stopped));
    return stopped;
}

void ScriptEngine::stopAll() {
    held_.clear();
    // Every run is asked to stop before the first join, so they wind down side by side rather than
    // one after the other.
    requestStop();
    for (const std::unique_ptr<Run>& run : runs_)
        run->thread.join();
    runs_.clear();
}

int ScriptEngine::runningCount() const {
    return static_cast<int>(std::count_if(runs_.begin(), runs_.end(),
                                          [](const std::unique_ptr<Run>& run) { return !run->ended; }));
}

void ScriptEngine::useEmergencyStopKey(GlobalHotkey& hotkey) {
    connect(&hotkey, &GlobalHotkey::pauseActivated, this, [this] { emergencyStop(); });
    if (!hotkey.registerKey(HotKey::Pause))
        log_.write(tr("紧急停止热键Pause注册失败"));
}

// Passes no lookup, so these requests run the pin's file.
void ScriptEngine::runRequestsOf(DeviceSession& session) {
    connect(&session, &DeviceSession::scriptRequested, this,
            [this](DeviceSession::Id device, int pinCode) { runPinScript(pinCode, device); });
}

} // namespace pinkeys
