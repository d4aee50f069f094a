#pragma once

#include "platform/linux/hid/HidrawFd.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace pinkeys {

// The reader thread of one open hidraw node (any readable fd works: tests use a socket pair).
//
// The thread blocks in poll() on the fd and on a stop eventfd; it zeroes its buffer, reads one report,
// hands it to the thread that made the reader (the GUI thread) and waits until the handler has returned
// before it reads again. POLLHUP, POLLERR, end of file or a read error end the thread.
//
// Construct, start, stop and destroy on the GUI thread. The handler runs on the GUI thread only; an
// exception it throws leaves through the GUI thread's event loop, and the reader reads on. Stopping
// never waits for the GUI thread, so it may be called from inside the handler or while a report is waiting
// to be handed over; a report not yet handed over when the reader stops is dropped.
// The fd stays owned by the caller and must stay open until stop() has returned.
class HidrawReader {
public:
    using ReportHandler = std::function<void(std::uint8_t reportId, const std::uint8_t* data, int count)>;

    // bufferLength is the input report length (report-ID byte included); at least 65 bytes are read.
    // With reportIdFirst the first byte read is the report ID; without it the node gives data only and the
    // handler sees report ID 0 and every byte read.
    HidrawReader(int fd, int bufferLength, bool reportIdFirst, ReportHandler handler);
    ~HidrawReader();
    HidrawReader(const HidrawReader&) = delete;
    HidrawReader& operator=(const HidrawReader&) = delete;

    // Starts the thread; false when the stop eventfd or the thread could not be made.
    bool start();
    // Stops and joins the thread; idempotent.
    void stop();
    // True once the thread has ended on its own or was stopped.
    bool finished() const { return finished_.load(); }

private:
    struct HandOff;
    void run();

    int fd_;
    std::shared_ptr<HandOff> handOff_;
    std::atomic_bool finished_{false};
    QObject context_;
    HidrawFd stopEvent_;
    std::thread thread_;
};

} // namespace pinkeys
