#pragma once

#include <QObject>

namespace pinkeys {

// The system-wide keys the tool answers to: F9 without modifiers (the lock keys NumLock and CapsLock do
// not matter) asks the device for its identity; Pause, whatever modifiers are held, stops every running
// script.
enum class HotKey { F9, Pause };

class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalHotkey() override = default;
    // False when there is no display to grab on or another program holds the key. Each key is
    // registered on its own; registering one that is registered already succeeds.
    virtual bool registerKey(HotKey key) = 0;
    virtual void unregisterKey(HotKey key) = 0;

    bool registerF9() { return registerKey(HotKey::F9); }
    void unregisterF9() { unregisterKey(HotKey::F9); }

signals:
    // F9 was pressed in any application; raised on the GUI thread.
    void activated();
    // Pause was pressed in any application; raised on the GUI thread.
    void pauseActivated();
};

} // namespace pinkeys
