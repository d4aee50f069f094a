#pragma once

#include "platform/InputInjector.h"
#include "platform/ThreadClock.h"

#include <QPoint>
#include <QString>

#include <mutex>
#include <vector>

namespace pinkeys {

// One injected input event as a fake injector recorded it.
struct InjectedEvent {
    enum class Kind { KeyDown, KeyUp, Move, ButtonDown, ButtonUp };
    Kind kind;
    int virtualKey = 0; // KeyDown, KeyUp
    QPoint point;       // Move
    ThreadClock::TimePoint time;
    int injector = 0; // which injector (one per run) sent it, counted from 1
};

// The input events of every fake injector made for it, in the order they were sent. Thread-safe.
class InjectedInput {
public:
    // Makes injectors that record here, stamped with the clock's time; the clock must outlive them.
    InputInjectorFactory factory(ThreadClock& clock);

    void add(InjectedEvent event);
    std::vector<InjectedEvent> events() const;
    // The events as short texts: "down 0x41", "up 0x10", "move 3,4", "button down", "button up".
    QStringList texts() const;
    // Injectors made and not yet destroyed.
    int openInjectors() const;

private:
    friend class FakeInputInjector;
    mutable std::mutex mutex_;
    std::vector<InjectedEvent> events_;
    int made_ = 0;
    int open_ = 0;
};

// A recording injector with a US keyboard layout: letters, digits and the punctuation of the main block.
class FakeInputInjector : public InputInjector {
public:
    FakeInputInjector(InjectedInput& record, ThreadClock& clock);
    ~FakeInputInjector() override;

    void keyDown(int virtualKey) override;
    void keyUp(int virtualKey) override;
    int keyForCharacter(char32_t character) override;
    // Recorded as the virtual keys of the US layout: Shift (0x10) around the key where needed.
    void characterDown(char32_t character) override;
    void characterUp(char32_t character) override;
    void movePointer(int x, int y) override;
    void leftButtonDown() override;
    void leftButtonUp() override;

    // The US layout's answer for a character, as keyForCharacter gives it.
    static int UsLayoutKey(char32_t character);

private:
    void add(InjectedEvent::Kind kind, int virtualKey = 0, QPoint point = {});

    InjectedInput& record_;
    ThreadClock& clock_;
    int id_;
};

} // namespace pinkeys
