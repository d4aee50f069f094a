/*
 * Turns key, character and pointer calls into Notify calls on a shared remote desktop session, and
 * supplies the factory that starts and shares that session. A press goes to the session first and
 * is then recorded; the matching release takes the record out again, and the destructor works off
 * whatever is left. The factory keeps one session behind a mutex for successive runs and turns to
 * the fallback when there is none.
 */
#include "platform/linux/portal/PortalInputInjector.h"

#include "platform/linux/portal/RemoteDesktopSession.h"
#include "platform/linux/x11/VirtualKeyKeysyms.h"

#include <algorithm>
#include <mutex>

namespace pinkeys {
namespace {

// The left button's Linux code (BTN_LEFT).
constexpr int LeftButton = 0x110;

} // namespace

PortalInputInjector::PortalInputInjector(std::shared_ptr<RemoteDesktopSession> session, PointerArea area)
    : session_(std::move(session)), area_(area) {}

PortalInputInjector::~PortalInputInjector() {
    if (buttonDown_)
        leftButtonUp();
    // characterUp erases the entry it lets go, which is what ends this loop.
    while (!heldCharacters_.empty())
        characterUp(heldCharacters_.back().first);
    while (!heldKeys_.empty()) {
        // heldKeys_ keeps keysyms, not virtual keys, so keyUp cannot be used here. The latest
        // press is let go first.
        session_->notifyKeysym(static_cast<int>(heldKeys_.back()), false);
        heldKeys_.pop_back();
    }
}

void PortalInputInjector::keyDown(int virtualKey) {
    const unsigned long keysym = KeysymOfVirtualKey(virtualKey);
    if (keysym == 0)
        return;
    session_->notifyKeysym(static_cast<int>(keysym), true);
    heldKeys_.push_back(keysym);
}

void PortalInputInjector::keyUp(int virtualKey) {
    const unsigned long keysym = KeysymOfVirtualKey(virtualKey);
    if (keysym == 0)
        return;
    session_->notifyKeysym(static_cast<int>(keysym), false);
    release(heldKeys_, keysym);
}

// Drops only the latest entry of a keysym, so one pressed twice keeps its earlier entry. The
// base() of a reverse iterator points one past its element, hence the std::next: in {A, B, A} the
// search stops at the last A, and next(it).base() is index 2, that same A.
void PortalInputInjector::release(std::vector<unsigned long>& held, unsigned long keysym) {
    const auto it = std::find(held.rbegin(), held.rend(), keysym);
    if (it != held.rend())
        held.erase(std::next(it).base());
}

int PortalInputInjector::keyForCharacter(char32_t character) {
    return KeysymOfCharacter(character) != 0 ? VkPacket : -1;
}

void PortalInputInjector::characterDown(char32_t character) {
    const unsigned long keysym = KeysymOfCharacter(character);
    if (keysym == 0)
        return;
    session_->notifyKeysym(static_cast<int>(keysym), true);
    heldCharacters_.emplace_back(character, keysym);
}

void PortalInputInjector::characterUp(char32_t character) {
    // Releases the keysym stored at the press. A character that is not held sends nothing, whereas
    // keyUp sends its release either way.
    const auto it = std::find_if(heldCharacters_.rbegin(), heldCharacters_.rend(),
                                 [character](const auto& held) { return held.first == character; });
    if (it == heldCharacters_.rend())
        return;
    session_->notifyKeysym(static_cast<int>(it->second), false);
    heldCharacters_.erase(std::next(it).base());
}

void PortalInputInjector::movePointer(int x, int y) {
    // A position that no stream shows is dropped, and the pointer stays where it was.
    const std::optional<PortalPointerTarget> target =
        PointerTargetOf(QPoint(x, y), area_.primaryOrigin, session_->streams());
    if (target)
        session_->notifyMotionAbsolute(target->node, target->position);
}

void PortalInputInjector::leftButtonDown() {
    session_->notifyButton(LeftButton, true);
    buttonDown_ = true;
}

void PortalInputInjector::leftButtonUp() {
    session_->notifyButton(LeftButton, false);
    buttonDown_ = false;
}

InputInjectorFactory MakePortalInjectorFactory(std::function<QDBusConnection()> bus,
                                               std::function<PointerArea()> area,
                                               InputInjectorFactory fallback,
                                               std::function<void(PortalSessionEvent, const QString&)> report,
                                               std::chrono::milliseconds approval) {
    struct Shared {
        std::mutex mutex;
        std::shared_ptr<RemoteDesktopSession> session;
        bool refused = false;
    };
    auto shared = std::make_shared<Shared>();
    return [shared, bus, area, fallback, report, approval]() -> std::unique_ptr<InputInjector> {
        std::shared_ptr<RemoteDesktopSession> session;
        {
            // Held through start(), which may wait for the user, so runs that begin meanwhile wait
            // for the same answer and open no second dialog. `report` runs under the lock too, so
            // it must not call this factory.
            const std::lock_guard lock(shared->mutex);
            if (shared->session && !shared->session->isOpen()) {
                // Lets go of the factory's reference only; an injector that still has the old
                // session keeps that object alive.
                shared->session.reset();
                if (report)
                    report(PortalSessionEvent::Ended, {});
            }
            if (!shared->session && !shared->refused) {
                QString error;
                bool refused = false;
                shared->session = RemoteDesktopSession::start(bus(), approval, &error, &refused);
                shared->refused = refused;
                if (report)
                    report(shared->session ? PortalSessionEvent::Started
                           : refused       ? PortalSessionEvent::Refused
                                           : PortalSessionEvent::Failed,
                           error);
            }
            // Copied so that the fallback, `area` and the injector's construction run outside the
            // lock.
            session = shared->session;
        }
        if (!session)
            return fallback ? fallback() : nullptr;
        return std::make_unique<PortalInputInjector>(session, area ? area() : PointerArea{});
    };
}

} // namespace pinkeys
