/*
 * Runs the local socket and the connections on it. A new connection is checked, greeted with a
 * Hello frame and listed in peers_; readPeer() then decodes its frames, passes each output report
 * to the firmware model and sends the answers to all peers. Every connection in the list ends
 * through dropPeer(), whether by timeout, bad frame, disconnect or unplug(). Because a write or a
 * signal can lead there, code that continues after one looks its peer up again by socket.
 */
#include "devsim/DevsimServer.h"

#include "devsim/protocol/DevsimFrameDecoder.h"
#include "devsim/protocol/DevsimSocketFolder.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>

namespace pinkeys {

namespace {
constexpr qint64 kChunkBytes = 4096;
// Beyond this backlog to one tool new reports for it are dropped.
constexpr qint64 kMaxBacklogBytes = 256 * 1024;
} // namespace

// Created in onNewConnection() and deleted in dropPeer(); peers_ holds plain pointers, so removing
// an entry elsewhere would leak it.
struct DevsimServer::Peer {
    QLocalSocket* socket;
    DevsimFrameDecoder decoder;
    // Runs while a frame is unfinished; owned by the socket.
    QTimer* frameTimer;
};

DevsimServer::DevsimServer(const FirmwareSettings& settings, QObject* parent)
    : QObject(parent), model_(settings), socketName_(QString::number(QCoreApplication::applicationPid())),
      server_(new QLocalServer(this)), dropTimer_(new QTimer(this)) {
    hello_.serialNumber = settings.serial;
    dropTimer_->setSingleShot(true);
    dropTimer_->setInterval(kDropReportMs);
    connect(dropTimer_, &QTimer::timeout, this, &DevsimServer::tellDroppedReports);
    // Must be set before listen(), which applies the access rights when it creates the socket.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(kMaxPeers);
    connect(server_, &QLocalServer::newConnection, this, &DevsimServer::onNewConnection);
}

DevsimServer::~DevsimServer() {
    // Frees the remaining peers and tells the last dropped count while the object can still emit
    // signals.
    unplug();
}

QString DevsimServer::socketPath() const {
    return devsimSocketFolder() + QLatin1Char('/') + socketName_;
}

bool DevsimServer::isPlugged() const {
    return server_->isListening();
}

bool DevsimServer::plug(QString* error) {
    if (isPlugged())
        return true;
    if (!prepareDevsimSocketFolder(error))
        return false;
    const QString path = socketPath();
    // A socket left by an earlier process under the same name.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, server_->errorString());
        return false;
    }
    return true;
}

void DevsimServer::unplug() {
    // Listening ends first, so no new tool joins while the others are dropped. The loop ends
    // because dropPeer() takes its entry out of peers_.
    server_->close();
    while (!peers_.empty())
        dropPeer(peers_.back()->socket);
    tellDroppedReports();
}

void DevsimServer::tellDroppedReports() {
    // Also called directly, from unplug(), so a running timer is stopped here and the next drop
    // starts a full interval.
    dropTimer_->stop();
    if (dropped_ == 0)
        return;
    const qint64 count = dropped_;
    // Reset before the signal, so that reports dropped by a slot's own actions count towards the
    // next message.
    dropped_ = 0;
    emit reportsDropped(count);
}

DevsimServer::Peer* DevsimServer::findPeer(QLocalSocket* socket) {
    const auto it =
        std::find_if(peers_.begin(), peers_.end(), [socket](Peer* p) { return p->socket == socket; });
    return it == peers_.end() ? nullptr : *it;
}

