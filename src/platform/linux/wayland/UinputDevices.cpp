/*
 * Makes a virtual keyboard and a virtual absolute pointer in the kernel and writes input events to
 * them. UinputDevices::create describes each device with libevdev, has Create turn the description
 * into a uinput device, and hands both handles to the object that owns them. The sending methods
 * build a batch of events, note under the mutex what is now down, and pass the batch to Write. The
 * destructor uses those notes to let go of what is still held before the devices are destroyed.
 */
#include "platform/linux/wayland/UinputDevices.h"

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

namespace pinkeys {
namespace {

// Bounds both the key codes the keyboard announces and the slots of keysDown_. BTN_LEFT (272) lies
// above it, which is why the button has a flag of its own.
constexpr unsigned KeyCount = 256;

// Lets unique_ptr free a description on each way out of create.
struct FreeDevice {
    void operator()(libevdev* device) const { libevdev_free(device); }
};
using Device = std::unique_ptr<libevdev, FreeDevice>;

QString Describe(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// Makes the device described by `device` on a /dev/uinput of its own; null with `error` set.
libevdev_uinput* Create(libevdev* device, QString* error) {
    // Each device needs a descriptor of its own. O_CLOEXEC keeps child processes from inheriting
    // it and so holding the device open.
    const int fd = ::open("/dev/uinput", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("cannot open /dev/uinput: %1").arg(Describe(errno));
        return nullptr;
    }
    libevdev_uinput* made = nullptr;
    const int result = libevdev_uinput_create_from_device(device, fd, &made);
    // libevdev returns a negative errno value, hence the sign change for the text. The descriptor
    // is still ours to close, as libevdev did not open it.
    if (result != 0) {
        *error = QStringLiteral("cannot make the virtual device \"%1\": %2")
                     .arg(QString::fromUtf8(libevdev_get_name(device)), Describe(-result));
        ::close(fd);
        return nullptr;
    }
    return made;
}

void Destroy(libevdev_uinput* made) {
    if (made == nullptr)
        return;
    // The descriptor is fetched first because the destroy call frees the handle it is read from.
    // libevdev leaves a descriptor it was given open, so it is closed here.
    const int fd = libevdev_uinput_get_fd(made);
    libevdev_uinput_destroy(made);
    ::close(fd);
}

input_event Event(const timespec& now, unsigned type, unsigned code, int value) {
    input_event event{};
    event.input_event_sec = now.tv_sec;
    // Nanoseconds become microseconds: 1500000 ns gives 1500.
    event.input_event_usec = now.tv_nsec / 1000;
    event.type = static_cast<decltype(event.type)>(type);
    event.code = static_cast<decltype(event.code)>(code);
    event.value = value;
    return event;
}

// Writes the events whole; a device that is gone (the compositor cannot lose it, but a revoked node can
// fail) drops them.
void Write(libevdev_uinput* device, const std::vector<input_event>& events) {
    const auto* bytes = reinterpret_cast<const char*>(events.data());
    std::size_t left = events.size() * sizeof(input_event);
    // A short write goes on where it stopped: with three events of 24 bytes, 48 written leaves 24
    // to send. An interrupted write is tried again.
    while (left > 0) {
        const ssize_t written = ::write(libevdev_uinput_get_fd(device), bytes, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
}

timespec Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

} // namespace

QPoint AbsolutePosition(QPoint pixel, const PointerArea& area, int absMax) {
    // An empty desktop would make `size` zero below, giving clamp a reversed range and the
    // division a zero.
    if (area.desktop.isEmpty())
        return {};
    // libinput gives the compositor (value - min) * size / (max - min + 1): the middle of the pixel lands
    // in it.
    const auto scale = [absMax](int offset, int size) {
        // For a width of 1920 and absMax 32767, pixel 0 gives 0.5 * 32768 / 1920 = 8.53, so 8;
        // libinput turns 8 back into 0.47, which is pixel 0. Pixel 1919 gives 32759, which comes
        // back as 1919.47.
        const int inside = std::clamp(offset, 0, size - 1);
        const double value = (inside + 0.5) * (absMax + 1.0) / size;
        return std::min(absMax, static_cast<int>(std::floor(value)));
    };
    const QPoint onDesktop = pixel + area.primaryOrigin - area.desktop.topLeft();
    return {scale(onDesktop.x(), area.desktop.width()), scale(onDesktop.y(), area.desktop.height())};
}

std::shared_ptr<UinputDevices> UinputDevices::create(QString* error) {
    Device keyboard(libevdev_new());
    libevdev_set_name(keyboard.get(), KeyboardName);
    libevdev_set_id_bustype(keyboard.get(), BUS_VIRTUAL);
    libevdev_enable_event_type(keyboard.get(), EV_SYN);
    libevdev_enable_event_type(keyboard.get(), EV_KEY);
    // Starts at 1, since code 0 is reserved and sendKeys skips it too.
    for (unsigned code = KEY_ESC; code < KeyCount; ++code)
        libevdev_enable_event_code(keyboard.get(), EV_KEY, code, nullptr);

    Device pointer(libevdev_new());
    libevdev_set_name(pointer.get(), PointerName);
    libevdev_set_id_bustype(pointer.get(), BUS_VIRTUAL);
    libevdev_enable_event_type(pointer.get(), EV_SYN);
    libevdev_enable_event_type(pointer.get(), EV_KEY);
    libevdev_enable_event_code(pointer.get(), EV_KEY, BTN_LEFT, nullptr);
    libevdev_enable_event_type(pointer.get(), EV_ABS);
    // An absolute axis must be announced with its range; AbsolutePosition scales to the same
    // AbsMax.
    input_absinfo range{};
    range.minimum = 0;
    range.maximum = AbsMax;
    libevdev_enable_event_code(pointer.get(), EV_ABS, ABS_X, &range);
    libevdev_enable_event_code(pointer.get(), EV_ABS, ABS_Y, &range);

    libevdev_uinput* madeKeyboard = Create(keyboard.get(), error);
    if (madeKeyboard == nullptr)
        return nullptr;
    libevdev_uinput* madePointer = Create(pointer.get(), error);
    if (madePointer == nullptr) {
        // No UinputDevices owns the keyboard yet, so it has to be destroyed by hand.
        Destroy(madeKeyboard);
        return nullptr;
    }
    // The constructor is private, out of reach of make_shared.
    return std::shared_ptr<UinputDevices>(new UinputDevices(madeKeyboard, madePointer));
}

UinputDevices::UinputDevices(libevdev_uinput* keyboard, libevdev_uinput* pointer)
    : keyboard_(keyboard), pointer_(pointer), keysDown_(KeyCount, 0) {}

UinputDevices::~UinputDevices() {
    // Must come before the handles are destroyed, as the releases are written through them.
    releaseAll();
    Destroy(pointer_);
    Destroy(keyboard_);
}

void UinputDevices::sendKeys(const std::vector<std::pair<unsigned, bool>>& keys) {
    const timespec now = Now();
    std::vector<input_event> events;
    events.reserve(keys.size() * 2);
    // Held over both the counting and the write, so that batches of two threads do not mix and the
    // counts match the order sent.
    const std::lock_guard lock(mutex_);
    for (const auto& [code, down] : keys) {
        if (code == 0 || code >= KeyCount)
            continue;
        // Two presses and one release leave 1, so the key still counts as held at the end. The
        // floor at zero keeps a stray release from cancelling out the next press.
        keysDown_[code] = std::max(0, keysDown_[code] + (down ? 1 : -1));
        events.push_back(Event(now, EV_KEY, code, down ? 1 : 0));
        events.push_back(Event(now, EV_SYN, SYN_REPORT, 0));
    }
    if (!events.empty())
        Write(keyboard_, events);
}

void UinputDevices::movePointer(QPoint absolute) {
    const timespec now = Now();
    const std::lock_guard lock(mutex_);
    Write(pointer_, {Event(now, EV_ABS, ABS_X, absolute.x()), Event(now, EV_ABS, ABS_Y, absolute.y()),
                     Event(now, EV_SYN, SYN_REPORT, 0)});
}

void UinputDevices::movePointerTo(QPoint pixel, const PointerArea& area) {
    movePointer(AbsolutePosition(pixel, area, AbsMax));
}

void UinputDevices::setLeftButton(bool down) {
    const timespec now = Now();
    const std::lock_guard lock(mutex_);
    buttonDown_ = down;
    Write(pointer_, {Event(now, EV_KEY, BTN_LEFT, down ? 1 : 0), Event(now, EV_SYN, SYN_REPORT, 0)});
}

// Sends one release for a held key, whatever its count. It takes no lock and leaves the counts as
// they are, which fits its one caller, the destructor, where no other owner is left.
void UinputDevices::releaseAll() {
    const timespec now = Now();
    std::vector<input_event> events;
    for (unsigned code = 0; code < KeyCount; ++code) {
        if (keysDown_[code] > 0) {
            events.push_back(Event(now, EV_KEY, code, 0));
            events.push_back(Event(now, EV_SYN, SYN_REPORT, 0));
        }
    }
    if (!events.empty())
        Write(keyboard_, events);
    if (buttonDown_)
        Write(pointer_, {Event(now, EV_KEY, BTN_LEFT, 0), Event(now, EV_SYN, SYN_REPORT, 0)});
}

} // namespace pinkeys
