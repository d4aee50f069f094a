#include "platform/linux/wayland/UinputInjectorFactory.h"

#include "platform/linux/wayland/UinputDevices.h"
#include "platform/linux/wayland/XkbCharacterMap.h"

#include <mutex>
#include <thread>

namespace pinkeys {

InputInjectorFactory MakeUinputInjectorFactory(std::shared_ptr<const XkbCharacterMap> keymap,
                                               std::function<PointerArea()> area,
                                               InputInjectorFactory fallback,
                                               std::chrono::milliseconds settle) {
    struct Shared {
        std::mutex mutex;
        std::shared_ptr<UinputDevices> devices;
    };
    auto shared = std::make_shared<Shared>();
    return [shared, keymap, area, fallback, settle]() -> std::unique_ptr<InputInjector> {
        std::shared_ptr<UinputDevices> devices;
        {
            const std::lock_guard lock(shared->mutex);
            if (!shared->devices) {
                QString error;
                shared->devices = UinputDevices::create(&error);
                if (shared->devices)
                    std::this_thread::sleep_for(settle);
            }
            devices = shared->devices;
        }
        if (!devices)
            return fallback ? fallback() : nullptr;
        return std::make_unique<KeyCodeInputInjector>(devices, keymap, area ? area() : PointerArea{});
    };
}

} // namespace pinkeys
