#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>

namespace pinkeys {

// The desktop portal's bus name and object.
inline constexpr char PortalService[] = "org.freedesktop.portal.Desktop";
inline constexpr char PortalPath[] = "/org/freedesktop/portal/desktop";

// The end of a portal request: whether it was answered, the portal's response (0 granted, 1 cancelled by
// the user, 2 ended otherwise) with its results, or why there was no answer.
struct PortalReply {
    bool answered = false;
    uint response = 2;
    QVariantMap results;
    QString error;
    bool granted() const { return answered && response == 0; }
};

// Calls a portal method that answers through a Request object: `arguments` come first, then `options`
// with a fresh handle_token, and the Response signal of the request is awaited (subscribed before the
// call, so that no answer is missed) in a local event loop of the calling thread, at most `timeout` and
// not beyond the application's aboutToQuit (the tool's exit waits for no answer of the user's).
PortalReply CallPortalRequest(const QDBusConnection& bus, const QString& interface, const QString& method,
                              const QVariantList& arguments, QVariantMap options,
                              std::chrono::milliseconds timeout);

// A token for handle_token and session_handle_token options: unique in the process.
QString NewPortalToken();

// The object a request or session of this connection gets for a token.
QString PortalObjectPath(const QDBusConnection& bus, const QString& kind, const QString& token);

// The value of a portal interface's property; an invalid QVariant when the portal or interface is not there.
QVariant PortalProperty(const QDBusConnection& bus, const QString& interface, const QString& name);

// Whether the portal offers remote desktop sessions with keyboard and pointer.
bool PortalOffersRemoteDesktop(const QDBusConnection& bus);

} // namespace pinkeys
