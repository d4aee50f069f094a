/*
 * Turns the sockets in the simulator folder into HID devices. A scan connects to each path that is
 * neither connected nor marked as failed; the device's listed and gone signals then move it into
 * and out of the list that enumerate and checkOut index. A reserved device whose connection has
 * ended stays alive until it is checked in.
 */
#include "platform/linux/DevsimHidController.h"

#include "platform/linux/DevsimHidDevice.h"
#include "platform/linux/DevsimSocketFolder.h"

#include <QFileSystemWatcher>

#include <algorithm>

namespace pinkeys {

DevsimHidController::DevsimHidController(QObject* parent)
    : HidController(parent), watcher_(new QFileSystemWatcher(this)) {
    QString error;
    if (prepareDevsimSocketFolder(&error))
        watcher_->addPath(devsimSocketFolder());
    else
        qWarning("pinkeys: no simulated devices: %s", qPrintable(error));
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { scan(true); });
    notifyChange();
    scan(true);
}

// Deletes the devices while the containers still exist; QObject would delete its children only
// after those members are destroyed. Searching the children also finds reserved devices that have
// already left listed_.
DevsimHidController::~DevsimHidController() {
    const auto devices = findChildren<DevsimHidDevice*>(Qt::FindDirectChildrenOnly);
    for (DevsimHidDevice* device : devices) {
        device->disconnect(this);
        delete device;
    }
}

// Queued, so listeners run after the list change is complete, and the constructor's notice reaches
// handlers connected right after construction.
void DevsimHidController::notifyChange() {
    QMetaObject::invokeMethod(this, &HidController::deviceChange, Qt::QueuedConnection);
}

void DevsimHidController::scan(bool retryFailed) {
    if (retryFailed)
        failed_.clear();
    const QStringList paths = devsimSocketPaths();
    for (const QString& path : paths) {
        if (connections_.count(path) || failed_.contains(path))
            continue;
        auto* device = new DevsimHidDevice(path, this);
        // Entered before start(), so that onGone finds the entry even when connecting fails at
        // once.
        connections_[path] = device;
        connect(device, &DevsimHidDevice::listed, this, [this, device] { onListed(device); });
        connect(device, &DevsimHidDevice::gone, this,
                [this, device](bool wasListed) { onGone(device, wasListed); });
        device->start();
    }
}

void DevsimHidController::onListed(DevsimHidDevice* device) {
    listed_.push_back(device);
    notifyChange();
}

void DevsimHidController::onGone(DevsimHidDevice* device, bool wasListed) {
    const auto it = connections_.find(device->socketPath());
    // Erases the entry only if it still belongs to this device and not to another one on the same
    // path.
    if (it != connections_.end() && it->second == device)
        connections_.erase(it);
    if (wasListed) {
        listed_.erase(std::remove(listed_.begin(), listed_.end(), device), listed_.end());
        notifyChange();
        // The simulator may already publish again under the same name.
        QMetaObject::invokeMethod(
            this, [this] { scan(false); }, Qt::QueuedConnection);
    } else {
        failed_.insert(device->socketPath());
    }
    // Deferred: this runs inside the device's own signal.
    if (!device->isReserved())
        device->deleteLater();
}

void DevsimHidController::enumerate(const std::function<bool(HidDevice& device, int index)>& visit) {
    // Walks a copy, so a device listed or gone during a visit does not disturb the loop.
    const std::vector<DevsimHidDevice*> devices = listed_;
    for (int i = 0; i < static_cast<int>(devices.size()); ++i) {
        if (!visit(*devices[i], i))
            return;
    }
}

// The index is a position in the current list: when device 0 goes, the former device 2 is at 1.
HidDevice* DevsimHidController::checkOut(int index) {
    if (index < 0 || index >= static_cast<int>(listed_.size()) || listed_[index]->isReserved())
        return nullptr;
    listed_[index]->setReserved(true);
    return listed_[index];
}

void DevsimHidController::checkIn(HidDevice* device) {
    auto* devsim = dynamic_cast<DevsimHidDevice*>(device);
    // Ignores null, devices of other controllers and a second check-in.
    if (!devsim || devsim->parent() != this || !devsim->isReserved())
        return;
    devsim->setReserved(false);
    if (devsim->isGone())
        devsim->deleteLater();
}

} // namespace pinkeys
