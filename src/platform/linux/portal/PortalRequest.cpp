/*
 * Wraps the portal's request pattern, in which a method returns a handle at once and the result
 * follows as a Response signal, into one blocking call. CallPortalRequest makes a token, derives
 * the request's object path from it, subscribes there, sends the call and then runs a local event
 * loop until the signal, the timer or the application's exit ends it. The property helpers need no
 * Request object and use a plain blocking call.
 */
#include "platform/linux/portal/PortalRequest.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <atomic>

namespace pinkeys {
namespace {

constexpr char RequestInterface[] = "org.freedesktop.portal.Request";

// Takes the Response signal of one request to the waiting loop.
class ResponseCatcher : public QObject {
    Q_OBJECT
public:
    // Starts out unanswered, so granted() is false until onResponse has run.
    PortalReply reply;
    QEventLoop loop;

public slots:
    void onResponse(uint response, const QVariantMap& results) {
        reply.answered = true;
        reply.response = response;
        reply.results = results;
        loop.quit();
    }
};

} // namespace

QString NewPortalToken() {
    static std::atomic<unsigned> counter{0};
    // The atomic increment gives threads different tokens; the first one is pinkeys1.
    return QStringLiteral("pinkeys%1").arg(++counter);
}

QString PortalObjectPath(const QDBusConnection& bus, const QString& kind, const QString& token) {
    QString sender = bus.baseService();
    // The path element is the connection's unique name without its colon and with underscores for
    // dots, as object paths allow neither. For :1.42, kind request and token pinkeys1 the path is
    // /org/freedesktop/portal/desktop/request/1_42/pinkeys1.
    sender.remove(0, sender.startsWith(u':') ? 1 : 0);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/%1/%2/%3").arg(kind, sender, token);
}

PortalReply CallPortalRequest(const QDBusConnection& bus, const QString& interface, const QString& method,
                              const QVariantList& arguments, QVariantMap options,
                              std::chrono::milliseconds timeout) {
    QDBusConnection connection = bus;
    const QString token = NewPortalToken();
    options.insert(QStringLiteral("handle_token"), token);
    ResponseCatcher catcher;
    const QString expected = PortalObjectPath(bus, QStringLiteral("request"), token);
    const auto subscribe = [&](const QString& path) {
        // The signature in SLOT must match onResponse as declared, since Qt looks the slot up by
        // that text at run time.
        return connection.connect(QLatin1String(PortalService), path, QLatin1String(RequestInterface),
                                  QStringLiteral("Response"), &catcher, SLOT(onResponse(uint, QVariantMap)));
    };
    const auto unsubscribe = [&](const QString& path) {
        connection.disconnect(QLatin1String(PortalService), path, QLatin1String(RequestInterface),
                              QStringLiteral("Response"), &catcher, SLOT(onResponse(uint, QVariantMap)));
    };
    if (!subscribe(expected)) {
        catcher.reply.error = connection.lastError().message();
        return catcher.reply;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(PortalService),
                                                       QLatin1String(PortalPath), interface, method);
    // The options go last, after the method's own arguments, and already hold the handle_token
    // that `expected` was built from.
    QVariantList all = arguments;
    all.append(options);
    call.setArguments(all);
    const QDBusMessage answer = connection.call(call, QDBus::Block, static_cast<int>(timeout.count()));
    // Without a handle there is no request to wait for. The subscription is taken back, and the
    // error's name stands in where it has no message.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        unsubscribe(expected);
        catcher.reply.error = answer.errorMessage().isEmpty() ? answer.errorName() : answer.errorMessage();
        return catcher.reply;
    }
    // A portal that names the request otherwise is followed on the path it gave.
    const QString handle = qvariant_cast<QDBusObjectPath>(answer.arguments().first()).path();
    // Keeps the path now subscribed, so that the unsubscribe at the end hits the right one.
    QString watched = expected;
    if (!handle.isEmpty() && handle != expected) {
        unsubscribe(expected);
        subscribe(handle);
        watched = handle;
    }
    // A quit() that comes before exec() has no effect on it, so the loop must not be entered once
    // the answer is in.
    if (!catcher.reply.answered) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &catcher.loop, &QEventLoop::quit);
        // The tool's exit does not wait for the user's answer (a dialog of the desktop may still be up).
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &catcher.loop, &QEventLoop::quit);
        // Starts afresh after the blocking call, so the call and the wait for the user each have
        // `timeout` to themselves.
        timer.start(timeout);
        catcher.loop.exec();
    }
    unsubscribe(watched);
    if (!catcher.reply.answered)
        catcher.reply.error = QStringLiteral("no answer from the desktop portal within %1 s")
                                  .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
    return catcher.reply;
}

QVariant PortalProperty(const QDBusConnection& bus, const QString& interface, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(PortalService), QLatin1String(PortalPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({interface, name});
    const QDBusMessage answer = QDBusConnection(bus).call(get, QDBus::Block, 2000);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return {};
    // Get returns its value wrapped in a D-Bus variant, which has to be unwrapped once more to
    // reach the property itself.
    return qvariant_cast<QDBusVariant>(answer.arguments().first()).variant();
}

bool PortalOffersRemoteDesktop(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return false;
    const QVariant types = PortalProperty(bus, QStringLiteral("org.freedesktop.portal.RemoteDesktop"),
                                          QStringLiteral("AvailableDeviceTypes"));
    constexpr uint KeyboardAndPointer = 3;
    // Both bits must be set: 7 & 3 is 3 and passes, 1 & 3 is 1 and does not. The validity check
    // covers a portal that gave no answer.
    return types.isValid() && (types.toUInt() & KeyboardAndPointer) == KeyboardAndPointer;
}

} // namespace pinkeys

#include "PortalRequest.moc"
