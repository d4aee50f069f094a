/*
 * Tests for the F9 and Pause hotkeys, which need an X display and xdotool; a _data slot supplies
 * the rows for its namesake.
 */
#pragma once

#include <QObject>

namespace pinkeys {

class TestX11GlobalHotkey : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firesForF9WithLockKeysOnly_data();
    void firesForF9WithLockKeysOnly();
    void secondClientCannotGrab();
    void noDisplayFailsRegistration();
    void pauseFiresWhateverModifiersAreHeld_data();
    void pauseFiresWhateverModifiersAreHeld();
    void pauseIsAKeyOfItsOwn();
};

} // namespace pinkeys
