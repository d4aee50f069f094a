#pragma once

#include <QObject>

namespace pinkeys {

// The system-wide F9 key without modifiers (the lock keys NumLock and CapsLock do not matter).
class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalHotkey() override = default;
    // False when there is no display to grab on or another program holds the key.
    virtual bool registerF9() = 0;
    virtual void unregisterF9() = 0;

signals:
    // F9 was pressed in any application; raised on the GUI thread.
    void activated();
};

} // namespace pinkeys
