#include "cli/HandOverServer.h"

#include "cli/ExitCode.h"
#include "cli/HandOverFrame.h"
#include "cli/OwnerCall.h"
#include "cli/Verb.h"
#include "platform/InstanceGuard.h"

#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <memory>

namespace pinkeys {
namespace {

constexpr int RequestWaitMs = 5000;

void Answer(QLocalSocket* socket, const OwnerReply& reply) {
    QByteArray frame = EncodeHandOverFrame(reply.toJson());
    if (frame.isEmpty())
        frame = EncodeHandOverFrame(
            OwnerReply{ExitFailed, QStringLiteral("the answer is too big to send"), {}}.toJson());
    socket->write(frame);
    socket->disconnectFromServer();
}

} // namespace

HandOverServer::HandOverServer(InstanceGuard& guard, DeviceOwner& owner, QObject* parent)
    : QObject(parent), owner_(owner) {
    connect(&guard, &InstanceGuard::userConnected, this, &HandOverServer::take);
}

void HandOverServer::take(QLocalSocket* socket) {
    // One request per connection: the decoder lives as long as the socket waits for it.
    auto decoder = std::make_shared<HandOverFrameDecoder>();
    auto connection = std::make_shared<QMetaObject::Connection>();
    // A peer that says nothing is not kept: its request must come soon after it connected.
    QTimer::singleShot(RequestWaitMs, socket, [socket, connection] {
        if (*connection) {
            disconnect(*connection);
            socket->abort();
        }
    });
    *connection = connect(socket, &QLocalSocket::readyRead, socket, [this, socket, decoder, connection] {
        decoder->append(socket->readAll());
        QJsonObject request;
        const HandOverFrameDecoder::Status status = decoder->next(request);
        if (status == HandOverFrameDecoder::Status::NeedMore)
            return;
        disconnect(*connection);
        if (status == HandOverFrameDecoder::Status::Broken) {
            socket->abort();
            return;
        }
        const QString name = request.value(QStringLiteral("verb")).toString();
        const Verb* verb = FindVerb(name);
        if (verb == nullptr || verb->serve == nullptr) {
            Answer(socket, {ExitUsage, QStringLiteral("this pinkeys does not serve '%1'").arg(name), {}});
            return;
        }
        QPointer<QLocalSocket> asker(socket);
        // The call is the socket's child: it goes, with what it waits for, when the asker hangs up.
        auto* call = new OwnerCall(
            request, owner_,
            [asker](const OwnerReply& reply) {
                if (asker)
                    Answer(asker, reply);
            },
            socket);
        try {
            verb->serve(*call);
        } catch (const std::exception& error) {
            call->fail(ExitFailed, QString::fromUtf8(error.what()));
        }
    });
}

} // namespace pinkeys
