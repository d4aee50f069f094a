/*
 * Cuts a byte stream into frames: feed() appends bytes, and next() hands out one complete frame
 * per call until it needs more. A malformed header is final, since the next frame's start can no
 * longer be found.
 */
#include "platform/linux/DevsimFrameDecoder.h"

namespace pinkeys {

void DevsimFrameDecoder::feed(const char* data, qsizetype size) {
    if (m_malformed || !data || size <= 0)
        return;
    // Frames already handed out are removed here in one go; next() only moves m_start.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(data, size);
}

DevsimFrameDecoder::Result DevsimFrameDecoder::next(DevsimFrame& frame) {
    if (m_malformed)
        return Result::Malformed;
    if (buffered() < kDevsimHeaderBytes)
        return Result::NeedMore;
    const auto* head = reinterpret_cast<const std::uint8_t*>(m_buffer.constData() + m_start);
    const int type = head[0];
    // Low byte first: 0x41 0x00 is a length of 65.
    const int length = head[1] | (head[2] << 8);
    // Checked before waiting for the payload, so a bad header is reported at once.
    if (type < static_cast<int>(DevsimFrameType::Hello) ||
        type > static_cast<int>(DevsimFrameType::OutputReport) || length < 1 || length > kDevsimMaxPayload) {
        m_malformed = true;
        m_buffer.clear();
        m_start = 0;
        return Result::Malformed;
    }
    if (buffered() < kDevsimHeaderBytes + length)
        return Result::NeedMore;
    frame.type = static_cast<DevsimFrameType>(type);
    frame.payload = m_buffer.mid(m_start + kDevsimHeaderBytes, length);
    m_start += kDevsimHeaderBytes + length;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    return Result::Frame;
}

} // namespace pinkeys
