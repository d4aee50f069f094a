/*
 * Emulates /dev/uinput through a umockdev testbed, so that a test can see which requests and
 * events a client sent. The constructor hooks three signals: opening a client adds an empty device
 * entry, an ioctl goes to answer and a write to record. Both find the entry through clients_,
 * store what came in under the mutex, and then complete the client's call. clients_ holds an index
 * shared by devices_ and names_, so these two must grow together and keep their order.
 */
#include "MockUinput.h"

#include <libevdev/libevdev.h>
#include <umockdev.h>

#include <link.h>
#include <linux/uinput.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

// libevdev returns null for a number it has no name for; the decimal number then takes its place
// in the recorded text.
std::string TypeName(unsigned long type) {
    const char* name = libevdev_event_type_get_name(static_cast<unsigned>(type));
    return name ? name : std::to_string(type);
}

std::string CodeName(unsigned type, unsigned long code) {
    const char* name = libevdev_event_code_get_name(type, static_cast<unsigned>(code));
    return name ? name : std::to_string(code);
}

std::string PropertyName(unsigned long property) {
    const char* name = libevdev_property_get_name(static_cast<unsigned>(property));
    return name ? name : std::to_string(property);
}

// The memory the client's pointer argument points to, `size` bytes of it; null when it cannot be read.
UMockdevIoctlData* Pointed(UMockdevIoctlClient* client, std::size_t size) {
    // The caller must unref a result that is not null. The reason for a failure is dropped here.
    GError* error = nullptr;
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error);
    g_clear_error(&error);
    return data;
}

unsigned long Value(UMockdevIoctlClient* client) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    unsigned long value = 0;
    // These requests pass the number itself as the argument, not a pointer. The copy is limited to
    // the bytes present, and the rest of value stays zero.
    std::memcpy(&value, arg->data, std::min<std::size_t>(sizeof value, static_cast<std::size_t>(arg->data_len)));
    return value;
}

} // namespace

MockUinput::MockUinput(bool openable) : bed_(umockdev_testbed_new()), ioctls_(umockdev_ioctl_base_new()) {
    GError* error = nullptr;
    if (!openable) {
        // Nothing is attached on this path, so no handler runs and the recordings stay empty.
        gchar* root = umockdev_testbed_get_root_dir(bed_);
        std::filesystem::create_directories(std::filesystem::path(root) / "dev" / "uinput");
        g_free(root);
        return;
    }
    if (!umockdev_testbed_add_from_string(
            bed_, "P: /devices/virtual/misc/uinput\nE: SUBSYSTEM=misc\nE: DEVNAME=/dev/uinput\nA: dev=10:223\nN: uinput\n",
            &error)) {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev cannot add uinput: " + message);
    }
    // The handlers are connected before the attach, so none of the first client's calls is missed.
    // They keep this as a raw pointer, so the object must stay at its address.
    g_signal_connect(ioctls_, "handle-ioctl", G_CALLBACK(&MockUinput::onIoctl), this);
    g_signal_connect(ioctls_, "handle-write", G_CALLBACK(&MockUinput::onWrite), this);
    g_signal_connect(ioctls_, "client-connected", G_CALLBACK(&MockUinput::onOpen), this);
    if (!umockdev_testbed_attach_ioctl(bed_, "/dev/uinput", ioctls_, &error)) {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev cannot emulate /dev/uinput: " + message);
    }
}

MockUinput::~MockUinput() {
    g_object_unref(bed_);
    g_object_unref(ioctls_);
}

bool MockUinput::preloaded() {
    // dl_iterate_phdr stops at the first nonzero result and returns it, so one matching library
    // path is enough.
    const auto visit = [](dl_phdr_info* info, std::size_t, void*) -> int {
        return info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libumockdev-preload") != nullptr;
    };
    return ::dl_iterate_phdr(visit, nullptr) != 0;
}

std::vector<MockUinput::Device> MockUinput::devices() const {
    const std::lock_guard lock(mutex_);
    return devices_;
}

MockUinput::Device MockUinput::device(const std::string& name) const {
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        // The first match wins. An entry that has had no UI_DEV_SETUP has an empty name, so asking
        // for "" finds such an entry.
        if (names_[i] == name)
            return devices_[i];
    }
    return {};
}

void MockUinput::onOpen(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* mock) {
    auto* self = static_cast<MockUinput*>(mock);
    const std::lock_guard lock(self->mutex_);
    // The size before the append is the new entry's index: the third open gets 2. Assigning also
    // replaces an old entry if a client address comes back.
    self->clients_[client] = self->devices_.size();
    self->devices_.emplace_back();
    self->names_.emplace_back();
}

int MockUinput::onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* mock) {
    return static_cast<MockUinput*>(mock)->answer(client) ? TRUE : FALSE;
}

int MockUinput::onWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* mock) {
    return static_cast<MockUinput*>(mock)->record(client) ? TRUE : FALSE;
}

