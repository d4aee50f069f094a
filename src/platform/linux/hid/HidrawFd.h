/*
 * Gives a file descriptor a single owner: a move leaves -1 behind, so only the receiving object
 * closes it.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace pinkeys {

// Owns one file descriptor and closes it once.
class HidrawFd {
public:
    HidrawFd() = default;
    explicit HidrawFd(int fd) : fd_(fd) {}
    HidrawFd(HidrawFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    HidrawFd& operator=(HidrawFd&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    HidrawFd(const HidrawFd&) = delete;
    HidrawFd& operator=(const HidrawFd&) = delete;
    ~HidrawFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // The held descriptor is closed before the new one is stored, so `fd` must not be the one
    // already held.
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

} // namespace pinkeys
