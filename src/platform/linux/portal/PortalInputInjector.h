#pragma once

#include "platform/InputInjector.h"
#include "platform/linux/wayland/VirtualInputDevices.h"

#include <QDBusConnection>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace pinkeys {

class RemoteDesktopSession;

// Input through the desktop portal's remote desktop session: characters and named keys go as keysyms,
// which the compositor types with its own keyboard layout (with the modifiers they need); positions go
// onto the screen cast stream of the monitor that shows them. Whatever this injector still holds is let
// go when it goes. Made and used on one thread.
class PortalInputInjector : public InputInjector {
public:
    PortalInputInjector(std::shared_ptr<RemoteDesktopSession> session, PointerArea area);
    ~PortalInputInjector() override;
    PortalInputInjector(const PortalInputInjector&) = delete;
    PortalInputInjector& operator=(const PortalInputInjector&) = delete;

    void keyDown(int virtualKey) override;
    void keyUp(int virtualKey) override;
    // VkPacket for every character with a keysym (the compositor finds its key); -1 for the others.
    int keyForCharacter(char32_t character) override;
    void characterDown(char32_t character) override;
    void characterUp(char32_t character) override;
    void movePointer(int x, int y) override;
    void leftButtonDown() override;
    void leftButtonUp() override;

private:
    void release(std::vector<unsigned long>& held, unsigned long keysym);

    std::shared_ptr<RemoteDesktopSession> session_;
    PointerArea area_;
    std::vector<unsigned long> heldKeys_;
    std::vector<std::pair<char32_t, unsigned long>> heldCharacters_;
    bool buttonDown_ = false;
};

// What became of the portal's session at a run.
enum class PortalSessionEvent { Started, Ended, Refused, Failed };

// Makes the portal injectors of the script runs. The session is started at the first run (the desktop
// asks the user then, once for the process) and kept; a session the user has ended is started anew at
// the next run. Where the user refuses, or the portal cannot start a session, `fallback` makes the run's
// injector; a refusal is kept for the process (the question is not asked at every run), other failures
// are tried again at the next run. `area` is asked on the run's thread at each run; `report` (may be
// empty) hears when a session starts, ends or cannot start (with the reason), on the run's thread.
// Thread-safe.
InputInjectorFactory MakePortalInjectorFactory(std::function<QDBusConnection()> bus,
                                               std::function<PointerArea()> area,
                                               InputInjectorFactory fallback,
                                               std::function<void(PortalSessionEvent, const QString&)> report,
                                               std::chrono::milliseconds approval);

} // namespace pinkeys
