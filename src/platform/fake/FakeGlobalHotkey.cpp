/*
 * Keeps the registered keys in a set, and press() raises a key's signal only while the key is in
 * it.
 */
#include "platform/fake/FakeGlobalHotkey.h"

namespace pinkeys {

bool FakeGlobalHotkey::registerKey(HotKey key) {
    if (key == HotKey::F9)
        ++registerCalls_;
    if (registerResult && refused.count(key) == 0)
        registered_.insert(key);
    // Reports membership, so a key registered earlier still succeeds when new registrations are
    // being refused.
    return registered(key);
}

void FakeGlobalHotkey::unregisterKey(HotKey key) {
    if (key == HotKey::F9)
        ++unregisterCalls_;
    registered_.erase(key);
}

void FakeGlobalHotkey::press(HotKey key) {
    if (!registered(key))
        return;
    if (key == HotKey::F9)
        emit activated();
    else
        emit pauseActivated();
}

} // namespace pinkeys
