#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pinkeys {

// A monitor the portal's screen cast gives the session: its stream and where it lies on the desktop, in
// the compositor's logical pixels (an unknown position is (0, 0)).
struct PortalStream {
    uint node = 0;
    QRect area;
    bool operator==(const PortalStream&) const = default;
};

// Where a desktop pixel (counted from the top left corner of the primary screen, which lies at
// `primaryOrigin` on the desktop) goes: the stream of the monitor that shows it and the position in that
// stream; none when no stream shows it. A single stream without a size takes every position. Pure.
struct PortalPointerTarget {
    uint node = 0;
    QPointF position;
    bool operator==(const PortalPointerTarget&) const = default;
};
std::optional<PortalPointerTarget> PointerTargetOf(QPoint pixel, QPoint primaryOrigin,
                                                   const std::vector<PortalStream>& streams);

// The streams of a Start answer's "streams" entry (a(ua{sv})).
std::vector<PortalStream> StreamsOfResults(const QVariant& streams);

// A started remote desktop session of the portal, with keyboard and pointer and a screen cast of every
// monitor for absolute positions. Starting it asks the user (the desktop's dialog), once for the
// session. A Notify call is sent once the portal has answered the one before: the portal handles calls
// on several threads, so two calls in flight could reach the compositor swapped (a click before the
// move to its position, a key's release before its press); with holds between them the answer is in
// long before, and a call costs only its sending. They may be made from any thread. The session is
// closed when this object goes.
class RemoteDesktopSession {
public:
    // The device bits of SelectDevices.
    static constexpr uint Keyboard = 1;
    static constexpr uint Pointer = 2;

    // Starts a session; null with the reason in `error` (and `refused` set when the user said no).
    static std::shared_ptr<RemoteDesktopSession> start(const QDBusConnection& bus,
                                                       std::chrono::milliseconds approval, QString* error,
                                                       bool* refused = nullptr);
    ~RemoteDesktopSession();
    RemoteDesktopSession(const RemoteDesktopSession&) = delete;
    RemoteDesktopSession& operator=(const RemoteDesktopSession&) = delete;

    void notifyKeysym(int keysym, bool pressed);
    void notifyKeycode(int keycode, bool pressed);
    // Linux button codes (BTN_LEFT 0x110).
    void notifyButton(int button, bool pressed);
    void notifyMotionAbsolute(uint stream, QPointF position);

    uint devices() const { return devices_; }
    const std::vector<PortalStream>& streams() const { return streams_; }
    QString handle() const { return handle_; }
    // Asks the portal whether the session is still there (the user may have ended it): one round trip.
    bool isOpen() const;

private:
    RemoteDesktopSession(const QDBusConnection& bus, QString handle);
    void notify(const char* method, const QVariantList& arguments);

    QDBusConnection bus_;
    QString handle_;
    uint devices_ = 0;
    std::vector<PortalStream> streams_;
    // The last Notify call not yet answered; the runs that share the session send one at a time.
    std::mutex notifyMutex_;
    std::optional<QDBusPendingCall> unanswered_;
};

} // namespace pinkeys
