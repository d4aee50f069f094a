/*
 * Starts a portal remote desktop session step by step and sends input events to it. start() runs
 * CreateSession, SelectDevices, SelectSources where screen casts are offered, and Start, each only
 * after the one before was granted, and keeps the streams that Start returns. PointerTargetOf
 * later maps desktop pixels onto those streams. The notify methods share one path that lets a
 * single call be in flight, and the destructor waits for the last of them before it closes the
 * session.
 */
#include "platform/linux/portal/RemoteDesktopSession.h"

#include "platform/linux/portal/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace pinkeys {
namespace {

constexpr char RemoteDesktopInterface[] = "org.freedesktop.portal.RemoteDesktop";
constexpr char ScreenCastInterface[] = "org.freedesktop.portal.ScreenCast";
constexpr char SessionInterface[] = "org.freedesktop.portal.Session";
// For the steps before Start; Start itself gets the caller's `approval` time, as it waits for the
// user.
constexpr std::chrono::milliseconds StepTimeout{10000};
// ScreenCast source type of SelectSources: monitors.
constexpr uint MonitorSources = 1;

// Reads a D-Bus structure of two integers, and gives (0, 0) for a missing or differently typed
// value.
QPoint PairOf(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>())
        return {};
    // Must be const: on a const QDBusArgument beginStructure() reads, while the non-const overload
    // is for writing.
    const QDBusArgument argument = value.value<QDBusArgument>();
    int first = 0;
    int second = 0;
    argument.beginStructure();
    argument >> first >> second;
    argument.endStructure();
    return {first, second};
}

} // namespace

std::optional<PortalPointerTarget> PointerTargetOf(QPoint pixel, QPoint primaryOrigin,
                                                   const std::vector<PortalStream>& streams) {
    // With no area to compare against, the pixel goes out as it is, without adding primaryOrigin.
    if (streams.size() == 1 && streams.front().area.isEmpty())
        return PortalPointerTarget{streams.front().node, QPointF(pixel)};
    // With the primary screen at (1920, 0), pixel (-100, 50) lies at (1820, 50) on the desktop. A
    // monitor with area (0, 0) 1920x1080 contains it, and the position in its stream is (1820,
    // 50). Where areas overlap, the first stream in the list wins.
    const QPoint onDesktop = pixel + primaryOrigin;
    for (const PortalStream& stream : streams) {
        if (stream.area.contains(onDesktop))
            return PortalPointerTarget{stream.node, QPointF(onDesktop - stream.area.topLeft())};
    }
    return std::nullopt;
}

std::vector<PortalStream> StreamsOfResults(const QVariant& streams) {
    std::vector<PortalStream> result;
    // A Start answer without streams ends here with an empty list, and PointerTargetOf then finds
    // no target for any position.
    if (!streams.canConvert<QDBusArgument>())
        return result;
    const QDBusArgument argument = streams.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        PortalStream stream;
        QVariantMap properties;
        argument.beginStructure();
        argument >> stream.node >> properties;
        argument.endStructure();
        // A stream without a size gets an empty area, the case PointerTargetOf tests for.
        stream.area = QRect(PairOf(properties.value(QStringLiteral("position"))),
                            QSize(PairOf(properties.value(QStringLiteral("size"))).x(),
                                  PairOf(properties.value(QStringLiteral("size"))).y()));
        result.push_back(stream);
    }
    argument.endArray();
    return result;
}

RemoteDesktopSession::RemoteDesktopSession(const QDBusConnection& bus, QString handle)
    : bus_(bus), handle_(std::move(handle)) {}

