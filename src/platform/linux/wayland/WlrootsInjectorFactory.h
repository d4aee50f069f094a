#pragma once

#include "platform/InputInjector.h"
#include "platform/linux/wayland/KeyCodeInputInjector.h"

#include <chrono>
#include <functional>
#include <memory>

namespace pinkeys {

class XkbCharacterMap;

// Makes the injectors of the script runs that type and click through the compositor's virtual keyboard
// and pointer (WlrootsVirtualDevices) with the keymap's layout. The connection and the devices are made
// at the first run, on that run's thread, and kept for the process; a run after the connection broke
// makes them anew. When they cannot be made, `fallback` makes the run's injector, and the next run tries
// again. `area` is asked on the run's thread at each run. Thread-safe.
InputInjectorFactory MakeWlrootsInjectorFactory(std::shared_ptr<const XkbCharacterMap> keymap,
                                                std::function<PointerArea()> area,
                                                InputInjectorFactory fallback,
                                                std::chrono::milliseconds connectTimeout);

} // namespace pinkeys
