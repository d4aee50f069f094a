#pragma once

#include "platform/GlobalHotkey.h"

class QSocketNotifier;
struct _XDisplay;

namespace pinkeys {

// The keys grabbed on the X root window through a connection of its own (the one named by $DISPLAY),
// also when Qt runs on another platform: F9 alone (the lock keys aside), Pause with any modifiers. Key events
// are read when the connection's socket has data: no timer and no polling. GUI thread only.
class X11GlobalHotkey : public GlobalHotkey {
    Q_OBJECT
public:
    explicit X11GlobalHotkey(QObject* parent = nullptr);
    ~X11GlobalHotkey() override;

    bool registerKey(HotKey key) override;
    void unregisterKey(HotKey key) override;

private:
    struct Grab {
        unsigned keycode = 0;
        bool registered = false;
    };
    Grab& grabOf(HotKey key) { return key == HotKey::F9 ? f9_ : pause_; }
    void grab(HotKey key, bool on);
    void readEvents();

    _XDisplay* display_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    unsigned numLockMask_ = 0;
    Grab f9_;
    Grab pause_;
};

} // namespace pinkeys
