/*
 * Records key, pointer and button events in a shared list and sends nothing to a desktop. The
 * factory makes one numbered injector per call, and every injector appends to the same
 * InjectedInput under its mutex, so their events end up in one sequence. Characters are first
 * turned into key codes by the US layout table, then recorded as plain key events.
 */
#include "platform/fake/FakeInputInjector.h"

#include <QStringList>

#include <cstring>

namespace pinkeys {

// The returned function keeps a pointer to this record, and the injectors it makes keep a
// reference, so the record must outlive both, just as the clock must.
InputInjectorFactory InjectedInput::factory(ThreadClock& clock) {
    return [this, &clock]() -> std::unique_ptr<InputInjector> {
        return std::make_unique<FakeInputInjector>(*this, clock);
    };
}

void InjectedInput::add(InjectedEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
}

std::vector<InjectedEvent> InjectedInput::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

// Loops over the copy that events() returns. Taking the mutex here as well would deadlock, because
// events() locks it and std::mutex is not recursive.
QStringList InjectedInput::texts() const {
    QStringList texts;
    for (const InjectedEvent& e : events()) {
        switch (e.kind) {
        case InjectedEvent::Kind::KeyDown:
            texts << QStringLiteral("down 0x%1").arg(e.virtualKey, 2, 16, QLatin1Char('0'));
            break;
        case InjectedEvent::Kind::KeyUp:
            texts << QStringLiteral("up 0x%1").arg(e.virtualKey, 2, 16, QLatin1Char('0'));
            break;
        case InjectedEvent::Kind::Move:
            texts << QStringLiteral("move %1,%2").arg(e.point.x()).arg(e.point.y());
            break;
        case InjectedEvent::Kind::ButtonDown:
            texts << QStringLiteral("button down");
            break;
        case InjectedEvent::Kind::ButtonUp:
            texts << QStringLiteral("button up");
            break;
        }
    }
    return texts;
}

int InjectedInput::openInjectors() const {
    std::lock_guard lock(mutex_);
    return open_;
}

// The number comes from made_, which only grows, so it is not reused after an injector is
// destroyed; open_ is the count that goes down again.
FakeInputInjector::FakeInputInjector(InjectedInput& record, ThreadClock& clock)
    : record_(record), clock_(clock) {
    std::lock_guard lock(record_.mutex_);
    id_ = ++record_.made_;
    ++record_.open_;
}

FakeInputInjector::~FakeInputInjector() {
    std::lock_guard lock(record_.mutex_);
    --record_.open_;
}

void FakeInputInjector::keyDown(int virtualKey) {
    add(InjectedEvent::Kind::KeyDown, virtualKey);
}

void FakeInputInjector::keyUp(int virtualKey) {
    add(InjectedEvent::Kind::KeyUp, virtualKey);
}

int FakeInputInjector::keyForCharacter(char32_t character) {
    return UsLayoutKey(character);
}

// For 'A' the code is 0x41 plus KeyShiftBit: 0x10 goes down, then 0x41. The negative check has to
// come first, because -1 has all bits set and would pass the Shift test.
void FakeInputInjector::characterDown(char32_t character) {
    const int code = UsLayoutKey(character);
    if (code < 0)
        return;
    if (code & KeyShiftBit)
        keyDown(0x10);
    keyDown(code & 0xFF);
}

// Mirrors characterDown in reverse, so the key goes up while Shift is still down.
void FakeInputInjector::characterUp(char32_t character) {
    const int code = UsLayoutKey(character);
    if (code < 0)
        return;
    keyUp(code & 0xFF);
    if (code & KeyShiftBit)
        keyUp(0x10);
}

void FakeInputInjector::movePointer(int x, int y) {
    add(InjectedEvent::Kind::Move, 0, QPoint(x, y));
}

void FakeInputInjector::leftButtonDown() {
    add(InjectedEvent::Kind::ButtonDown);
}

void FakeInputInjector::leftButtonUp() {
    add(InjectedEvent::Kind::ButtonUp);
}

void FakeInputInjector::add(InjectedEvent::Kind kind, int virtualKey, QPoint point) {
    record_.add({kind, virtualKey, point, clock_.now(), id_});
}

// Letters use the code of their capital: 'a' gives 0x41, 'A' gives 0x41 with the Shift bit.
int FakeInputInjector::UsLayoutKey(char32_t c) {
    constexpr int Shift = KeyShiftBit;
    if (c >= U'a' && c <= U'z')
        return static_cast<int>(c - U'a') + 'A';
    if (c >= U'A' && c <= U'Z')
        return static_cast<int>(c - U'A') + 'A' + Shift;
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c);
    // A character's position is the digit whose key carries it: '#' is at 3, so it gives 0x33 with
    // Shift.
    static const char shiftedDigits[] = ")!@#$%^&*(";
    static const struct {
        int code;
        char plain;
        char shifted;
    } punctuation[] = {{0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                       {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                       {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
    // Keeps the casts to char below from cutting larger characters: U+0121 would otherwise become
    // 0x21 and match '!'.
    if (c < 0x80) {
        // strchr also finds the terminating zero, so without the test for c a null character would
        // count as position 10.
        if (const char* p = std::strchr(shiftedDigits, static_cast<char>(c)); p && c != 0)
            return ('0' + static_cast<int>(p - shiftedDigits)) | Shift;
        for (const auto& key : punctuation) {
            if (c == static_cast<char32_t>(key.plain))
                return key.code;
            if (c == static_cast<char32_t>(key.shifted))
                return key.code | Shift;
        }
        switch (c) {
        case U' ':
            return 0x20;
        case U'\t':
            return 0x09;
        case U'\r':
        case U'\n':
            return 0x0D;
        default:
            break;
        }
    }
    return -1;
}

} // namespace pinkeys
