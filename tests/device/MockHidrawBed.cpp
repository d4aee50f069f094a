/*
 * Builds USB HID devices inside a umockdev test bed. plug describes three nested devices as a text
 * record, adds it, and then either prepares a stream node or puts a directory in its place; unplug
 * uses the paths kept in plugged_ to take it all away again. The stream nodes share one ioctl
 * handler, whose callbacks count opens and answer hidraw requests from the data plug stored. Those
 * callbacks run on umockdev's thread, so answers_ and opens_ are touched only under answersMutex_.
 */
#include "MockHidrawBed.h"

#include <umockdev.h>

#include <link.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

// Gives four upper-case digits, 0x1B2 as "01B2". The mask keeps a larger value from growing past
// four digits.
std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

std::string Hex8(unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Brings hexadecimal text into the form used in the record: "05 0c" becomes "050C".
std::string Upper(std::string hex) {
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    });
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    return hex;
}

// Takes two digits for each byte, so "05 0c" gives 0x05 and 0x0C; a single digit left over at the
// end is ignored.
std::vector<std::uint8_t> Bytes(const std::string& hex) {
    const std::string digits = Upper(hex);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Copies `size` bytes into the memory the client's ioctl argument points to.
bool Fill(UMockdevIoctlClient* client, const void* bytes, std::size_t size) {
    GError* error = nullptr;
    // The ioctl argument is a pointer in the client's memory. Resolving it at offset 0 gives a
    // buffer standing for the bytes it points to, or null with an error set.
    UMockdevIoctlData* target =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error);
    if (target == nullptr) {
        g_clear_error(&error);
        return false;
    }
    std::memcpy(target->data, bytes, size);
    g_object_unref(target);
    return true;
}

} // namespace

MockHidrawBed::MockHidrawBed() : bed_(umockdev_testbed_new()) {}

MockHidrawBed::~MockHidrawBed() {
    g_object_unref(bed_);
    // Still null when no stream node was ever plugged in, and g_object_unref does not take null.
    if (ioctls_ != nullptr)
        g_object_unref(ioctls_);
}

bool MockHidrawBed::preloaded() {
    const auto visit = [](dl_phdr_info* info, std::size_t, void*) -> int {
        return info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libumockdev-preload") != nullptr;
    };
    // dl_iterate_phdr stops at the first object for which the visitor returns nonzero and passes
    // that value on, so nonzero means the library was found.
    return ::dl_iterate_phdr(visit, nullptr) != 0;
}

void MockHidrawBed::plug(int minor, const Device& device) {
    const std::string n = std::to_string(minor);
    const std::string ids = Hex4(device.vendorId) + ":" + Hex4(device.productId);
    Plugged p;
    p.minor = minor;
    p.usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(minor + 1);
    // For minor 0 and ids 1234:ABCD this ends in /1-1/1-1:1.0/0003:1234:ABCD.0001. 0003 is the USB
    // bus type, and the last part is minor + 1 in hexadecimal, so minor 9 gives 000A.
    p.hid = p.usb + "/1-" + std::to_string(minor + 1) + ":1.0/0003:" + ids + "." + Hex4(unsigned(minor) + 1);
    p.hidraw = p.hid + "/hidraw/hidraw" + n;

    const bool ioctls = device.node == Node::StreamWithIoctls;
    // In umockdev's record format P is the device path, E a udev property, A a sysfs attribute as
    // text, H one in hexadecimal and N the device node. A blank line ends a device, and parents
    // come before their children.
    std::string record = "P: " + p.usb +
                         "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: idVendor=" + Hex4(device.vendorId) +
                         "\nA: idProduct=" + Hex4(device.productId) + "\n\n";
    record += "P: " + p.hid + "\nE: SUBSYSTEM=hid\nE: HID_UNIQ=" + device.serial + "\n";
    if (!ioctls)
        record += "E: HID_ID=0003:" + Hex8(device.vendorId) + ":" + Hex8(device.productId) + "\n";
    if (!ioctls && !device.descriptorHex.empty())
        record += "H: report_descriptor=" + Upper(device.descriptorHex) + "\n";
    // The leading line break ends the hid block here, whichever of its optional lines were
    // written.
    record +=
        "\nP: " + p.hidraw + "\nE: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/hidraw" + n + "\nA: dev=243:" + n + "\n";
    // Without an N line umockdev makes no node, which leaves the name free for the directory
    // created below.
    if (device.node != Node::Unopenable)
        record += "N: hidraw" + n + "\n";

    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(bed_, record.c_str(), &error)) {
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev cannot add the device: " + message);
    }
    // The record wants paths without /sys, while the calls in unplug want them with it, so the
    // prefix is added only after the record has been used.
    p.usb = "/sys" + p.usb;
    p.hid = "/sys" + p.hid;
    p.hidraw = "/sys" + p.hidraw;
    plugged_.push_back(p);

    if (device.node == Node::Unopenable) {
        // Root opens a node whatever its mode bits say; a directory it cannot open for writing.
        gchar* root = umockdev_testbed_get_root_dir(bed_);
        std::filesystem::create_directories(std::filesystem::path(root) / "dev" / ("hidraw" + n));
        g_free(root);
    } else {
        attachIoctls(n, device);
        // A terminal in its default mode changes bytes on the way, such as 0x0D into 0x0A, and
        // acts on control characters. Reports are binary, so the line is made raw before a test
        // uses it.
        termios raw{};
        const int end = deviceEnd(minor);
        if (end < 0 || ::tcgetattr(end, &raw) != 0)
            throw std::runtime_error("umockdev made no stream node for hidraw" + n);
        ::cfmakeraw(&raw);
        ::tcsetattr(end, TCSANOW, &raw);
    }
}

