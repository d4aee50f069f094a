#pragma once

#include "devsim/protocol/DevsimProtocol.h"

namespace pinkeys {

// Splits the byte stream of a simulator socket into frames. Untrusted input: a header with an unknown
// type or a payload length outside 1 to kDevsimMaxPayload makes the stream malformed for good.
// Holds at most what was fed and not yet taken; feed in small chunks and take frames in between.
class DevsimFrameDecoder {
public:
    enum class Result { NeedMore, Frame, Malformed };

    void feed(const char* data, qsizetype size);
    void feed(const QByteArray& data) { feed(data.constData(), data.size()); }
    // Takes the next complete frame into `frame`.
    Result next(DevsimFrame& frame);
    qsizetype buffered() const { return buffer_.size() - start_; }

private:
    QByteArray buffer_;
    qsizetype start_ = 0;
    bool malformed_ = false;
};

} // namespace pinkeys
