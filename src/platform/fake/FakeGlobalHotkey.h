#pragma once

#include "platform/GlobalHotkey.h"

#include <set>

namespace pinkeys {

// Hot keys for tests: registration succeeds unless registerResult is false or the key is in `refused`;
// press() stands for a press of the key anywhere.
class FakeGlobalHotkey : public GlobalHotkey {
    Q_OBJECT
public:
    using GlobalHotkey::GlobalHotkey;

    bool registerKey(HotKey key) override;
    void unregisterKey(HotKey key) override;

    // The key pressed somewhere: raises its signal while the key is registered, like the real grab.
    void press(HotKey key = HotKey::F9);

    bool registerResult = true;
    std::set<HotKey> refused;
    bool registered(HotKey key = HotKey::F9) const { return registered_.count(key) != 0; }
    // Calls for F9.
    int registerCalls() const { return registerCalls_; }
    int unregisterCalls() const { return unregisterCalls_; }

private:
    std::set<HotKey> registered_;
    int registerCalls_ = 0;
    int unregisterCalls_ = 0;
};

} // namespace pinkeys
