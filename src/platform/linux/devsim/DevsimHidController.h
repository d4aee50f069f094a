#pragma once

#include "platform/HidController.h"
#include "platform/linux/devsim/DevsimReconnectBackoff.h"

#include <QDeadlineTimer>
#include <QStringList>

#include <map>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace pinkeys {

class DevsimHidDevice;

// Lists the devices that pinkeys-devsim processes of this user publish in the simulator socket
// folder (see DevsimSocketFolder.h), one per socket, in the order their hellos arrived. The folder is
// watched for sockets that appear; a device goes when its connection ends. A socket whose connection
// failed or ended soon after its hello is tried again after a growing delay (ReconnectBackoff), or at
// once when a new socket takes its name. Input reports are read on the GUI thread as they arrive, so
// no reader thread is needed.
class DevsimHidController : public HidController {
    Q_OBJECT
public:
    explicit DevsimHidController(QObject* parent = nullptr);
    ~DevsimHidController() override;

    void enumerate(const std::function<bool(HidDevice& device, int index)>& visit) override;
    HidDevice* checkOut(int index) override;
    void checkIn(HidDevice* device) override;
    // A socket whose hello has not come yet, or a change not yet signalled.
    bool settling() const override;

private:
    // The socket file's inode and change time: a new socket under the same name differs.
    struct FileStamp {
        quint64 inode = 0;
        qint64 changedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Retry {
        ReconnectBackoff backoff;
        FileStamp stamp;
        // Not tried again before this.
        QDeadlineTimer due{0};
        bool reported = false;
    };
    static FileStamp stampOf(const QString& path);
    // Connects to every socket in the folder that has no connection and whose turn has come.
    void scan();
    void scheduleRetry();
    void onListed(DevsimHidDevice* device);
    void onGone(DevsimHidDevice* device, bool wasListed);
    void notifyChange();

    QFileSystemWatcher* watcher_;
    // Open connections by socket path, listed or not yet.
    std::map<QString, DevsimHidDevice*> connections_;
    // Listed devices in list order.
    std::vector<DevsimHidDevice*> listed_;
    // Back-off state by socket path, kept while the socket exists.
    std::map<QString, Retry> retries_;
    QTimer* retryTimer_;
    bool changePending_ = false;
};

} // namespace pinkeys
