#pragma once

#include "platform/linux/wayland/VirtualInputDevices.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace pinkeys {

// Where a desktop pixel lies on the output layout that a virtual pointer's absolute motion spans: the
// position and the extent to send (x / x_extent of the layout's width lands on the pixel's left edge).
// Positions outside the desktop go to its nearest edge; nothing for an empty desktop. Pure.
struct LayoutMotion {
    QPoint position;
    QSize extent;
    bool operator==(const LayoutMotion&) const = default;
};
std::optional<LayoutMotion> LayoutMotionOf(QPoint pixel, const PointerArea& area);

// A keyboard and a pointer of the compositor's own, made on a Wayland connection of this object through
// the virtual keyboard (zwp_virtual_keyboard_v1) and virtual pointer (zwlr_virtual_pointer_v1)
// protocols that wlroots compositors offer to every client: no extra rights are needed. The keyboard
// types with the keymap given at the start (uploaded to the compositor, which hands it to the focused
// window); the modifier state that follows from its keys is kept here with xkbcommon and sent along,
// as a real keyboard's is. Every call is sent at once. Any thread may send; the connection is used under
// this object's lock only and read without waiting, so a stuck compositor never blocks a caller beyond
// a send. When the connection breaks, `lost` says so and further input goes nowhere.
class WlrootsVirtualDevices : public VirtualInputDevices {
public:
    // Connects to the compositor of WAYLAND_DISPLAY, makes both devices and uploads the keymap (XKB text
    // format v1); null with `error` set when the compositor does not offer both protocols, refuses them
    // or does not answer within `timeout`.
    static std::shared_ptr<WlrootsVirtualDevices> connect(const QByteArray& keymapText, QString* error,
                                                          std::chrono::milliseconds timeout);
    ~WlrootsVirtualDevices() override;
    WlrootsVirtualDevices(const WlrootsVirtualDevices&) = delete;
    WlrootsVirtualDevices& operator=(const WlrootsVirtualDevices&) = delete;

    void sendKeys(const std::vector<std::pair<unsigned, bool>>& keys) override;
    void movePointerTo(QPoint pixel, const PointerArea& area) override;
    void setLeftButton(bool down) override;
    // The connection broke (the compositor went or ended it).
    bool lost() const;

private:
    struct Connection;
    explicit WlrootsVirtualDevices(std::unique_ptr<Connection> connection);
    // Sends what is queued and handles what the compositor sent, without waiting for it. Under the lock.
    void flush();
    void sendKeysLocked(const std::vector<std::pair<unsigned, bool>>& keys);

    std::unique_ptr<Connection> connection_;
    mutable std::mutex mutex_;
    // How often each key is down through this keyboard, and the button.
    std::vector<int> keysDown_;
    bool buttonDown_ = false;
    bool lost_ = false;
};

} // namespace pinkeys
