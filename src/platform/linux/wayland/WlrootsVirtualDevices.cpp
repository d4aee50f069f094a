/*
 * Turns key, pointer and button calls into Wayland requests on a private connection. `connect`
 * compiles the keymap, binds the three globals, creates both devices and returns an object only
 * after the compositor has answered twice, so later calls can use every handle without null
 * checks. Each input call takes the mutex, stops if `lost_` is set, queues its requests and ends
 * in `flush`, the one place that writes to the socket and sets `lost_`. The counts in `keysDown_`
 * and the flag `buttonDown_` record what is still held, so that the destructor can release it
 * before `Connection` tears the devices down.
 */
#include "platform/linux/wayland/WlrootsVirtualDevices.h"

#include "platform/linux/wayland/WaylandConnection.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

namespace pinkeys {
namespace {

// Both the size of `keysDown_` and the bound that sendKeysLocked checks before indexing it; valid
// codes are 0 to 255.
constexpr unsigned KeyCount = 256;
// How long a send may wait for room in the socket when the compositor reads slowly.
constexpr int SendWaitMs = 1000;

// The time of an event: milliseconds of the monotonic clock, as the compositor's own devices stamp them.
uint32_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The sum is made in 64 bits and then cut to 32, so it wraps after about 49.7 days. 5 s and
    // 250000000 ns give 5250.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

// Filled by GlobalAdded while the first roundtrip runs. A member still null after that roundtrip
// means the compositor did not announce the interface, which `connect` reports by name.
struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void GlobalAdded(void* data, wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t /*version*/) {
    auto* globals = static_cast<Globals*>(data);
    // A view makes the comparisons below go by content; comparing the two char pointers would only
    // compare addresses.
    const std::string_view which(interface);
    // Version 1 of each is all this needs; the first seat is the user's.
    if (which == wl_seat_interface.name && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (which == zwp_virtual_keyboard_manager_v1_interface.name && !globals->keyboards)
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    else if (which == zwlr_virtual_pointer_manager_v1_interface.name && !globals->pointers)
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void GlobalRemoved(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}
// libwayland keeps the pointer to a listener, not a copy, so both listeners have static lifetime.
const wl_registry_listener RegistryListener{GlobalAdded, GlobalRemoved};

// The seat's events are not needed; a listener takes them so that they can be handled.
void SeatCapabilities(void* /*data*/, wl_seat* /*seat*/, uint32_t /*capabilities*/) {}
void SeatName(void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {}
const wl_seat_listener SeatListener{SeatCapabilities, SeatName};

// A sealed memory file holding the keymap and its closing NUL, as wl_keyboard.keymap hands one out.
int KeymapFile(const QByteArray& text, QString* error) {
    const int fd = memfd_create("pinkeys-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        *error = QStringLiteral("cannot make the keymap's file: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    const char* data = text.constData();
    // The extra byte is the closing NUL. QByteArray keeps one behind its data, so reading one past
    // size() is valid: a text of 10 bytes writes 11.
    std::size_t left = static_cast<std::size_t>(text.size()) + 1;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes ends the loop too, since it would otherwise repeat without progress.
        // A short write is normal and continues from where it stopped.
        if (written <= 0) {
            *error = QStringLiteral("cannot write the keymap's file: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            ::close(fd);
            return -1;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // Sealing has to follow the writing, because F_SEAL_WRITE refuses further writes. The sealed
    // file can neither change nor shrink under a reader that maps it, and F_SEAL_SEAL fixes the
    // set of seals.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

} // namespace

std::optional<LayoutMotion> LayoutMotionOf(QPoint pixel, const PointerArea& area) {
    if (area.desktop.isEmpty())
        return std::nullopt;
    // `pixel` counts from the primary origin, the result from the desktop's top left corner. With
    // a desktop of 3840x1080 starting at (-1920, 0) and the primary origin at (0, 0), pixel (100,
    // 50) becomes (2020, 50); x is then held within 0 to 3839. The empty check above keeps the
    // upper bound of the clamp from falling below 0.
    const QPoint onDesktop = pixel + area.primaryOrigin - area.desktop.topLeft();
    return LayoutMotion{QPoint(std::clamp(onDesktop.x(), 0, area.desktop.width() - 1),
                               std::clamp(onDesktop.y(), 0, area.desktop.height() - 1)),
                        area.desktop.size()};
}

// Owns every handle of the connection. All start null and the destructor tests them, so `connect`
// can return at any step and whatever was made up to there is released.
struct WlrootsVirtualDevices::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    Globals globals;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;

    ~Connection() {
        if (keyboard)
            zwp_virtual_keyboard_v1_destroy(keyboard);
        if (pointer)
            zwlr_virtual_pointer_v1_destroy(pointer);
        // Frees the proxy on this side only and sends no request.
        if (globals.keyboards)
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(globals.keyboards));
        if (globals.pointers)
            zwlr_virtual_pointer_manager_v1_destroy(globals.pointers);
        if (globals.seat)
            wl_seat_destroy(globals.seat);
        if (registry)
            wl_registry_destroy(registry);
        if (display) {
            // The destroy requests above are only queued, and disconnecting does not send them.
            // This is a single attempt that does not wait for room.
            wl_display_flush(display);
            wl_display_disconnect(display);
        }
        // The unref functions of xkbcommon accept null, so these need no checks.
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
};

std::shared_ptr<WlrootsVirtualDevices> WlrootsVirtualDevices::connect(const QByteArray& keymapText,
                                                                      QString* error,
                                                                      std::chrono::milliseconds timeout) {
    // On the heap because the registry listener holds the address of `globals`: moving the
    // unique_ptr into the finished object leaves that address valid, and registry events can still
    // arrive in `flush`.
    auto c = std::make_unique<Connection>();
    c->context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (c->context)
        c->keymap = xkb_keymap_new_from_buffer(c->context, keymapText.constData(),
                                               static_cast<std::size_t>(keymapText.size()),
                                               XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (c->keymap)
        c->state = xkb_state_new(c->keymap);
    // One check covers all three steps, as a missing context or keymap leaves the state null. It
    // comes before connecting, so an unreadable keymap never reaches the compositor.
    if (!c->state) {
        *error = QStringLiteral("xkbcommon cannot read the keymap");
        return nullptr;
    }
    c->display = ConnectToCompositor(error);
    if (!c->display)
        return nullptr;
    c->registry = wl_display_get_registry(c->display);
    wl_registry_add_listener(c->registry, &RegistryListener, &c->globals);
    // Announcements arrive as events, so the listener must be set before this roundtrip handles
    // them. This wait and the second one below each get the full `timeout`, so together they can
    // take twice as long.
    if (!RoundtripWithin(c->display, timeout)) {
        *error = QStringLiteral("the compositor did not answer within %1 ms").arg(timeout.count());
        return nullptr;
    }
    if (!c->globals.seat || !c->globals.keyboards || !c->globals.pointers) {
        QStringList missing;
        if (!c->globals.seat)
            missing << QString::fromLatin1(wl_seat_interface.name);
        if (!c->globals.keyboards)
            missing << QString::fromLatin1(zwp_virtual_keyboard_manager_v1_interface.name);
        if (!c->globals.pointers)
            missing << QString::fromLatin1(zwlr_virtual_pointer_manager_v1_interface.name);
        *error = QStringLiteral("the compositor does not offer %1").arg(missing.join(QStringLiteral(", ")));
        return nullptr;
    }
    wl_seat_add_listener(c->globals.seat, &SeatListener, nullptr);
    const int keymapFile = KeymapFile(keymapText, error);
    if (keymapFile < 0)
        return nullptr;
    c->keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(c->globals.keyboards, c->globals.seat);
    // The keymap has to go out before any key, as the protocol treats a key without one as an
    // error. The size includes the NUL that KeymapFile wrote. libwayland duplicates the descriptor
    // when it queues the request, so ours can be closed straight away.
    zwp_virtual_keyboard_v1_keymap(c->keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymapFile,
                                   static_cast<uint32_t>(keymapText.size() + 1));
    ::close(keymapFile);
    c->pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c->globals.pointers, c->globals.seat);
    // The devices exist once the compositor has answered; a refusal ends the connection.
    if (!RoundtripWithin(c->display, timeout)) {
        // Tells the two failures apart: a nonzero code is an error on the connection, while 0
        // means that only the time ran out.
        const int code = wl_display_get_error(c->display);
        *error = code != 0
                     ? QStringLiteral("the compositor refused the virtual keyboard or pointer: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(code)))
                     : QStringLiteral("the compositor did not answer within %1 ms").arg(timeout.count());
        return nullptr;
    }
    return std::shared_ptr<WlrootsVirtualDevices>(new WlrootsVirtualDevices(std::move(c)));
}

WlrootsVirtualDevices::WlrootsVirtualDevices(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)), keysDown_(KeyCount, 0) {}

WlrootsVirtualDevices::~WlrootsVirtualDevices() {
    // Taken because sendKeysLocked and `flush` expect the lock. It is released before the members
    // go, so `connection_` is destroyed after the releases have been sent.
    const std::lock_guard lock(mutex_);
    if (!lost_) {
        // One release for each press still counted: a key with a count of 2 gets two. The list is
        // complete before sending starts, since sendKeysLocked lowers the same counts.
        std::vector<std::pair<unsigned, bool>> releases;
        for (unsigned key = 0; key < KeyCount; ++key) {
            for (int i = 0; i < keysDown_[key]; ++i)
                releases.emplace_back(key, false);
        }
        sendKeysLocked(releases);
        if (buttonDown_) {
            zwlr_virtual_pointer_v1_button(connection_->pointer, NowMs(), BTN_LEFT,
                                           WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(connection_->pointer);
        }
        flush();
    }
}

// The caller holds `mutex_`, has checked `lost_` and calls `flush` afterwards; this only queues
// requests.
void WlrootsVirtualDevices::sendKeysLocked(const std::vector<std::pair<unsigned, bool>>& keys) {
    for (const auto& [key, down] : keys) {
        if (key >= KeyCount)
            continue;
        int& count = keysDown_[key];
        // A release without a press is dropped, so a count never goes below 0. Down, down, up, up,
        // up gives 1, 2, 1, 0 and sends four key requests; the fifth event is skipped.
        if (!down && count == 0)
            continue;
        count += down ? 1 : -1;
        // The compositor gets the code unchanged, while xkbcommon counts keycodes 8 higher: KEY_A
        // is 30 here and 38 in the state below.
        zwp_virtual_keyboard_v1_key(connection_->keyboard, NowMs(), key,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        // The compositor takes the modifiers from the client: they follow the key, as a keyboard's do.
        const xkb_state_component changed =
            xkb_state_update_key(connection_->state, key + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        // Pressing a plain letter changes no component and sends nothing more; pressing Shift
        // does, and the whole modifier state goes out right after that key, ahead of the next key
        // of the batch.
        if (changed != 0)
            zwp_virtual_keyboard_v1_modifiers(
                connection_->keyboard, xkb_state_serialize_mods(connection_->state, XKB_STATE_MODS_DEPRESSED),
                xkb_state_serialize_mods(connection_->state, XKB_STATE_MODS_LATCHED),
                xkb_state_serialize_mods(connection_->state, XKB_STATE_MODS_LOCKED),
                xkb_state_serialize_layout(connection_->state, XKB_STATE_LAYOUT_EFFECTIVE));
    }
}

void WlrootsVirtualDevices::sendKeys(const std::vector<std::pair<unsigned, bool>>& keys) {
    // Held over the whole batch, so input from another thread cannot fall between a modifier and
    // the key it belongs to.
    const std::lock_guard lock(mutex_);
    if (lost_)
        return;
    sendKeysLocked(keys);
    flush();
}

void WlrootsVirtualDevices::movePointerTo(QPoint pixel, const PointerArea& area) {
    const std::optional<LayoutMotion> motion = LayoutMotionOf(pixel, area);
    if (!motion)
        return;
    const std::lock_guard lock(mutex_);
    if (lost_)
        return;
    zwlr_virtual_pointer_v1_motion_absolute(
        connection_->pointer, NowMs(), static_cast<uint32_t>(motion->position.x()),
        static_cast<uint32_t>(motion->position.y()), static_cast<uint32_t>(motion->extent.width()),
        static_cast<uint32_t>(motion->extent.height()));
    // The frame closes the group of pointer events; a compositor may hold the motion back until it
    // comes.
    zwlr_virtual_pointer_v1_frame(connection_->pointer);
    flush();
}

void WlrootsVirtualDevices::setLeftButton(bool down) {
    const std::lock_guard lock(mutex_);
    // Asking for the state the button is already in sends nothing, so presses and releases
    // strictly alternate.
    if (lost_ || down == buttonDown_)
        return;
    buttonDown_ = down;
    zwlr_virtual_pointer_v1_button(connection_->pointer, NowMs(), BTN_LEFT,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(connection_->pointer);
    flush();
}

bool WlrootsVirtualDevices::lost() const {
    // `flush` writes the flag on whichever thread is sending. Once set it stays set, so the way
    // back is a new object from `connect`.
    const std::lock_guard lock(mutex_);
    return lost_;
}

void WlrootsVirtualDevices::flush() {
    wl_display* display = connection_->display;
    const int fd = wl_display_get_fd(display);
    // What the compositor sent (seat and registry news) is read and handled without waiting for more.
    if (wl_display_prepare_read(display) == 0) {
        // After a successful prepare_read either a read or a cancel must follow, or other readers
        // of the display would wait for this one. The poll has a timeout of 0 and returns at once.
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 0) > 0)
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
    }
    // Also handles events that were queued earlier; those are what makes prepare_read fail and the
    // read above be skipped.
    wl_display_dispatch_pending(display);
    while (wl_display_flush(display) < 0) {
        pollfd writable{fd, POLLOUT, 0};
        // EAGAIN means the socket is full: wait for room, then flush the rest. Each pass may wait
        // the full SendWaitMs. Any other error, or no room in that time, gives the connection up.
        if (errno != EAGAIN || ::poll(&writable, 1, SendWaitMs) <= 0) {
            lost_ = true;
            return;
        }
    }
    // A flush can succeed although the events handled above carried a protocol error, which is
    // fatal for the display.
    if (wl_display_get_error(display) != 0)
        lost_ = true;
}

} // namespace pinkeys
