#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

namespace pinkeys {

// The messages between a command and the running tool on the hand-over socket: each is a JSON object
// in UTF-8, sent as a frame of a 4-byte length (big-endian) and that many bytes. A request names its
// verb ("verb") beside the verb's own fields; an answer is {"exit": n, "error": text, "result": {...}}.
inline constexpr int MaxHandOverFrame = 1 << 20;

// The frame of `message`; empty when the message is too big for one.
QByteArray EncodeHandOverFrame(const QJsonObject& message);

// Takes the bytes of a stream as they come and hands out its messages in order. A frame that is too
// long, or whose bytes are not a JSON object, breaks the stream for good: the peer is not one of ours.
// Holds at most one frame's bytes. Any input is safe.
class HandOverFrameDecoder {
public:
    enum class Status { NeedMore, Message, Broken };

    void append(QByteArrayView bytes);
    // The next message into `message`; Broken says why in error().
    Status next(QJsonObject& message);
    const QString& error() const { return error_; }

private:
    Status breakWith(const QString& error);

    QByteArray buffer_;
    bool broken_ = false;
    QString error_;
};

} // namespace pinkeys
