#pragma once

#include "devsim/FirmwareModel.h"
#include "devsim/protocol/DevsimProtocol.h"

#include <QObject>

#include <vector>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace pinkeys {

// Publishes one simulated device on a local socket in the simulator socket folder, for the tools of
// this user that connect to it. Each output report a tool writes goes to the firmware model; the
// model's answers, and the events sent with send(), go to every connected tool. GUI thread only.
class DevsimServer : public QObject {
    Q_OBJECT
public:
    // At most this many tools at once; more are turned away.
    static constexpr int kMaxPeers = 8;
    // A tool that leaves a frame unfinished this long is disconnected, so that it frees its place.
    static constexpr int kFrameTimeoutMs = 3000;
    // Dropped reports are counted and told at most this often.
    static constexpr int kDropReportMs = 1000;

    explicit DevsimServer(const FirmwareSettings& settings, QObject* parent = nullptr);
    ~DevsimServer() override;

    // The socket's file name in the folder; the process ID unless set before plug().
    void setSocketName(const QString& name) { socketName_ = name; }
    QString socketPath() const;
    const DevsimHello& hello() const { return hello_; }

    // Publishes the device (plugs it in). False, with a reason, when the socket cannot be made.
    bool plug(QString* error = nullptr);
    // Ends every connection and removes the socket: the tools see the device go. Tells the reports
    // dropped so far.
    void unplug();
    bool isPlugged() const;
    int peerCount() const { return static_cast<int>(peers_.size()); }

    FirmwareModel& model() { return model_; }
    // Sends input reports (report-ID byte first) to every connected tool. A tool that does not read
    // misses reports once a backlog has built up, as with a device whose reader stalls; how many is
    // told with reportsDropped().
    void send(const std::vector<QByteArray>& reports);
    // Emits reportsDropped() now for the reports dropped and not yet told.
    void tellDroppedReports();

signals:
    // The 64 command bytes of an output report a tool wrote (report-ID byte left out, zero padded).
    void outputReportReceived(const QByteArray& command);
    void peerConnected();
    void peerDisconnected();
    // A tool left a frame unfinished for kFrameTimeoutMs and was disconnected.
    void peerTimedOut();
    // `count` reports were dropped for tools that did not read them, since the last time this was told.
    void reportsDropped(qint64 count);

private:
    struct Peer;
    void onNewConnection();
    void readPeer(QLocalSocket* socket);
    void dropPeer(QLocalSocket* socket);
    Peer* findPeer(QLocalSocket* socket);

    FirmwareModel model_;
    DevsimHello hello_;
    QString socketName_;
    QLocalServer* server_;
    std::vector<Peer*> peers_;
    qint64 dropped_ = 0;
    QTimer* dropTimer_;
};

} // namespace pinkeys
