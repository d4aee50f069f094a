/*
 * Runs a script line by line: Execute() logs the line, has DecideStep turn it into a step, lets
 * Perform() carry it out and then waits for the step's delay. Log writes and waits share one stop
 * token, and their false result travels up through the methods and ends the run. Keys and the
 * button go through one HeldInput, which lets go of whatever an early return leaves pressed.
 * SetScript() has to come first, since Execute() reads the lines it stored.
 */
#include "automation/RunThread.h"

#include "automation/ScriptStep.h"
#include "platform/ProgramLauncher.h"
#include "platform/ThreadClock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <vector>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(RunThread)
};

} // namespace

// The keys and the button a run holds down at the moment; all let go, last pressed first, when the run
// ends, whatever ends it.
class RunThread::HeldInput {
public:
    // The injector may be null, but then nothing may be pressed; releaseAll() finds nothing held
    // and does not touch it.
    explicit HeldInput(InputInjector* injector) : injector_(injector) {}
    ~HeldInput() { releaseAll(); }
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    InputInjector* injector() const { return injector_; }
    void pressKey(int virtualKey) {
        injector_->keyDown(virtualKey);
        keys_.push_back({false, virtualKey});
    }
    void releaseKey(int virtualKey) { release({false, virtualKey}); }
    void pressCharacter(char32_t character) {
        injector_->characterDown(character);
        keys_.push_back({true, static_cast<int>(character)});
    }
    void releaseCharacter(char32_t character) { release({true, static_cast<int>(character)}); }
    void pressButton() {
        injector_->leftButtonDown();
        button_ = true;
    }
    void releaseButton() {
        injector_->leftButtonUp();
        button_ = false;
    }
    void releaseAll() {
        if (button_)
            releaseButton();
        // release() takes the key out of the list, which is what ends this loop. With 0x11 and
        // then 0x43 held, 0x43 goes up first.
        while (!keys_.empty())
            release(keys_.back());
    }

private:
    // A key pressed alone, or a character with the modifiers its key needs.
    struct Key {
        // Keeps virtual key 65 and character 65 apart, as they are let go by different calls.
        bool character;
        int value;
        bool operator==(const Key&) const = default;
    };
    void release(Key key) {
        if (key.character)
            injector_->characterUp(static_cast<char32_t>(key.value));
        else
            injector_->keyUp(key.value);
        // Removes every equal entry, so a key recorded twice goes up once.
        std::erase(keys_, key);
    }

    InputInjector* injector_;
    std::vector<Key> keys_;
    bool button_ = false;
};

RunThread::RunThread(RunEnvironment environment, RunLogHandOff log, std::stop_token stop, QString appDir)
    : environment_(std::move(environment)), log_(std::move(log)), stop_(std::move(stop)),
      appDir_(std::move(appDir)) {}

RunThread::~RunThread() = default;

void RunThread::SetScript(const ScriptLines& lines) {
    script_ = lines;
}

bool RunThread::RunnerLog(const QString& text) {
    return log_.write(text, stop_);
}

void RunThread::Execute() {
    // Without a factory the injector stays null and the run still goes ahead; steps that need
    // input are then passed over.
    const std::unique_ptr<InputInjector> injector =
        environment_.makeInjector ? environment_.makeInjector() : std::unique_ptr<InputInjector>();
    // Declared after the injector, so it is destroyed first and can still send the releases.
    HeldInput held(injector.get());
    const CharacterKeyLookup lookup = [&injector](char32_t c) {
        return injector ? injector->keyForCharacter(c) : -1;
    };
    ThreadClock& clock = *environment_.clock;

    if (!RunnerLog(StartLogLine(static_cast<int>(script_.size()))))
        return;
    int lineNumber = 0;
    for (QStringView view : script_) {
        ++lineNumber;
        const QString line = view.toString();
        // The line is logged before it is decided, so a message about it comes after it in the
        // log.
        if (stop_.stop_requested() || !RunnerLog(line))
            return;
        const std::optional<ScriptStep> step = DecideStep(line, lookup);
        // No step means a bad delay: the run ends here, without the end line.
        if (!step) {
            RunnerLog(BadDelayLogLine(lineNumber, line));
            return;
        }
        if (!Perform(*step, line, injector.get(), held))
            return;
        if (step->delay > 0) {
            // Taken before the delay is logged, so the hand-off counts towards the wait: if
            // logging takes 20 ms of a 500 ms delay, about 480 ms are slept.
            const ThreadClock::TimePoint stepEnd = clock.now();
            const int ms = step->delayMs();
            if (!RunnerLog(DelayLogLine(ms)) ||
                !clock.sleepUntil(stepEnd + std::chrono::milliseconds(ms), stop_))
                return;
        }
    }
    RunnerLog(EndLogLine());
}

