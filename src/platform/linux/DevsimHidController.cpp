#include "platform/linux/DevsimHidController.h"

#include "platform/linux/DevsimHidDevice.h"
#include "platform/linux/DevsimSocketFolder.h"

#include <QFileSystemWatcher>

#include <algorithm>

namespace pinkeys {

DevsimHidController::DevsimHidController(QObject* parent)
    : HidController(parent), m_watcher(new QFileSystemWatcher(this)) {
    QString error;
    if (prepareDevsimSocketFolder(&error))
        m_watcher->addPath(devsimSocketFolder());
    else
        qWarning("pinkeys: no simulated devices: %s", qPrintable(error));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { scan(true); });
    notifyChange();
    scan(true);
}

DevsimHidController::~DevsimHidController() {
    const auto devices = findChildren<DevsimHidDevice*>(Qt::FindDirectChildrenOnly);
    for (DevsimHidDevice* device : devices) {
        device->disconnect(this);
        delete device;
    }
}

void DevsimHidController::notifyChange() {
    QMetaObject::invokeMethod(this, &HidController::deviceChange, Qt::QueuedConnection);
}

void DevsimHidController::scan(bool retryFailed) {
    if (retryFailed)
        m_failed.clear();
    const QStringList paths = devsimSocketPaths();
    for (const QString& path : paths) {
        if (m_connections.count(path) || m_failed.contains(path))
            continue;
        auto* device = new DevsimHidDevice(path, this);
        m_connections[path] = device;
        connect(device, &DevsimHidDevice::listed, this, [this, device] { onListed(device); });
        connect(device, &DevsimHidDevice::gone, this,
                [this, device](bool wasListed) { onGone(device, wasListed); });
        device->start();
    }
}

void DevsimHidController::onListed(DevsimHidDevice* device) {
    m_listed.push_back(device);
    notifyChange();
}

void DevsimHidController::onGone(DevsimHidDevice* device, bool wasListed) {
    const auto it = m_connections.find(device->socketPath());
    if (it != m_connections.end() && it->second == device)
        m_connections.erase(it);
    if (wasListed) {
        m_listed.erase(std::remove(m_listed.begin(), m_listed.end(), device), m_listed.end());
        notifyChange();
        // The simulator may already publish again under the same name.
        QMetaObject::invokeMethod(
            this, [this] { scan(false); }, Qt::QueuedConnection);
    } else {
        m_failed.insert(device->socketPath());
    }
    // Deferred: this runs inside the device's own signal.
    if (!device->isReserved())
        device->deleteLater();
}

void DevsimHidController::enumerate(const std::function<bool(HidDevice& device, int index)>& visit) {
    const std::vector<DevsimHidDevice*> devices = m_listed;
    for (int i = 0; i < static_cast<int>(devices.size()); ++i) {
        if (!visit(*devices[i], i))
            return;
    }
}

HidDevice* DevsimHidController::checkOut(int index) {
    if (index < 0 || index >= static_cast<int>(m_listed.size()) || m_listed[index]->isReserved())
        return nullptr;
    m_listed[index]->setReserved(true);
    return m_listed[index];
}

void DevsimHidController::checkIn(HidDevice* device) {
    auto* devsim = dynamic_cast<DevsimHidDevice*>(device);
    if (!devsim || devsim->parent() != this || !devsim->isReserved())
        return;
    devsim->setReserved(false);
    if (devsim->isGone())
        devsim->deleteLater();
}

} // namespace pinkeys
