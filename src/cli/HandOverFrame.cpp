/*
 * Turns JSON objects into length-prefixed frames and cuts a byte stream back into them. append()
 * gathers bytes and next() takes at most one message off the front of the buffer, so a caller
 * alternates the two until it gets something other than NeedMore. A broken decoder stays broken:
 * later bytes are dropped and next() keeps returning Broken.
 */
#include "cli/HandOverFrame.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace pinkeys {
namespace {

constexpr int HeaderSize = 4;

} // namespace

QByteArray EncodeHandOverFrame(const QJsonObject& message) {
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    if (body.size() > MaxHandOverFrame)
        return {};
    const auto size = static_cast<quint32>(body.size());
    QByteArray frame;
    frame.reserve(HeaderSize + body.size());
    // Most significant byte first: a body of 300 bytes gets the header 00 00 01 2C.
    frame.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return frame + body;
}

void HandOverFrameDecoder::append(QByteArrayView bytes) {
    if (broken_)
        return;
    buffer_.append(bytes.data(), bytes.size());
}

HandOverFrameDecoder::Status HandOverFrameDecoder::breakWith(const QString& error) {
    broken_ = true;
    error_ = error;
    buffer_.clear();
    return Status::Broken;
}

HandOverFrameDecoder::Status HandOverFrameDecoder::next(QJsonObject& message) {
    if (broken_)
        return Status::Broken;
    if (buffer_.size() < HeaderSize)
        return Status::NeedMore;
    const auto* head = reinterpret_cast<const unsigned char*>(buffer_.constData());
    const quint32 size = quint32(head[0]) << 24 | quint32(head[1]) << 16 | quint32(head[2]) << 8 | head[3];
    // Checked before waiting for the body, so a false length cannot make the buffer grow towards 4
    // GiB; exactly MaxHandOverFrame still passes.
    if (size > quint32(MaxHandOverFrame))
        return breakWith(QStringLiteral("a message of %1 bytes is longer than %2").arg(size).arg(MaxHandOverFrame));
    if (buffer_.size() - HeaderSize < qsizetype(size))
        return Status::NeedMore;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(buffer_.mid(HeaderSize, size), &error);
    // Whatever follows this frame stays in the buffer for the next call.
    buffer_.remove(0, HeaderSize + qsizetype(size));
    if (error.error != QJsonParseError::NoError)
        return breakWith(QStringLiteral("a message is no JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        return breakWith(QStringLiteral("a message is no JSON object"));
    message = document.object();
    return Status::Message;
}

} // namespace pinkeys
