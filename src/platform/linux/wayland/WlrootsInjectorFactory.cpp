#include "platform/linux/wayland/WlrootsInjectorFactory.h"

#include "platform/linux/wayland/WlrootsVirtualDevices.h"
#include "platform/linux/wayland/XkbCharacterMap.h"

#include <mutex>

namespace pinkeys {

InputInjectorFactory MakeWlrootsInjectorFactory(std::shared_ptr<const XkbCharacterMap> keymap,
                                                std::function<PointerArea()> area,
                                                InputInjectorFactory fallback,
                                                std::chrono::milliseconds connectTimeout) {
    struct Shared {
        std::mutex mutex;
        std::shared_ptr<WlrootsVirtualDevices> devices;
    };
    auto shared = std::make_shared<Shared>();
    return [shared, keymap, area, fallback, connectTimeout]() -> std::unique_ptr<InputInjector> {
        std::shared_ptr<WlrootsVirtualDevices> devices;
        {
            const std::lock_guard lock(shared->mutex);
            if (!shared->devices || shared->devices->lost()) {
                QString error;
                shared->devices =
                    WlrootsVirtualDevices::connect(keymap->keymapText(), &error, connectTimeout);
            }
            devices = shared->devices;
        }
        if (!devices)
            return fallback ? fallback() : nullptr;
        return std::make_unique<KeyCodeInputInjector>(devices, keymap, area ? area() : PointerArea{});
    };
}

} // namespace pinkeys