void DevsimServer::onNewConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // A connection refused here never becomes a peer, and neither peerConnected() nor
        // peerDisconnected() is emitted for it.
        if (peerCount() >= kMaxPeers || !devsimPeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* frameTimer = new QTimer(socket);
        frameTimer->setSingleShot(true);
        frameTimer->setInterval(kFrameTimeoutMs);
        peers_.push_back(new Peer{socket, {}, frameTimer});
        connect(frameTimer, &QTimer::timeout, this, [this, socket] {
            // Emitted before the drop, so listeners learn the reason ahead of peerDisconnected().
            emit peerTimedOut();
            dropPeer(socket);
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readPeer(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { dropPeer(socket); });
        // Written before control returns to the event loop or a signal is emitted, so Hello
        // precedes any report to this tool.
        socket->write(encodeDevsimFrame(DevsimFrameType::Hello, encodeDevsimHello(hello_)));
        socket->flush();
        emit peerConnected();
    }
}

void DevsimServer::readPeer(QLocalSocket* socket) {
    for (;;) {
        // Looked up anew each round: the signal or the send() at the end of the previous round may
        // have freed the peer.
        Peer* peer = findPeer(socket);
        if (!peer)
            return;
        DevsimFrame frame;
        // The decoder is asked before the socket, since one chunk can hold several frames.
        const auto result = peer->decoder.next(frame);
        if (result == DevsimFrameDecoder::Result::NeedMore) {
            const QByteArray chunk = socket->read(kChunkBytes);
            if (chunk.isEmpty()) {
                // The clock runs from the first byte of an unfinished frame, not from each chunk.
                if (peer->decoder.buffered() == 0)
                    peer->frameTimer->stop();
                else if (!peer->frameTimer->isActive())
                    peer->frameTimer->start();
                return;
            }
            peer->decoder.feed(chunk);
            continue;
        }
        if (result == DevsimFrameDecoder::Result::Malformed || frame.type != DevsimFrameType::OutputReport) {
            dropPeer(socket);
            return;
        }
        // Payload byte 0 is the report ID and is left out. A payload of 10 bytes gives 9 command
        // bytes and 55 zeros; one longer than 65 bytes is cut.
        QByteArray command = frame.payload.mid(1, FirmwareModel::kReportBytes);
        command.append(QByteArray(FirmwareModel::kReportBytes - command.size(), '\0'));
        emit outputReportReceived(command);
        // The answers go to every connected tool, not just to the one that asked.
        send(model_.handleOutputReport(reinterpret_cast<const std::uint8_t*>(command.constData()),
                                       FirmwareModel::kReportBytes));
    }
}

void DevsimServer::dropPeer(QLocalSocket* socket) {
    const auto it =
        std::find_if(peers_.begin(), peers_.end(), [socket](Peer* p) { return p->socket == socket; });
    if (it == peers_.end())
        return;
    Peer* peer = *it;
    // Taken out of the list before abort(), so a nested call for the same socket finds nothing and
    // returns.
    peers_.erase(it);
    peer->frameTimer->stop();
    // Silences the socket's signals to this object; the timer is a separate sender and is stopped
    // on its own.
    socket->disconnect(this);
    socket->abort();
    // Deferred: this may run inside one of the socket's own signals.
    socket->deleteLater();
    delete peer;
    emit peerDisconnected();
}

void DevsimServer::send(const std::vector<QByteArray>& reports) {
    // Sockets, not peers: a write may end a connection and free its peer.
    std::vector<QLocalSocket*> sockets;
    for (Peer* peer : peers_)
        sockets.push_back(peer->socket);
    for (const QByteArray& report : reports) {
        const QByteArray frame = encodeDevsimFrame(DevsimFrameType::InputReport, report);
        if (frame.isEmpty())
            continue;
        for (QLocalSocket* socket : sockets) {
            if (!findPeer(socket))
                continue;
            // Tested before the write, so a backlog can pass the limit by one frame. Drops count
            // per tool: one report missed by two tools adds 2.
            if (socket->bytesToWrite() >= kMaxBacklogBytes) {
                ++dropped_;
                continue;
            }
            socket->write(frame);
            socket->flush();
        }
    }
    // A running timer is left alone; restarting it at each drop would put the message off for as
    // long as drops continue.
    if (dropped_ > 0 && !dropTimer_->isActive())
        dropTimer_->start();
}

} // namespace pinkeys
