/*
 * Talks to the Wayland compositor as a short-lived client to learn which globals it offers and
 * which keymap it uses. ConnectToCompositor opens the socket, and RoundtripWithin sends what is
 * queued and handles events until the compositor has answered or the time is up.
 * ProbeWaylandGlobals needs one such round; CompositorKeymap needs up to three, as each answer
 * makes the next request possible. The listeners write into an object on the caller's stack, so
 * the proxies must be gone before that object is.
 */
#include "platform/linux/wayland/WaylandConnection.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pinkeys {
namespace {

// Reads errno at once, so it must be called before anything else that can change it.
QString ErrnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The compositor handles requests in order, so by the time this arrives it has dealt with those
// sent before the sync.
void SyncDone(void* data, wl_callback* /*callback*/, uint32_t /*serial*/) {
    *static_cast<bool*>(data) = true;
}
const wl_callback_listener SyncListener{SyncDone};

// The interface name is copied, as it lives only for the callback. An interface offered twice,
// such as wl_output with two screens, is listed twice.
void GlobalAdded(void* data, wl_registry* /*registry*/, uint32_t /*name*/, const char* interface,
                 uint32_t /*version*/) {
    static_cast<QStringList*>(data)->append(QString::fromUtf8(interface));
}
// Needed though it does nothing: libwayland aborts when an event meets a null slot in its
// listener.
void GlobalRemoved(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}
const wl_registry_listener ProbeListener{GlobalAdded, GlobalRemoved};

// What the keymap question learns from the compositor.
struct KeymapQuestion {
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    bool capabilitiesKnown = false;
    QByteArray keymap;
    QString problem;
};

// Takes the first seat and ignores others. The version is capped by what the compositor offers,
// since binding above that is a protocol error: an offer of 3 binds 3, an offer of 9 binds 5.
void SeatGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* question = static_cast<KeymapQuestion*>(data);
    if (question->seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0)
        question->seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5U)));
}
const wl_registry_listener SeatListener{SeatGlobal, GlobalRemoved};

// The descriptor now belongs to this client, so it is closed on both branches. A refused format
// leaves `keymap` empty and the reason in `problem`.
void KeymapGiven(void* data, wl_keyboard* /*keyboard*/, uint32_t format, int32_t fd, uint32_t size) {
    auto* question = static_cast<KeymapQuestion*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        question->problem = QStringLiteral("the compositor's keymap is not an XKB keymap");
    } else {
        QByteArray text(static_cast<qsizetype>(size), '\0');
        qsizetype got = 0;
        // pread may return less than asked for, so it is repeated from where it stopped. It leaves
        // alone the file position, which other holders of the same open file would share.
        while (got < text.size()) {
            const ssize_t n =
                ::pread(fd, text.data() + got, static_cast<std::size_t>(text.size() - got), got);
            if (n <= 0)
                break;
            got += n;
        }
        // The text ends with its terminating zero.
        text.truncate(got);
        // Five bytes holding four characters and a zero become a text of four, and a text of zeros
        // alone becomes empty.
        while (text.endsWith('\0'))
            text.chop(1);
        if (text.isEmpty())
            question->problem = QStringLiteral("the compositor's keymap cannot be read");
        question->keymap = text;
    }
    ::close(fd);
}
// The empty handlers fill the listener slots for events that the keymap question has no use for.
void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void KeyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void KeyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void KeyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener KeyboardListener{KeymapGiven, KeyboardEnter,     KeyboardLeave,
                                            KeyboardKey, KeyboardModifiers, KeyboardRepeat};

void SeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* question = static_cast<KeymapQuestion*>(data);
    question->capabilitiesKnown = true;
    // Capabilities can be announced again; the null check keeps a second keyboard from being made.
    // The listener is added at once, before the keymap event can be dispatched.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && question->keyboard == nullptr) {
        question->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(question->keyboard, &KeyboardListener, question);
    }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener SeatCapabilityListener{SeatCapabilities, SeatName};

} // namespace

