/*
 * Collects bytes in one buffer and cuts frames from its front. After each feed the caller calls
 * next until it returns something other than Frame. Taking a frame only moves start_ forward; the
 * following feed removes the used bytes in one go.
 */
#include "devsim/protocol/DevsimFrameDecoder.h"

namespace pinkeys {

void DevsimFrameDecoder::feed(const char* data, qsizetype size) {
    if (malformed_ || !data || size <= 0)
        return;
    if (start_ > 0) {
        buffer_.remove(0, start_);
        start_ = 0;
    }
    buffer_.append(data, size);
}

DevsimFrameDecoder::Result DevsimFrameDecoder::next(DevsimFrame& frame) {
    if (malformed_)
        return Result::Malformed;
    if (buffered() < kDevsimHeaderBytes)
        return Result::NeedMore;
    const auto* head = reinterpret_cast<const std::uint8_t*>(buffer_.constData() + start_);
    const int type = head[0];
    // Header 03 41 00 means type 3 with 0x41 = 65 payload bytes, so the frame is complete at 68
    // buffered bytes. A bad length is refused at once, without waiting for the payload.
    const int length = head[1] | (head[2] << 8);
    if (type < static_cast<int>(DevsimFrameType::Hello) ||
        type > static_cast<int>(DevsimFrameType::OutputReport) || length < 1 || length > kDevsimMaxPayload) {
        malformed_ = true;
        buffer_.clear();
        start_ = 0;
        return Result::Malformed;
    }
    if (buffered() < kDevsimHeaderBytes + length)
        return Result::NeedMore;
    frame.type = static_cast<DevsimFrameType>(type);
    frame.payload = buffer_.mid(start_ + kDevsimHeaderBytes, length);
    start_ += kDevsimHeaderBytes + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return Result::Frame;
}

} // namespace pinkeys
