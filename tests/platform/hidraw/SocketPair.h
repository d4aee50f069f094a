#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

// A packet socket pair that stands in for a hidraw node: `node` is what the reader reads, `device` is the
// side the test writes reports into. Each write is one report.
struct SocketPair {
    int node = -1;
    int device = -1;

    SocketPair() {
        int fds[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0) {
            node = fds[0];
            device = fds[1];
        }
    }
    ~SocketPair() {
        closeDevice();
        if (node >= 0) {
            ::close(node);
        }
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    bool send(const std::vector<std::uint8_t>& report) const {
        return ::write(device, report.data(), report.size()) == static_cast<ssize_t>(report.size());
    }
    // Does not wait when the socket's queue is full.
    bool trySend(const std::vector<std::uint8_t>& report) const {
        return ::send(device, report.data(), report.size(), MSG_DONTWAIT) ==
               static_cast<ssize_t>(report.size());
    }
    void closeDevice() {
        if (device >= 0) {
            ::close(device);
            device = -1;
        }
    }
};