// Returns a display the caller must disconnect, or null with `error` set.
wl_display* ConnectToCompositor(QString* error) {
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (path.isEmpty())
        path = "wayland-0";
    // A plain name is looked up in the runtime directory, while an absolute path is used as it is
    // and needs no XDG_RUNTIME_DIR.
    if (!path.startsWith('/')) {
        const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
        if (runtimeDir.isEmpty()) {
            *error = QStringLiteral("XDG_RUNTIME_DIR is not set");
            return nullptr;
        }
        path = runtimeDir + '/' + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal is refused too, to leave room for the terminating zero: with the 108 bytes of Linux,
    // 107 characters fit and 108 do not. The copy below relies on the zeroed struct for that
    // terminator.
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) {
        *error = QStringLiteral("the socket path %1 is too long").arg(QString::fromLocal8Bit(path));
        return nullptr;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = ErrnoText();
        return nullptr;
    }
    // The message is built before the close, which could overwrite errno.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *error = QStringLiteral("cannot connect to %1: %2").arg(QString::fromLocal8Bit(path), ErrnoText());
        ::close(fd);
        return nullptr;
    }
    // The display owns the socket from here on, also when it cannot be made.
    wl_display* display = wl_display_connect_to_fd(fd);
    if (!display)
        *error = QStringLiteral("cannot connect to %1: %2").arg(QString::fromLocal8Bit(path), ErrnoText());
    return display;
}

// Does what wl_display_roundtrip does, but with a deadline, as that call would wait on a silent
// compositor without end. False stands for a timeout as well as for a broken connection.
bool RoundtripWithin(wl_display* display, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    bool done = false;
    wl_callback* callback = wl_display_sync(display);
    if (!callback)
        return false;
    wl_callback_add_listener(callback, &SyncListener, &done);
    const int fd = wl_display_get_fd(display);
    while (!done) {
        if (wl_display_dispatch_pending(display) < 0)
            break;
        if (done)
            break;
        // Nonzero means events are still queued, and they must be dispatched before reading. Once
        // it succeeds, each way on must either read or cancel, or other readers of the display
        // would be left waiting.
        if (wl_display_prepare_read(display) != 0)
            continue;
        // EAGAIN only means the socket's buffer is full; what is left is flushed on a later pass.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            break;
        }
        // Rounded up, so that 0.4 ms left polls for 1 ms instead of counting as no time.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            wl_display_cancel_read(display);
            break;
        }
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready <= 0) {
            wl_display_cancel_read(display);
            // A signal is no timeout: the loop goes round again with the time that remains.
            if (ready < 0 && errno == EINTR)
                continue;
            break;
        }
        if (wl_display_read_events(display) < 0)
            break;
    }
    // A late answer to a callback that is gone is dropped by the library.
    wl_callback_destroy(callback);
    // An answer does not count if the connection has met a fatal error as well.
    return done && wl_display_get_error(display) == 0;
}

QStringList ProbeWaylandGlobals(std::chrono::milliseconds timeout, QString* error) {
    wl_display* display = ConnectToCompositor(error);
    if (!display)
        return {};
    QStringList globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &ProbeListener, &globals);
    const bool answered = RoundtripWithin(display, timeout);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    // A partial list is thrown away, so that a missing entry is not taken for a global the
    // compositor lacks.
    if (!answered) {
        *error = QStringLiteral("the compositor did not answer within %1 ms").arg(timeout.count());
        return {};
    }
    return globals;
}

QByteArray CompositorKeymap(std::chrono::milliseconds timeout, QString* error) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    // All rounds draw on one budget: if the first takes 120 of 500 ms, the second gets 380. Past
    // the deadline it gives zero, never a negative time.
    const auto left = [deadline] {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
    };
    wl_display* display = ConnectToCompositor(error);
    if (!display)
        return {};
    KeymapQuestion question;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &SeatListener, &question);
    // The globals; then the seat's capabilities; then the keyboard's keymap, each one answer later.
    bool answered = RoundtripWithin(display, left());
    if (answered && question.seat != nullptr) {
        wl_seat_add_listener(question.seat, &SeatCapabilityListener, &question);
        answered = RoundtripWithin(display, left());
        if (answered && question.keyboard != nullptr)
            answered = RoundtripWithin(display, left());
    }
    if (!answered)
        *error = QStringLiteral("the compositor did not answer within %1 ms").arg(timeout.count());
    else if (question.seat == nullptr)
        *error = QStringLiteral("the compositor has no seat");
    else if (question.keyboard == nullptr)
        *error = QStringLiteral("the compositor's seat has no keyboard");
    else if (question.keymap.isEmpty())
        *error =
            question.problem.isEmpty() ? QStringLiteral("the compositor sent no keymap") : question.problem;
    // The proxies go before the connection they belong to, and before `question`, which their
    // listeners point to.
    if (question.keyboard != nullptr)
        wl_keyboard_destroy(question.keyboard);
    if (question.seat != nullptr)
        wl_seat_destroy(question.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered ? question.keymap : QByteArray();
}

} // namespace pinkeys
