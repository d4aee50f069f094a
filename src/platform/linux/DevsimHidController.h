#pragma once

#include "platform/HidController.h"

#include <QSet>
#include <QStringList>

#include <map>
#include <vector>

class QFileSystemWatcher;

namespace pinkeys {

class DevsimHidDevice;

// Lists the devices that pinkeys-devsim processes of this user publish in the simulator socket
// folder (see DevsimSocketFolder.h), one per socket, in the order their hellos arrived. The folder is
// watched for sockets that appear; a device goes when its connection ends. Input reports are read on
// the GUI thread as they arrive, so no reader thread is needed.
class DevsimHidController : public HidController {
    Q_OBJECT
public:
    explicit DevsimHidController(QObject* parent = nullptr);
    ~DevsimHidController() override;

    void enumerate(const std::function<bool(HidDevice& device, int index)>& visit) override;
    HidDevice* checkOut(int index) override;
    void checkIn(HidDevice* device) override;

private:
    // retryFailed: also try again sockets that failed before (after a change of the folder).
    void scan(bool retryFailed);
    void onListed(DevsimHidDevice* device);
    void onGone(DevsimHidDevice* device, bool wasListed);
    void notifyChange();

    QFileSystemWatcher* watcher_;
    // Open connections by socket path, listed or not yet.
    std::map<QString, DevsimHidDevice*> connections_;
    // Listed devices in list order.
    std::vector<DevsimHidDevice*> listed_;
    // Sockets that did not give a device; tried again only when the folder changes.
    QSet<QString> failed_;
};

} // namespace pinkeys
