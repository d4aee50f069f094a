/*
 * Keeps one connected set of virtual devices between script runs and hands it to the key code
 * injector factory through a callback, which connects on the first run and again once that set is
 * null or lost.
 */
#include "platform/linux/wayland/WlrootsInjectorFactory.h"

#include "platform/linux/wayland/WlrootsVirtualDevices.h"
#include "platform/linux/wayland/XkbCharacterMap.h"

namespace pinkeys {

InputInjectorFactory MakeWlrootsInjectorFactory(std::shared_ptr<const XkbCharacterMap> keymap,
                                                std::function<PointerArea()> area,
                                                InputInjectorFactory fallback,
                                                std::chrono::milliseconds connectTimeout) {
    // A compositor that went is connected to anew at the next run.
    auto devicesForRun = [devices = std::shared_ptr<WlrootsVirtualDevices>(), keymap,
                          connectTimeout]() mutable -> std::shared_ptr<VirtualInputDevices> {
        if (!devices || devices->lost()) {
            QString error;
            devices = WlrootsVirtualDevices::connect(keymap->keymapText(), &error, connectTimeout);
        }
        // Null after a failed connect; since `devices` then stays null, the next call connects
        // again. The error text ends here.
        return devices;
    };
    return MakeKeyCodeInjectorFactory(std::move(devicesForRun), std::move(keymap), std::move(area),
                                      std::move(fallback));
}

} // namespace pinkeys
