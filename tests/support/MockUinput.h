#pragma once

#include <linux/input.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct _UMockdevTestbed;
struct _UMockdevIoctlBase;
struct _UMockdevIoctlClient;

// A mocked /dev/uinput under umockdev: every open is a device of its own that records the uinput
// requests it gets (UI_SET_EVBIT, UI_DEV_SETUP, UI_DEV_CREATE, ...) as texts and the input events written
// to it, as the kernel would see them. Answers UI_GET_VERSION with 5 and UI_GET_SYSNAME with "input<n>".
// Needs the umockdev preload library in the process; while it exists, /dev/uinput of this process is the
// mock. Make and destroy on one thread; the recordings may be read from any thread.
class MockUinput {
public:
    struct Device {
        std::vector<std::string> requests;
        std::vector<input_event> events;
    };

    // An unopenable mock has a folder in the node's place, which nobody, root included, opens for writing.
    explicit MockUinput(bool openable = true);
    ~MockUinput();
    MockUinput(const MockUinput&) = delete;
    MockUinput& operator=(const MockUinput&) = delete;

    static bool preloaded();

    // The devices in the order they were opened.
    std::vector<Device> devices() const;
    // The device whose UI_DEV_SETUP gave it `name`; an empty one when none.
    Device device(const std::string& name) const;

private:
    static int onIoctl(_UMockdevIoctlBase* handler, _UMockdevIoctlClient* client, void* mock);
    static int onWrite(_UMockdevIoctlBase* handler, _UMockdevIoctlClient* client, void* mock);
    static void onOpen(_UMockdevIoctlBase* handler, _UMockdevIoctlClient* client, void* mock);
    bool answer(_UMockdevIoctlClient* client);
    bool record(_UMockdevIoctlClient* client);

    _UMockdevTestbed* bed_;
    _UMockdevIoctlBase* ioctls_;
    mutable std::mutex mutex_;
    std::map<_UMockdevIoctlClient*, std::size_t> clients_;
    std::vector<Device> devices_;
    std::vector<std::string> names_;
};
