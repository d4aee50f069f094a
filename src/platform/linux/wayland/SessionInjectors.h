#pragma once

#include "platform/InputInjector.h"
#include "platform/linux/wayland/InputBackend.h"
#include "platform/linux/wayland/VirtualInputDevices.h"
#include "platform/linux/wayland/XkbCharacterMap.h"

#include <QString>

#include <functional>
#include <optional>

namespace pinkeys {

// How script runs inject keys and clicks in this session, and the line that says so.
struct SessionInjectors {
    InputInjectorFactory factory;
    QString logLine;
};

// The injectors of the backend the session calls for (or `forced`, from --input-backend). uinput and the
// wlroots devices type with the compositor's keymap, or where it gives none with the session's configured
// keyboard layout; where that cannot be compiled, or
// the devices cannot be made at a run, XTest takes over. The portal's remote desktop session is started
// at the first run (the desktop asks the user then). `area` tells where clicks land; it is asked on the
// run's thread at each run. `later` hears the lines of what becomes of a portal session, on the run's
// thread. Used by the window, the agent and `pinkeys run`.
SessionInjectors ChooseSessionInjectors(std::optional<InputBackend> forced, std::function<PointerArea()> area,
                                        std::function<void(const QString& line)> later);

// The keymap the compositor of WAYLAND_DISPLAY hands its clients, which is how it reads the keys of a
// uinput keyboard and what the wlroots virtual keyboard uploads; nullopt without a compositor, or one
// without a keyboard, whose keymap the configured layout stands in for.
std::optional<XkbCharacterMap> CompositorCharacterMap();

// The desktop of the X display named by DISPLAY (the root window) and its primary monitor's corner, read
// at each call; an empty area without a display. For the processes without Qt's screens.
PointerArea X11PointerArea();

} // namespace pinkeys
