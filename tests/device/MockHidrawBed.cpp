#include "MockHidrawBed.h"

#include <umockdev.h>

#include <link.h>
#include <termios.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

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

std::string Upper(std::string hex) {
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    });
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    return hex;
}

} // namespace

MockHidrawBed::MockHidrawBed() : bed_(umockdev_testbed_new()) {}

MockHidrawBed::~MockHidrawBed() {
    g_object_unref(bed_);
}

bool MockHidrawBed::preloaded() {
    const auto visit = [](dl_phdr_info* info, std::size_t, void*) -> int {
        return info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libumockdev-preload") != nullptr;
    };
    return ::dl_iterate_phdr(visit, nullptr) != 0;
}

std::string MockHidrawBed::plug(int minor, const Device& device) {
    const std::string n = std::to_string(minor);
    const std::string ids = Hex4(device.vendorId) + ":" + Hex4(device.productId);
    Plugged p;
    p.minor = minor;
    p.usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(minor + 1);
    p.hid = p.usb + "/1-" + std::to_string(minor + 1) + ":1.0/0003:" + ids + "." + Hex4(unsigned(minor) + 1);
    p.hidraw = p.hid + "/hidraw/hidraw" + n;

    std::string record = "P: " + p.usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: idVendor=" +
                         Hex4(device.vendorId) + "\nA: idProduct=" + Hex4(device.productId) + "\n\n";
    record += "P: " + p.hid + "\nE: SUBSYSTEM=hid\nE: HID_ID=0003:" + Hex8(device.vendorId) + ":" +
              Hex8(device.productId) + "\nE: HID_UNIQ=" + device.serial + "\n";
    if (!device.descriptorHex.empty())
        record += "H: report_descriptor=" + Upper(device.descriptorHex) + "\n";
    record += "\nP: " + p.hidraw + "\nE: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/hidraw" + n + "\nA: dev=243:" + n + "\n";
    if (device.node == Node::Stream)
        record += "N: hidraw" + n + "\n";

    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(bed_, record.c_str(), &error)) {
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev cannot add the device: " + message);
    }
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
        termios raw{};
        const int end = deviceEnd(minor);
        if (end < 0 || ::tcgetattr(end, &raw) != 0)
            throw std::runtime_error("umockdev made no stream node for hidraw" + n);
        ::cfmakeraw(&raw);
        ::tcsetattr(end, TCSANOW, &raw);
    }
    return p.hidraw;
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
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(root) / "dev" / ("hidraw" + std::to_string(minor)), ignored);
    g_free(root);
    umockdev_testbed_remove_device(bed_, it->hidraw.c_str());
    umockdev_testbed_remove_device(bed_, it->hid.c_str());
    umockdev_testbed_remove_device(bed_, it->usb.c_str());
    plugged_.erase(it);
}

int MockHidrawBed::deviceEnd(int minor) const {
    return umockdev_testbed_get_dev_fd(bed_, ("/dev/hidraw" + std::to_string(minor)).c_str());
}
