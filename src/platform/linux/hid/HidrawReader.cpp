/*
 * Reads reports on a thread of its own and passes them one at a time to the GUI thread by a queued
 * call. The one buffer is shared without a copy: the reader fills it, sets `pending` and leaves it
 * alone until the delivery clears that flag. stop() can end both places where the thread blocks:
 * the eventfd wakes poll(), and `stopping` with a notify ends the wait for the handler.
 */
#include "platform/linux/hid/HidrawReader.h"

#include <QScopeGuard>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <vector>

namespace pinkeys {

namespace {
constexpr int kMinBufferLength = 65;
}

// Shared by the reader thread and the queued deliveries on the GUI thread, so that a delivery that runs
// after the reader was stopped or destroyed finds `stopping` and does nothing.
struct HidrawReader::HandOff {
    std::mutex mutex;
    std::condition_variable handled;
    bool stopping = false;
    bool pending = false;
    std::vector<std::uint8_t> buffer;
    std::uint8_t reportId = 0;
    int offset = 0;
    int count = 0;
    const ReportHandler handler;

    HandOff(int length, ReportHandler h)
        : buffer(static_cast<std::size_t>(std::max(length, kMinBufferLength))), handler(std::move(h)) {}

    // GUI thread. The handler may stop the reader; this object outlives that through the caller's copy.
    // An exception from the handler goes on to the event loop; the reader reads on all the same.
    void deliver() {
        {
            // The lock covers only the check. It must be free while the handler runs, because the
            // handler may call stop(), which takes the same mutex.
            std::lock_guard lock(mutex);
            if (stopping || !pending) {
                return;
            }
        }
        // Runs on a normal return and on an exception alike; without it the reader would wait on
        // for a report that nobody will finish.
        const auto release = qScopeGuard([this] {
            {
                std::lock_guard lock(mutex);
                pending = false;
            }
            handled.notify_all();
        });
        handler(reportId, buffer.data() + offset, count);
    }
};

HidrawReader::HidrawReader(int fd, int bufferLength, bool reportIdFirst, ReportHandler handler)
    : fd_(fd), handOff_(std::make_shared<HandOff>(bufferLength, std::move(handler))) {
    handOff_->offset = reportIdFirst ? 1 : 0;
}

HidrawReader::~HidrawReader() {
    stop();
}

bool HidrawReader::start() {
    // A reader runs once: after the thread has ended or been stopped, finished() stays true and a
    // new start is refused.
    if (thread_.joinable() || finished()) {
        return false;
    }
    stopEvent_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stopEvent_.valid()) {
        finished_.store(true);
        return false;
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        finished_.store(true);
        return false;
    }
    return true;
}

void HidrawReader::stop() {
    if (!thread_.joinable()) {
        return;
    }
    {
        // Set under the mutex so that the reader cannot test the flag, miss the notify and then go
        // to sleep.
        std::lock_guard lock(handOff_->mutex);
        handOff_->stopping = true;
    }
    handOff_->handled.notify_all();
    const std::uint64_t one = 1;
    // The eventfd is never read, so it stays readable and a poll() entered after this write
    // returns at once too.
    [[maybe_unused]] const ssize_t written = ::write(stopEvent_.get(), &one, sizeof one);
    thread_.join();
    finished_.store(true);
}

// Reader thread.
void HidrawReader::run() {
    const std::shared_ptr<HandOff> handOff = handOff_;
    const bool reportIdFirst = handOff->offset == 1;
    while (true) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopEvent_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Looked at before the data, so a stop wins when both are ready.
        if (fds[1].revents != 0) {
            break;
        }
        // POLLIN is tested before the hang-up flags, so a report that arrives together with a
        // hang-up is still read.
        if ((fds[0].revents & POLLIN) == 0) {
            if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                break;
            }
            continue;
        }
        std::fill(handOff->buffer.begin(), handOff->buffer.end(), std::uint8_t{0});
        const ssize_t n = ::read(fd_, handOff->buffer.data(), handOff->buffer.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        // Held until wait() lets go of it, so a delivery that starts at once blocks until this
        // thread is waiting.
        std::unique_lock lock(handOff->mutex);
        if (handOff->stopping) {
            break;
        }
        handOff->reportId = reportIdFirst ? handOff->buffer[0] : 0;
        // With report IDs a read of 65 bytes gives a count of 64, as the ID byte is passed
        // separately.
        handOff->count = static_cast<int>(n) - handOff->offset;
        handOff->pending = true;
        // The call runs on the thread that context_ belongs to. The lambda holds its own share of
        // the hand-off, so the buffer outlives the reader if need be.
        QMetaObject::invokeMethod(
            &context_, [handOff] { handOff->deliver(); }, Qt::QueuedConnection);
        handOff->handled.wait(lock, [&] { return !handOff->pending || handOff->stopping; });
        if (handOff->stopping) {
            break;
        }
    }
    finished_.store(true);
}

} // namespace pinkeys
