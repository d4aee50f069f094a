/*
 * Couples one listed hidraw node to its descriptor and its reader thread. reserve() opens the
 * node, setDataHandler() then starts a reader on that descriptor, and write() uses the same
 * descriptor directly from the calling thread.
 */
#include "platform/linux/hid/HidrawDevice.h"

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pinkeys {

HidrawDevice::HidrawDevice(HidrawDeviceInfo info) : info_(std::move(info)) {}

HidrawDevice::~HidrawDevice() {
    release();
}

void HidrawDevice::reserve() {
    reserved_ = true;
    if (fd_.valid() || !info_.readWriteAccess) {
        return;
    }
    const QByteArray path = info_.devnode.toLocal8Bit();
    fd_.reset(::open(path.constData(), O_RDWR | O_CLOEXEC));
    // The outcome of this open replaces what the probe had found about access.
    info_.readWriteAccess = fd_.valid();
}

void HidrawDevice::release() {
    // The reader goes first: its thread polls the descriptor, which has to stay open until the
    // thread is joined.
    reader_.reset();
    fd_.reset();
    reserved_ = false;
}

void HidrawDevice::setDataHandler(DataHandler handler) {
    // The old reader is stopped before any check, so an empty handler simply ends reading.
    reader_.reset();
    if (!handler || !fd_.valid() || !pluggedIn_) {
        return;
    }
    auto reader = std::make_unique<HidrawReader>(
        fd_.get(), info_.inputReportLength, info_.usesReportIds,
        [this, handler = std::move(handler)](std::uint8_t reportId, const std::uint8_t* data, int count) {
            handler(*this, reportId, data, count);
        });
    if (reader->start()) {
        reader_ = std::move(reader);
    }
}

int HidrawDevice::write(const std::uint8_t* buffer, int count) {
    if (!fd_.valid() || buffer == nullptr || count <= 0) {
        return 0;
    }
    ssize_t written = 0;
    do {
        written = ::write(fd_.get(), buffer, static_cast<std::size_t>(count));
    } while (written < 0 && errno == EINTR);
    return written > 0 ? static_cast<int>(written) : 0;
}

} // namespace pinkeys
