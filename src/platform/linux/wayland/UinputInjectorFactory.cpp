/*
 * Keeps one lazily made UinputDevices inside a callable and gives that callable to
 * MakeKeyCodeInjectorFactory, which gets the keymap, the area and the fallback along with it.
 */
#include "platform/linux/wayland/UinputInjectorFactory.h"

#include "platform/linux/wayland/UinputDevices.h"
#include "platform/linux/wayland/XkbCharacterMap.h"

#include <thread>

namespace pinkeys {

InputInjectorFactory MakeUinputInjectorFactory(std::shared_ptr<const XkbCharacterMap> keymap,
                                               std::function<PointerArea()> area,
                                               InputInjectorFactory fallback,
                                               std::chrono::milliseconds settle) {
    // `mutable` lets the captured pointer survive from call to call. After a failure it stays
    // null, so the next call tries again; after a success neither create nor the wait is repeated.
    auto devicesForRun = [devices = std::shared_ptr<UinputDevices>(),
                          settle]() mutable -> std::shared_ptr<VirtualInputDevices> {
        if (!devices) {
            QString error;
            devices = UinputDevices::create(&error);
            if (devices)
                std::this_thread::sleep_for(settle);
        }
        return devices;
    };
    return MakeKeyCodeInjectorFactory(std::move(devicesForRun), std::move(keymap), std::move(area),
                                      std::move(fallback));
}

} // namespace pinkeys
