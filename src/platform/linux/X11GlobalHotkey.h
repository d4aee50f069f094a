#pragma once

#include "platform/GlobalHotkey.h"

class QSocketNotifier;
struct _XDisplay;

namespace pinkeys {

// F9 grabbed on the X root window through a connection of its own (the one named by $DISPLAY), also
// when Qt runs on another platform. Key events are read when the connection's socket has data: no timer
// and no polling. GUI thread only.
class X11GlobalHotkey : public GlobalHotkey {
    Q_OBJECT
public:
    explicit X11GlobalHotkey(QObject* parent = nullptr);
    ~X11GlobalHotkey() override;

    bool registerF9() override;
    void unregisterF9() override;

private:
    void grab(bool on);
    void readEvents();

    _XDisplay* display_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    unsigned keycode_ = 0;
    unsigned numLockMask_ = 0;
    bool registered_ = false;
};

} // namespace pinkeys
