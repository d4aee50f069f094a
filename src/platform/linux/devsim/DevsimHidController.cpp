/*
 * Keeps one connection per simulator socket and a list of the devices that have said hello. scan()
 * compares the folder with connections_ and opens what is missing; it runs at construction, on
 * folder changes, when the retry timer fires and after a connection ends. A device's listed and
 * gone signals then move it into or out of listed_, and onGone() records in retries_ when its
 * socket may be tried again. The reserved flag set by checkOut() decides whether onGone() or
 * checkIn() disposes of a device that has ended.
 */
#include "platform/linux/devsim/DevsimHidController.h"

#include "devsim/protocol/DevsimSocketFolder.h"
#include "platform/linux/devsim/DevsimHidDevice.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <sys/stat.h>

namespace pinkeys {

DevsimHidController::DevsimHidController(QObject* parent)
    : HidController(parent), watcher_(new QFileSystemWatcher(this)), retryTimer_(new QTimer(this)) {
    QString error;
    if (prepareDevsimSocketFolder(&error))
        watcher_->addPath(devsimSocketFolder());
    else
        qWarning("pinkeys: no simulated devices: %s", qPrintable(error));
    retryTimer_->setSingleShot(true);
    connect(retryTimer_, &QTimer::timeout, this, &DevsimHidController::scan);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &DevsimHidController::scan);
    // The signal is queued, so a listener that connects after construction still gets this first
    // one, even when there are no devices.
    notifyChange();
    scan();
}

DevsimHidController::~DevsimHidController() {
    // The children are walked instead of the maps because a device that ended while checked out is
    // in neither connections_ nor listed_. Disconnecting first keeps a late signal from reaching
    // this half-destroyed object.
    const auto devices = findChildren<DevsimHidDevice*>(Qt::FindDirectChildrenOnly);
    for (DevsimHidDevice* device : devices) {
        device->disconnect(this);
        delete device;
    }
}

void DevsimHidController::notifyChange() {
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so that a slot asking settling() does not count this very
            // change as pending.
            changePending_ = false;
            emit deviceChange();
        },
        Qt::QueuedConnection);
}

bool DevsimHidController::settling() const {
    if (changePending_)
        return true;
    return std::any_of(connections_.begin(), connections_.end(), [](const auto& connection) {
        return !connection.second->isListed() && !connection.second->isGone();
    });
}

DevsimHidController::FileStamp DevsimHidController::stampOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020. A file that cannot
    // be read gets the all-zero stamp.
    return {static_cast<quint64>(info.st_ino),
            static_cast<qint64>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

void DevsimHidController::scan() {
    const QStringList paths = devsimSocketPaths();
    // The back-off of a socket ends with the socket.
    for (auto it = retries_.begin(); it != retries_.end();) {
        if (!paths.contains(it->first) && !connections_.count(it->first))
            it = retries_.erase(it);
        else
            ++it;
    }
    for (const QString& path : paths) {
        if (connections_.count(path))
            continue;
        const FileStamp stamp = stampOf(path);
        const auto retry = retries_.find(path);
        if (retry != retries_.end()) {
            if (retry->second.stamp != stamp)
                retries_.erase(retry); // a new socket under the old name: a fresh start
            else if (!retry->second.due.hasExpired())
                continue;
        }
        // Makes an entry for a new path but keeps the back-off of an old one, so its failures go
        // on counting across attempts.
        retries_[path].stamp = stamp;
        auto* device = new DevsimHidDevice(path, this);
        // Entered and connected before start(), so that a signal raised within that call finds
        // everything in place. The loop walks the path list, not a map, so onGone() may change the
        // maps meanwhile.
        connections_[path] = device;
        connect(device, &DevsimHidDevice::listed, this, [this, device] { onListed(device); });
        connect(device, &DevsimHidDevice::gone, this,
                [this, device](bool wasListed) { onGone(device, wasListed); });
        device->start();
    }
    scheduleRetry();
}

// Runs the timer to the earliest socket still waiting for its turn.
void DevsimHidController::scheduleRetry() {
    qint64 earliest = -1;
    for (const auto& [path, retry] : retries_) {
        // An expired entry needs no timer: its turn has come, and the scan that handles it has run
        // or is already queued by onGone().
        if (connections_.count(path) || retry.due.hasExpired())
            continue;
        const qint64 left = retry.due.remainingTime();
        if (earliest < 0 || left < earliest)
            earliest = left;
    }
    if (earliest < 0)
        retryTimer_->stop();
    else
        retryTimer_->start(static_cast<int>(earliest));
}

void DevsimHidController::onListed(DevsimHidDevice* device) {
    listed_.push_back(device);
    notifyChange();
}

void DevsimHidController::onGone(DevsimHidDevice* device, bool wasListed) {
    const QString path = device->socketPath();
    const auto it = connections_.find(path);
    if (it != connections_.end() && it->second == device)
        connections_.erase(it);
    if (wasListed) {
        listed_.erase(std::remove(listed_.begin(), listed_.end(), device), listed_.end());
        notifyChange();
    }
    Retry& retry = retries_[path];
    // With 3000 ms listed this gives 0 and clears the failures; a connection that never got listed
    // passes 0 ms and waits 100 ms the first time.
    const int delayMs = retry.backoff.ended(device->listedForMs());
    if (retry.backoff.failures() == 0) {
        retry.reported = false;
    } else if (retry.backoff.failures() >= 2 && !retry.reported) {
        // Once per run of failures, not per attempt.
        qWarning("pinkeys: simulator socket %s keeps failing; trying it again after a growing delay of up "
                 "to %d s",
                 qPrintable(path), ReconnectBackoff::kMaxDelayMs / 1000);
        retry.reported = true;
    }
    // Must be set before the queued scan runs. That scan skips the socket while the delay lasts
    // and arms the timer for it; with a delay of 0 it reconnects straight away.
    retry.due = QDeadlineTimer(delayMs);
    // Queued also without a delay: the simulator may already publish again under the same name, and
    // this runs inside the device's own signal.
    QMetaObject::invokeMethod(this, &DevsimHidController::scan, Qt::QueuedConnection);
    // Deferred: this runs inside the device's own signal.
    if (!device->isReserved())
        device->deleteLater();
}

void DevsimHidController::enumerate(const std::function<bool(HidDevice& device, int index)>& visit) {
    // Works on a copy, so that a change to listed_ during a visit does not upset the loop or shift
    // the indexes.
    const std::vector<DevsimHidDevice*> devices = listed_;
    for (int i = 0; i < static_cast<int>(devices.size()); ++i) {
        if (!visit(*devices[i], i))
            return;
    }
}

HidDevice* DevsimHidController::checkOut(int index) {
    if (index < 0 || index >= static_cast<int>(listed_.size()) || listed_[index]->isReserved())
        return nullptr;
    listed_[index]->setReserved(true);
    return listed_[index];
}

void DevsimHidController::checkIn(HidDevice* device) {
    auto* devsim = dynamic_cast<DevsimHidDevice*>(device);
    // Ignores null, a device of another controller and one that is not checked out, so a second
    // return has no effect.
    if (!devsim || devsim->parent() != this || !devsim->isReserved())
        return;
    devsim->setReserved(false);
    // The connection ended while the device was checked out; onGone() left it alive for its
    // holder, so it is disposed of here.
    if (devsim->isGone())
        devsim->deleteLater();
}

} // namespace pinkeys
