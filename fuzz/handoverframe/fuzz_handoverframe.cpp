/*
 * Runs arbitrary bytes through the hand-over decoder in chunks and takes every complete message
 * after each one. Each message must survive a round trip through the encoder and must also be
 * readable as an owner's reply. A broken stream ends the run without a failure.
 */
#include "cli/HandOverFrame.h"
#include "cli/OwnerReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace pinkeys;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte only chooses the chunk size, 1 to 97, so the same stream can be tried with
    // different splits.
    const std::size_t chunk = data[0] % 97 + 1;
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    HandOverFrameDecoder decoder;
    for (std::size_t at = 0; at < length; at += chunk) {
        const std::size_t n = length - at < chunk ? length - at : chunk;
        decoder.append(QByteArrayView(stream + at, static_cast<qsizetype>(n)));
        QJsonObject message;
        HandOverFrameDecoder::Status status;
        while ((status = decoder.next(message)) == HandOverFrameDecoder::Status::Message) {
            // A message read back is sent again as it was read.
            HandOverFrameDecoder again;
            // A fresh decoder, so that bytes still waiting in the first one cannot mix with the
            // copy.
            again.append(EncodeHandOverFrame(message));
            QJsonObject copy;
            if (again.next(copy) != HandOverFrameDecoder::Status::Message || copy != message)
                std::abort();
            // Whatever the peer answers makes a reply with an exit code a process can have.
            const OwnerReply reply = OwnerReply::fromJson(message);
            if (reply.exitCode < 0 || reply.exitCode > 255)
                std::abort();
        }
        if (status == HandOverFrameDecoder::Status::Broken)
            return 0;
    }
    return 0;
}
