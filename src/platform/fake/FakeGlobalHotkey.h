#pragma once

#include "platform/GlobalHotkey.h"

namespace pinkeys {

// A hot key for tests: registration succeeds unless registerResult is false; press() stands for F9.
class FakeGlobalHotkey : public GlobalHotkey {
    Q_OBJECT
public:
    using GlobalHotkey::GlobalHotkey;

    bool registerF9() override;
    void unregisterF9() override;

    // F9 pressed somewhere: raises activated() while the key is registered, like the real grab.
    void press();

    bool registerResult = true;
    bool registered() const { return registered_; }
    int registerCalls() const { return registerCalls_; }
    int unregisterCalls() const { return unregisterCalls_; }

private:
    bool registered_ = false;
    int registerCalls_ = 0;
    int unregisterCalls_ = 0;
};

} // namespace pinkeys
