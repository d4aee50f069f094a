#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QString>

namespace pinkeys {

// The per-user single-instance lock. GUI thread.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~InstanceGuard() override = default;
    // Takes the lock named `name`; false when another instance of this user holds it (or it cannot be made).
    // The lock is held until the guard is destroyed or the process ends, however it ends.
    virtual bool acquire(const QString& name) = 0;
    // Restores and raises the top-level window titled `title`, if there is one.
    virtual void activateWindowTitled(const QString& title) = 0;

    // Who holds the lock that acquire() found held, as the holder recorded it: what it is ("window",
    // "agent") and its process ID; empty and 0 when it cannot be told.
    struct Holder {
        QString role;
        qint64 pid = 0;
    };
    virtual Holder holder() const { return {}; }

signals:
    // Another process of this user connected to the running instance (the way the command line reaches
    // it); connections of other users never get here. The socket belongs to the guard and is deleted
    // once it disconnects; a receiver that keeps it longer takes it over with setParent().
    void userConnected(QLocalSocket* socket);
};

} // namespace pinkeys
