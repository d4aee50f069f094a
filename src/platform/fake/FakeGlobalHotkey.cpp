#include "platform/fake/FakeGlobalHotkey.h"

namespace pinkeys {

bool FakeGlobalHotkey::registerF9() {
    ++registerCalls_;
    registered_ = registered_ || registerResult;
    return registered_;
}

void FakeGlobalHotkey::unregisterF9() {
    ++unregisterCalls_;
    registered_ = false;
}

void FakeGlobalHotkey::press() {
    if (registered_)
        emit activated();
}

} // namespace pinkeys
