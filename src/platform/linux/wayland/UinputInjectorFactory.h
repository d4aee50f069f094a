#pragma once

#include "platform/InputInjector.h"
#include "platform/linux/wayland/KeyCodeInputInjector.h"

#include <chrono>
#include <functional>
#include <memory>

namespace pinkeys {

class XkbCharacterMap;

// Makes the uinput injectors of the script runs. The devices are made at the first run and then kept
// for the process (a new input device every run would make the compositor set it up every time); that
// first run waits `settle` so that the compositor has opened them before the first key. When the devices
// cannot be made, `fallback` makes the run's injector, and the next run tries again. `area` is asked on
// the run's thread at each run. Thread-safe.
InputInjectorFactory MakeUinputInjectorFactory(std::shared_ptr<const XkbCharacterMap> keymap,
                                               std::function<PointerArea()> area,
                                               InputInjectorFactory fallback,
                                               std::chrono::milliseconds settle);

} // namespace pinkeys