void MockHidrawBed::unplug(int minor) {
    const auto it = std::find_if(plugged_.begin(), plugged_.end(),
                                 [minor](const Plugged& p) { return p.minor == minor; });
    if (it == plugged_.end())
        throw std::runtime_error("hidraw" + std::to_string(minor) + " is not plugged in");
    // The uevent is made from the device's sysfs entry, so it goes out first. umockdev removes children
    // from sysfs but not their class links: remove the tree leaf first.
    umockdev_testbed_uevent(bed_, it->hidraw.c_str(), "remove");
    gchar* root = umockdev_testbed_get_root_dir(bed_);
    // The overload with an error code does not throw when the entry is already gone. The call also
    // removes the empty directory of an Unopenable node.
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(root) / "dev" / ("hidraw" + std::to_string(minor)),
                            ignored);
    g_free(root);
    umockdev_testbed_remove_device(bed_, it->hidraw.c_str());
    umockdev_testbed_remove_device(bed_, it->hid.c_str());
    umockdev_testbed_remove_device(bed_, it->usb.c_str());
    // Comes last because the calls above still read their paths through this iterator.
    plugged_.erase(it);
}

int MockHidrawBed::deviceEnd(int minor) const {
    return umockdev_testbed_get_dev_fd(bed_, ("/dev/hidraw" + std::to_string(minor)).c_str());
}

void MockHidrawBed::attachIoctls(const std::string& minor, const Device& device) {
    // One handler serves every stream node and is made with the first of them. It is given this as
    // callback data, so the bed has to stay at its address.
    if (ioctls_ == nullptr) {
        ioctls_ = umockdev_ioctl_base_new();
        g_signal_connect(ioctls_, "handle-ioctl", G_CALLBACK(&MockHidrawBed::onIoctl), this);
        g_signal_connect(ioctls_, "client-connected", G_CALLBACK(&MockHidrawBed::onOpen), this);
    }
    const std::string node = "/dev/hidraw" + minor;
    {
        // Both maps are filled before the handler is attached, so the callbacks find the node's
        // entry from the first open on. The lock ends with the block and is not held during the
        // attach.
        const std::lock_guard lock(answersMutex_);
        opens_[node] = 0;
        if (device.node == Node::StreamWithIoctls)
            answers_[node] = Answers{device.vendorId, device.productId, Bytes(device.descriptorHex)};
    }
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(bed_, node.c_str(), ioctls_, &error)) {
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev cannot emulate the ioctls of " + node + ": " + message);
    }
}

int MockHidrawBed::opens(int minor) const {
    const std::lock_guard lock(answersMutex_);
    const auto it = opens_.find("/dev/hidraw" + std::to_string(minor));
    return it != opens_.end() ? it->second : 0;
}

void MockHidrawBed::onOpen(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* bed) {
    auto* self = static_cast<MockHidrawBed*>(bed);
    const std::lock_guard lock(self->answersMutex_);
    ++self->opens_[umockdev_ioctl_client_get_devnode(client)];
}

int MockHidrawBed::onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* bed) {
    return static_cast<MockHidrawBed*>(bed)->answer(client) ? TRUE : FALSE;
}

// Answers the ioctls of the hidraw driver that the tool uses; any other is not handled (ENOTTY).
bool MockHidrawBed::answer(UMockdevIoctlClient* client) {
    // A copy taken under the lock, so that the exchange with the client below does not hold up
    // opens() or plug.
    Answers answers;
    {
        const std::lock_guard lock(answersMutex_);
        const auto it = answers_.find(umockdev_ioctl_client_get_devnode(client));
        if (it == answers_.end())
            return false;
        answers = it->second;
    }
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    bool filled = false;
    if (request == HIDIOCGRAWINFO) {
        hidraw_devinfo info{};
        info.bustype = BUS_USB;
        // hidraw_devinfo keeps the ids as signed 16-bit numbers: 0xABCD is stored as -21555, and a
        // reader has to cast it back to unsigned.
        info.vendor = static_cast<std::int16_t>(answers.vendorId);
        info.product = static_cast<std::int16_t>(answers.productId);
        filled = Fill(client, &info, sizeof info);
    } else if (request == HIDIOCGRDESCSIZE) {
        const int size = static_cast<int>(answers.descriptor.size());
        filled = Fill(client, &size, sizeof size);
    } else if (request == HIDIOCGRDESC) {
        // The client gets the whole struct: size says how many bytes of value are the descriptor,
        // and the rest stay zero.
        hidraw_report_descriptor descriptor{};
        descriptor.size = static_cast<std::uint32_t>(answers.descriptor.size());
        std::copy(answers.descriptor.begin(), answers.descriptor.end(), descriptor.value);
        filled = Fill(client, &descriptor, sizeof descriptor);
    } else {
        return false;
    }
    // A failed Fill is still an answer: the client's ioctl returns -1 with EFAULT, and the request
    // counts as handled.
    umockdev_ioctl_client_complete(client, filled ? 0 : -1, filled ? 0 : EFAULT);
    return true;
}