bool RunThread::Perform(const ScriptStep& step, const QString& line, InputInjector* injector,
                        HeldInput& held) {
    switch (step.kind) {
    case ScriptStep::Kind::RunProgram: {
        QString error;
        // A program that cannot be started is logged and the run goes on; only a stopped log write
        // ends it.
        if (!environment_.launcher->startProgram(step.parameter, &error))
            return RunnerLog(Text::tr("无法启动程序：") + step.parameter);
        return true;
    }
    case ScriptStep::Kind::PressKey:
        // Key code 0 presses nothing, and the run goes on without needing an injector.
        if (step.keyCode == 0)
            return true;
        return injector ? PressKey(step, held) : InputUnavailable();
    case ScriptStep::Kind::ClickAt:
        if (!step.point)
            return true;
        return injector ? ClickAt(step.point->x(), step.point->y(), held) : InputUnavailable();
    case ScriptStep::Kind::OpenItem: {
        const OpenItemTarget item = OpenTargetOf(step.parameter, appDir_);
        // A web address skips the file check, as it is no path on disk.
        if (!item.webAddress && (item.target.isEmpty() || !QFileInfo::exists(item.target)))
            return RunnerLog(OpenItemMissingLogLine(item.target));
        environment_.launcher->openItem(item.target);
        return true;
    }
    case ScriptStep::Kind::NoOp:
        return true;
    case ScriptStep::Kind::Unknown:
        return RunnerLog(UnknownStepLogLine(line));
    }
    return true;
}

bool RunThread::PressKey(const ScriptStep& step, HeldInput& held) {
    // The release below must choose the same branch and the same masked code as the press, or the
    // entry stays in the held list. The mask keeps the low byte: 0x141 presses 0x41.
    if (step.character)
        held.pressCharacter(step.character);
    else
        held.pressKey(step.keyCode & 0xFF);
    // The hold runs from the key press; the log hand-off happens within it.
    const ThreadClock::TimePoint down = environment_.clock->now();
    // A stop here returns with the key still down; HeldInput lets it go when Execute() ends.
    if (!RunnerLog(KeyLogLine(step.keyCode)) || !environment_.clock->sleepUntil(down + KeyHold, stop_))
        return false;
    if (step.character)
        held.releaseCharacter(step.character);
    else
        held.releaseKey(step.keyCode & 0xFF);
    return true;
}

bool RunThread::ClickAt(int x, int y, HeldInput& held) {
    // Logged before the pointer moves, so a stopped run does not click and the hand-off does not
    // lengthen the hold.
    if (!RunnerLog(ClickLogLine(QPoint(x, y))))
        return false;
    held.injector()->movePointer(x, y);
    const ThreadClock::TimePoint down = environment_.clock->now();
    held.pressButton();
    if (!environment_.clock->sleepUntil(down + ClickHold, stop_))
        return false;
    held.releaseButton();
    return true;
}

bool RunThread::InputUnavailable() {
    // The message appears once per run object; later input steps are passed over silently, and
    // true lets the rest of the script go on.
    if (inputUnavailableLogged_)
        return true;
    inputUnavailableLogged_ = true;
    return RunnerLog(Text::tr("无法模拟键盘和鼠标：没有可用的X11显示"));
}

} // namespace pinkeys