bool MockUinput::answer(UMockdevIoctlClient* client) {
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    std::string text;
    std::string name;
    long result = 0;
    int error = 0;
    if (request == UI_GET_VERSION) {
        const unsigned version = 5;
        UMockdevIoctlData* data = Pointed(client, sizeof version);
        if (!data)
            return false;
        // Changes a local copy; umockdev writes it back to the client when the call is completed.
        std::memcpy(data->data, &version, sizeof version);
        g_object_unref(data);
        text = "UI_GET_VERSION";
    } else if (request == UI_SET_EVBIT) {
        text = "UI_SET_EVBIT " + TypeName(Value(client));
    } else if (request == UI_SET_KEYBIT) {
        text = "UI_SET_KEYBIT " + CodeName(EV_KEY, Value(client));
    } else if (request == UI_SET_ABSBIT) {
        text = "UI_SET_ABSBIT " + CodeName(EV_ABS, Value(client));
    } else if (request == UI_SET_RELBIT) {
        text = "UI_SET_RELBIT " + CodeName(EV_REL, Value(client));
    } else if (request == UI_SET_PROPBIT) {
        text = "UI_SET_PROPBIT " + PropertyName(Value(client));
    } else if (request == UI_SET_MSCBIT || request == UI_SET_LEDBIT || request == UI_SET_SNDBIT ||
               request == UI_SET_FFBIT || request == UI_SET_SWBIT) {
        // Five kinds of bit share one text, so the recording shows the number but not which kind
        // it was.
        text = "UI_SET_OTHERBIT " + std::to_string(Value(client));
    } else if (request == UI_DEV_SETUP) {
        UMockdevIoctlData* data = Pointed(client, sizeof(uinput_setup));
        if (!data)
            return false;
        uinput_setup setup{};
        std::memcpy(&setup, data->data, sizeof setup);
        g_object_unref(data);
        // The name may fill its array without a closing zero, so the length is bounded.
        name = std::string(setup.name, strnlen(setup.name, sizeof setup.name));
        text = "UI_DEV_SETUP \"" + name + "\" bus " + std::to_string(setup.id.bustype);
    } else if (request == UI_ABS_SETUP) {
        UMockdevIoctlData* data = Pointed(client, sizeof(uinput_abs_setup));
        if (!data)
            return false;
        uinput_abs_setup setup{};
        std::memcpy(&setup, data->data, sizeof setup);
        g_object_unref(data);
        text = "UI_ABS_SETUP " + CodeName(EV_ABS, setup.code) + " " + std::to_string(setup.absinfo.minimum) +
               ".." + std::to_string(setup.absinfo.maximum);
    } else if (request == UI_DEV_CREATE) {
        text = "UI_DEV_CREATE";
    } else if (request == UI_DEV_DESTROY) {
        text = "UI_DEV_DESTROY";
    } else if (_IOC_TYPE(request) == UINPUT_IOCTL_BASE && _IOC_NR(request) == _IOC_NR(UI_GET_SYSNAME(0))) {
        // The size of the client's buffer is part of this request's code, so only type and number
        // are matched and the size is taken out below.
        std::size_t index = 0;
        {
            // The lock must end with this block: the mutex is taken again below, and std::mutex
            // cannot be locked twice by one thread.
            const std::lock_guard lock(mutex_);
            index = clients_[client];
        }
        // The first device opened is input40, the third input42; with its closing zero such a name
        // needs 8 bytes.
        const std::string sysname = "input" + std::to_string(index + 40);
        const std::size_t size = _IOC_SIZE(request);
        UMockdevIoctlData* data = Pointed(client, size);
        if (!data || size <= sysname.size())
            return false;
        std::memcpy(data->data, sysname.c_str(), sysname.size() + 1);
        g_object_unref(data);
        text = "UI_GET_SYSNAME";
    } else {
        // An unknown request fails with ENOTTY but is still recorded, so a test can see it.
        text = "unknown request " + std::to_string(request);
        result = -1;
        error = ENOTTY;
    }
    {
        const std::lock_guard lock(mutex_);
        const std::size_t index = clients_[client];
        devices_[index].requests.push_back(text);
        if (!name.empty())
            names_[index] = name;
    }
    // Completed after recording, so once the client's call returns, the text is already there to
    // read.
    umockdev_ioctl_client_complete(client, result, error);
    return true;
}

bool MockUinput::record(UMockdevIoctlClient* client) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    const auto size = static_cast<std::size_t>(arg->data_len);
    {
        const std::lock_guard lock(mutex_);
        Device& device = devices_[clients_[client]];
        // Takes whole events only. With 24-byte events, a write of 60 bytes gives two and leaves
        // the last 12 unrecorded, though the full size is reported as written.
        for (std::size_t offset = 0; offset + sizeof(input_event) <= size; offset += sizeof(input_event)) {
            input_event event{};
            std::memcpy(&event, arg->data + offset, sizeof event);
            device.events.push_back(event);
        }
    }
    umockdev_ioctl_client_complete(client, static_cast<long>(size), 0);
    return true;
}
