#pragma once

#include "platform/GlobalHotkey.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <set>

namespace pinkeys {

// The hot keys as shortcuts of the desktop portal's GlobalShortcuts session: "identify" (F9) and
// "emergency-stop" (Pause) are bound together at the first registration, with those keys as the
// preferred ones (the desktop may ask the user, or let them choose other keys in its settings); a
// registration then says whether the desktop bound the shortcut, and only registered keys raise their
// signal. The desktop, not this class, decides which key triggers a shortcut. GUI thread only.
class PortalGlobalHotkey : public GlobalHotkey {
    Q_OBJECT
public:
    PortalGlobalHotkey(QDBusConnection bus, std::chrono::milliseconds timeout, QObject* parent = nullptr);
    ~PortalGlobalHotkey() override;

    bool registerKey(HotKey key) override;
    void unregisterKey(HotKey key) override;

    // Why the shortcuts could not be bound; empty while they are (or before the first registration).
    QString lastError() const { return lastError_; }
    // The shortcut ids the portal uses.
    static QString ShortcutId(HotKey key);

private slots:
    // Activated(o session, s shortcut, t timestamp, a{sv} options).
    void onActivated(const QDBusMessage& message);

private:
    bool bind();

    QDBusConnection bus_;
    std::chrono::milliseconds timeout_;
    bool tried_ = false;
    QString portalOwner_;
    QString session_;
    std::set<QString> bound_;
    std::set<HotKey> registered_;
    QString lastError_;
};

// Whether the portal offers global shortcuts.
bool PortalOffersGlobalShortcuts(const QDBusConnection& bus);

} // namespace pinkeys
