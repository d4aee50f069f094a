#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A sway compositor of its own for a test: the headless backend with the pixman renderer and no input
// devices, one 1280x720 output, no bar, no borders or gaps (a single window covers the output from its
// top left corner), in a private runtime folder. sway does not run as root: under root it runs as the
// user nobody, whose socket root's clients still reach. Made before the test's application, so that Qt
// can connect to it; taken down (SIGTERM, then SIGKILL) with its folder at the end.
class SwayHeadless {
public:
    SwayHeadless();
    ~SwayHeadless();
    SwayHeadless(const SwayHeadless&) = delete;
    SwayHeadless& operator=(const SwayHeadless&) = delete;

    // sway is on PATH: without it the test skips; with it a sway that does not come up fails the test.
    static bool Installed();
    bool running() const { return pid_ > 0 && !socket_.isEmpty(); }
    // Why it is not running, with what sway printed.
    QString error() const { return error_; }
    // The compositor's socket as an absolute path (what WAYLAND_DISPLAY may hold).
    QByteArray socket() const { return socket_; }
    // The names of the input devices sway has, sorted (`swaymsg -t get_inputs`); empty when it
    // cannot be asked.
    QStringList inputNames() const;
    // Points this process's Wayland clients at it: WAYLAND_DISPLAY, and Qt's platform.
    void exportEnvironment() const;

private:
    QString log() const;

    QByteArray dir_;
    QByteArray socket_;
    pid_t pid_ = -1;
    QString error_;
};
