/*
 * Binds two global shortcuts through the desktop portal over D-Bus and turns its Activated signal
 * into Qt signals. The first registerKey() runs bind(), which subscribes, creates a session and
 * binds both shortcuts together; later calls only look up the result in bound_. Registering and
 * unregistering a key afterwards talk to nobody: they decide which activations are passed on. The
 * destructor closes the session, if there is one.
 */
#include "platform/linux/portal/PortalGlobalHotkey.h"

#include "platform/linux/portal/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>

namespace pinkeys {
namespace {

constexpr char ShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";

// One shortcut of BindShortcuts: (sa{sv}).
struct Shortcut {
    QString id;
    QVariantMap properties;
};

// Writes the members in the order of the D-Bus signature; the reading operator below must keep the
// same order.
QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace pinkeys

// Has to stand outside the namespace and before the first use of the type in a QVariant.
Q_DECLARE_METATYPE(pinkeys::Shortcut)

namespace pinkeys {

PortalGlobalHotkey::PortalGlobalHotkey(QDBusConnection bus, std::chrono::milliseconds timeout,
                                       QObject* parent)
    : GlobalHotkey(parent), bus_(std::move(bus)), timeout_(timeout) {
    // QtDBus can only marshal types registered with it, and the list needs a registration of its
    // own besides its element.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
}

PortalGlobalHotkey::~PortalGlobalHotkey() {
    if (session_.isEmpty())
        return;
    // The arguments must match those of the connect() in bind(), including the owner name stored
    // there.
    bus_.disconnect(portalOwner_, QLatin1String(PortalPath), QLatin1String(ShortcutsInterface),
                    QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    // send() does not wait for an answer, so destruction is not held up by the portal.
    bus_.send(QDBusMessage::createMethodCall(QLatin1String(PortalService), session_,
                                             QStringLiteral("org.freedesktop.portal.Session"),
                                             QStringLiteral("Close")));
}

// These identifiers go out in BindShortcuts and come back in its reply and in Activated, so all of
// them are made here. Every key other than F9 gets the second one.
QString PortalGlobalHotkey::ShortcutId(HotKey key) {
    return key == HotKey::F9 ? QStringLiteral("identify") : QStringLiteral("emergency-stop");
}

bool PortalGlobalHotkey::bind() {
    // Set before anything can fail: after a refusal the next registerKey() must not ask the
    // desktop again.
    tried_ = true;
    const QString token = NewPortalToken();
    // Subscribed before the session exists, so that no activation is missed; by the portal's unique name,
    // which the bus checks, as QtDBus learns the owner of a well-known name only a moment later.
    const QDBusReply<QString> owner = bus_.interface()->serviceOwner(QLatin1String(PortalService));
    portalOwner_ = owner.isValid() ? owner.value() : QLatin1String(PortalService);
    bus_.connect(portalOwner_, QLatin1String(PortalPath), QLatin1String(ShortcutsInterface),
                 QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    PortalReply reply =
        CallPortalRequest(bus_, QLatin1String(ShortcutsInterface), QStringLiteral("CreateSession"), {},
                          {{QStringLiteral("session_handle_token"), token}}, timeout_);
    if (!reply.granted()) {
        // A request that was answered but not granted gets a fixed text; otherwise the error of
        // the call itself is kept.
        lastError_ =
            reply.answered ? QStringLiteral("the desktop refused the shortcuts session") : reply.error;
        return false;
    }
    // Stored before the shortcuts are bound, so the destructor closes the session even if binding
    // fails.
    session_ = reply.results.value(QStringLiteral("session_handle")).toString();
    // Without a handle in the reply, the path is worked out from the token that was sent as
    // session_handle_token.
    if (session_.isEmpty())
        session_ = PortalObjectPath(bus_, QStringLiteral("session"), token);
    // Both go in one call, whichever key was asked for, because the portal lets a session bind its
    // shortcuts only once. The trigger is a preference; the desktop may assign another.
    const QList<Shortcut> shortcuts{
        {ShortcutId(HotKey::F9),
         {{QStringLiteral("description"), tr("询问设备的身份")},
          {QStringLiteral("preferred_trigger"), QStringLiteral("F9")}}},
        {ShortcutId(HotKey::Pause),
         {{QStringLiteral("description"), tr("停止所有正在运行的脚本")},
          {QStringLiteral("preferred_trigger"), QStringLiteral("Pause")}}},
    };
    reply = CallPortalRequest(
        bus_, QLatin1String(ShortcutsInterface), QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()}, {},
        timeout_);
    if (!reply.granted()) {
        lastError_ = reply.answered ? QStringLiteral("the desktop did not bind the shortcuts") : reply.error;
        return false;
    }
    // A desktop that answers without the list has bound what it was asked for.
    const QVariant boundValue = reply.results.value(QStringLiteral("shortcuts"));
    if (!boundValue.isValid()) {
        bound_ = {ShortcutId(HotKey::F9), ShortcutId(HotKey::Pause)};
    } else if (boundValue.canConvert<QDBusArgument>()) {
        // The desktop may bind only some of the shortcuts. Just those it names get into bound_,
        // and registerKey() fails for the rest.
        QList<Shortcut> bound;
        boundValue.value<QDBusArgument>() >> bound;
        for (const Shortcut& shortcut : bound)
            bound_.insert(shortcut.id);
    }
    lastError_.clear();
    return true;
}

bool PortalGlobalHotkey::registerKey(HotKey key) {
    // The result can be ignored: a failed bind() leaves bound_ empty, so the lookup below returns
    // false.
    if (!tried_)
        bind();
    if (!bound_.count(ShortcutId(key)))
        return false;
    registered_.insert(key);
    return true;
}

void PortalGlobalHotkey::unregisterKey(HotKey key) {
    // The desktop keeps the shortcut bound; its activations are merely dropped from now on, and
    // registering again needs no new request.
    registered_.erase(key);
}

void PortalGlobalHotkey::onActivated(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // The signal carries the session handle and then the shortcut's identifier. The size is
    // checked before either is read, and activations of another session are ignored.
    if (arguments.size() < 2 || qvariant_cast<QDBusObjectPath>(arguments[0]).path() != session_)
        return;
    const QString shortcut = arguments[1].toString();
    if (shortcut == ShortcutId(HotKey::F9) && registered_.count(HotKey::F9))
        emit activated();
    else if (shortcut == ShortcutId(HotKey::Pause) && registered_.count(HotKey::Pause))
        emit pauseActivated();
}

bool PortalOffersGlobalShortcuts(const QDBusConnection& bus) {
    // The connection is tested first, so no property is asked for on a dead bus. Any readable
    // version will do; its number is not compared.
    return bus.isConnected() &&
           PortalProperty(bus, QLatin1String(ShortcutsInterface), QStringLiteral("version")).isValid();
}

} // namespace pinkeys
