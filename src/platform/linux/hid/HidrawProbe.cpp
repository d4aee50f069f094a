/*
 * Turns one udev device into the record that the controller lists. The identifiers are read first
 * because they decide whether the node may be opened. The report descriptor then comes from the
 * open node or else from sysfs, and parsing it gives the report lengths. A step that fails leaves
 * its fields at their defaults and the probe goes on.
 */
#include "platform/linux/hid/HidrawProbe.h"

#include "platform/linux/hid/HidrawFd.h"
#include "platform/linux/hid/ReportDescriptor.h"

#include <QFile>

#include <fcntl.h>
#include <libudev.h>
#include <linux/hid.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

namespace pinkeys {

namespace {

std::optional<std::uint32_t> hexField(std::string_view text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that is not a hex digit, so "12G4" leaves ptr short
    // of the end and is refused; a value beyond 32 bits shows in ec.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::uint8_t> descriptorFromNode(int fd) {
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0) {
        return {};
    }
    auto descriptor = std::make_unique<hidraw_report_descriptor>();
    // HIDIOCGRDESC takes the number of bytes to copy from this field, so it must be set before the
    // call and stay within the value array.
    descriptor->size = static_cast<std::uint32_t>(std::min(size, HID_MAX_DESCRIPTOR_SIZE));
    if (::ioctl(fd, HIDIOCGRDESC, descriptor.get()) < 0) {
        return {};
    }
    return {descriptor->value, descriptor->value + descriptor->size};
}

std::vector<std::uint8_t> descriptorFromSysfs(udev_device* hid) {
    const char* syspath = hid != nullptr ? udev_device_get_syspath(hid) : nullptr;
    if (syspath == nullptr) {
        return {};
    }
    QFile file(QString::fromUtf8(syspath) + QStringLiteral("/report_descriptor"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.read(HID_MAX_DESCRIPTOR_SIZE);
    return {bytes.begin(), bytes.end()};
}

// A null device and a missing property both give an empty string, so callers need no check of
// their own.
QString property(udev_device* device, const char* name) {
    const char* value = device != nullptr ? udev_device_get_property_value(device, name) : nullptr;
    return value != nullptr ? QString::fromUtf8(value) : QString();
}

} // namespace

std::optional<HidIds> parseHidId(std::string_view text) {
    const std::size_t first = text.find(':');
    // A missing first colon is passed on as npos, so the one test below covers both colons.
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const auto bus = hexField(text.substr(0, first));
    const auto vendor = hexField(text.substr(first + 1, second - first - 1));
    const auto product = hexField(text.substr(second + 1));
    // "0003:00001234:0000ABCD" has its colons at 4 and 13 and gives vendor 0x1234 and product
    // 0xABCD. The fields can hold more than 16 bits; such values are refused, not cut down. The
    // bus only has to be valid hex.
    if (!bus || !vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF) {
        return std::nullopt;
    }
    return HidIds{static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product)};
}

HidrawDeviceInfo probeHidraw(udev_device* hidraw, HidIds openable) {
    HidrawDeviceInfo info;
    info.syspath = QString::fromUtf8(udev_device_get_syspath(hidraw));
    const char* devnode = udev_device_get_devnode(hidraw);
    info.devnode = devnode != nullptr ? QString::fromUtf8(devnode) : QString();
    // The parent belongs to `hidraw` and is freed with it.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    info.serialNumber = property(hid, "HID_UNIQ");

    const QByteArray hidId = property(hid, "HID_ID").toUtf8();
    const auto ids = parseHidId(std::string_view(hidId.constData(), std::size_t(hidId.size())));
    if (ids) {
        info.vendorId = ids->vendorId;
        info.productId = ids->productId;
    }
    const bool mayOpen = !ids || (ids->vendorId == openable.vendorId && ids->productId == openable.productId);
    std::vector<std::uint8_t> descriptor;
    if (devnode != nullptr && mayOpen) {
        const HidrawFd fd(::open(devnode, O_RDWR | O_CLOEXEC | O_NONBLOCK));
        info.readWriteAccess = fd.valid();
        if (fd.valid()) {
            hidraw_devinfo raw{};
            if (!ids && ::ioctl(fd.get(), HIDIOCGRAWINFO, &raw) == 0) {
                // The kernel struct holds these as signed 16-bit numbers; the cast brings
                // identifiers from 0x8000 up back to their unsigned value.
                info.vendorId = static_cast<std::uint16_t>(raw.vendor);
                info.productId = static_cast<std::uint16_t>(raw.product);
            }
            descriptor = descriptorFromNode(fd.get());
        }
    } else if (devnode != nullptr) {
        info.readWriteAccess = ::access(devnode, R_OK | W_OK) == 0;
    }
    // Reached with nothing when the node was not opened, when opening failed and when an ioctl
    // failed.
    if (descriptor.empty()) {
        descriptor = descriptorFromSysfs(hid);
    }
    const ReportDescriptor parsed = ReportDescriptor::parse(descriptor.data(), descriptor.size());
    info.inputReportLength = parsed.inputReportLength;
    info.outputReportLength = parsed.outputReportLength;
    info.usesReportIds = parsed.usesReportIds;
    return info;
}

} // namespace pinkeys
