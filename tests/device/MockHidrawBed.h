#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct _UMockdevTestbed;
struct _UMockdevIoctlBase;
struct _UMockdevIoctlClient;

// A umockdev test bed of USB HID devices, each a usb device, its hid interface and a hidraw node, as the
// kernel lays them out in sysfs. Needs the umockdev preload library in the process; while the bed exists,
// libudev, /sys and the mocked /dev nodes of this process are the bed's. Plugging and unplugging send the
// uevents a udev monitor receives. Not copyable; make and destroy on one thread, one bed at a time.
class MockHidrawBed {
public:
    enum class Node {
        // A pseudo-terminal: the test holds the device's end (deviceEnd), set to pass bytes unchanged.
        Stream,
        // A stream node that also answers HIDIOCGRAWINFO, HIDIOCGRDESCSIZE and HIDIOCGRDESC. Its hid device
        // then has neither HID_ID nor report_descriptor in sysfs: what is known comes from these ioctls.
        StreamWithIoctls,
        // Something in the node's place that nobody, root included, can open for reading and writing.
        Unopenable,
    };
    struct Device {
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        // HID_UNIQ: the USB serial number; empty for none.
        std::string serial;
        // The sysfs report_descriptor, in hexadecimal.
        std::string descriptorHex;
        Node node = Node::Stream;
    };

    MockHidrawBed();
    ~MockHidrawBed();
    MockHidrawBed(const MockHidrawBed&) = delete;
    MockHidrawBed& operator=(const MockHidrawBed&) = delete;

    // True when the preload library is in this process: without it nothing here reaches libudev.
    static bool preloaded();

    // Adds a device with node /dev/hidraw<minor> (a minor not used before in this bed: umockdev keeps the
    // device end of a removed stream node) and sends its add uevents.
    void plug(int minor, const Device& device);
    // Sends the remove uevent of the hidraw node and removes the device from sysfs and /dev (the ioctl
    // answers of a StreamWithIoctls node stay attached to its name).
    void unplug(int minor);
    // The device's end of the stream node of /dev/hidraw<minor>, owned by the bed; -1 when there is none.
    int deviceEnd(int minor) const;
    // How often this process opened /dev/hidraw<minor> (a stream node) since it was plugged in.
    int opens(int minor) const;

private:
    struct Answers {
        std::uint16_t vendorId;
        std::uint16_t productId;
        std::vector<std::uint8_t> descriptor;
    };
    // Every stream node goes through the bed's ioctl handler, which counts its opens; only a
    // StreamWithIoctls node answers ioctls.
    void attachIoctls(const std::string& minor, const Device& device);
    // umockdev's ioctl thread.
    static int onIoctl(_UMockdevIoctlBase* handler, _UMockdevIoctlClient* client, void* bed);
    static void onOpen(_UMockdevIoctlBase* handler, _UMockdevIoctlClient* client, void* bed);
    bool answer(_UMockdevIoctlClient* client);

    struct Plugged {
        int minor;
        std::string usb;
        std::string hid;
        std::string hidraw;
    };
    _UMockdevTestbed* bed_;
    _UMockdevIoctlBase* ioctls_ = nullptr;
    // By device node; shared with the ioctl thread.
    mutable std::mutex answersMutex_;
    std::map<std::string, Answers> answers_;
    std::map<std::string, int> opens_;
    std::vector<Plugged> plugged_;
};