std::shared_ptr<RemoteDesktopSession> RemoteDesktopSession::start(const QDBusConnection& bus,
                                                                  std::chrono::milliseconds approval,
                                                                  QString* error, bool* refused) {
    // Fills `error` with the step and its cause, for example "Start: the portal answered 1". Only
    // response 1 counts as a refusal, at whichever step it comes; a timeout leaves `refused`
    // false, so the injector factory may try again.
    const auto fail = [&](const QString& step, const PortalReply& reply) {
        if (error)
            *error = reply.answered
                         ? QStringLiteral("%1: the portal answered %2").arg(step).arg(reply.response)
                         : QStringLiteral("%1: %2").arg(step, reply.error);
        if (refused)
            *refused = reply.answered && reply.response == 1;
        return nullptr;
    };
    if (refused)
        *refused = false;
    if (!bus.isConnected()) {
        if (error)
            *error = QStringLiteral("no session bus");
        return nullptr;
    }
    const QString token = NewPortalToken();
    PortalReply reply =
        CallPortalRequest(bus, QLatin1String(RemoteDesktopInterface), QStringLiteral("CreateSession"), {},
                          {{QStringLiteral("session_handle_token"), token}}, StepTimeout);
    if (!reply.granted())
        return fail(QStringLiteral("CreateSession"), reply);
    QString handle = reply.results.value(QStringLiteral("session_handle")).toString();
    // Without a handle in the results, the path is built from the token sent with CreateSession.
    if (handle.isEmpty())
        handle = PortalObjectPath(bus, QStringLiteral("session"), token);
    // Created as soon as the portal has a session, so that a failure in a later step destroys this
    // object, and its destructor closes the session on the portal. The constructor is private,
    // which rules out std::make_shared.
    std::shared_ptr<RemoteDesktopSession> session(new RemoteDesktopSession(bus, handle));
    const QVariant path = QVariant::fromValue(QDBusObjectPath(handle));
    reply = CallPortalRequest(bus, QLatin1String(RemoteDesktopInterface), QStringLiteral("SelectDevices"),
                              {path}, {{QStringLiteral("types"), Keyboard | Pointer}}, StepTimeout);
    if (!reply.granted())
        return fail(QStringLiteral("SelectDevices"), reply);
    // Absolute positions are given on a screen cast's streams; without the screen cast portal the
    // session still types and clicks where the pointer is.
    if (PortalProperty(bus, QLatin1String(ScreenCastInterface), QStringLiteral("AvailableSourceTypes"))
            .isValid()) {
        // Has to come before Start, which takes the sources chosen by then. `multiple` lets the
        // session have more than one monitor.
        reply = CallPortalRequest(
            bus, QLatin1String(ScreenCastInterface), QStringLiteral("SelectSources"), {path},
            {{QStringLiteral("types"), MonitorSources}, {QStringLiteral("multiple"), true}}, StepTimeout);
        if (!reply.granted())
            return fail(QStringLiteral("SelectSources"), reply);
    }
    reply = CallPortalRequest(bus, QLatin1String(RemoteDesktopInterface), QStringLiteral("Start"),
                              {path, QString()}, {}, approval);
    if (!reply.granted())
        return fail(QStringLiteral("Start"), reply);
    // A missing entry reads as 0.
    session->devices_ = reply.results.value(QStringLiteral("devices")).toUInt();
    session->streams_ = StreamsOfResults(reply.results.value(QStringLiteral("streams")));
    return session;
}

RemoteDesktopSession::~RemoteDesktopSession() {
    // After the last Notify call, so that a release still on its way is not lost with the session.
    if (unanswered_)
        unanswered_->waitForFinished();
    QDBusMessage close = QDBusMessage::createMethodCall(
        QLatin1String(PortalService), handle_, QLatin1String(SessionInterface), QStringLiteral("Close"));
    // Sent without waiting for a reply.
    bus_.send(close);
}

bool RemoteDesktopSession::isOpen() const {
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(PortalService), handle_,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    // The value of the property does not matter: a reply shows that the session object exists, an
    // error that it is gone. No reply within 2 s counts as not open too, and the injector factory
    // then starts a new session.
    get.setArguments({QLatin1String(SessionInterface), QStringLiteral("version")});
    return QDBusConnection(bus_).call(get, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

void RemoteDesktopSession::notify(const char* method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(PortalService), QLatin1String(PortalPath),
                                       QLatin1String(RemoteDesktopInterface), QLatin1String(method));
    // The session and an empty options map come first in each Notify method, followed by the
    // event's own arguments.
    QVariantList all{QVariant::fromValue(QDBusObjectPath(handle_)), QVariantMap()};
    all.append(arguments);
    call.setArguments(all);
    // Held while waiting as well, so that a second thread cannot slip its call in between the wait
    // and the send.
    const std::lock_guard lock(notifyMutex_);
    if (unanswered_ && !unanswered_->isFinished())
        unanswered_->waitForFinished();
    constexpr int AnswerTimeoutMs = 2000;
    // Kept for the next call or the destructor to wait on. The timeout bounds that wait to about 2
    // s if the portal does not answer; an error in the answer is not looked at.
    unanswered_ = bus_.asyncCall(call, AnswerTimeoutMs);
}

void RemoteDesktopSession::notifyKeysym(int keysym, bool pressed) {
    // The QVariant's type decides the D-Bus type, so the state is made a uint explicitly; a plain
    // int would go out as a signed integer and not match the method's signature.
    notify("NotifyKeyboardKeysym", {keysym, uint(pressed ? 1 : 0)});
}

void RemoteDesktopSession::notifyKeycode(int keycode, bool pressed) {
    notify("NotifyKeyboardKeycode", {keycode, uint(pressed ? 1 : 0)});
}

void RemoteDesktopSession::notifyButton(int button, bool pressed) {
    notify("NotifyPointerButton", {button, uint(pressed ? 1 : 0)});
}

void RemoteDesktopSession::notifyMotionAbsolute(uint stream, QPointF position) {
    // The coordinates are relative to the stream's top left corner, as PointerTargetOf gives them,
    // and go out as doubles.
    notify("NotifyPointerMotionAbsolute", {stream, position.x(), position.y()});
}

} // namespace pinkeys
