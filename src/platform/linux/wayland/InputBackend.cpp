/*
 * Decides how keys and clicks get into the desktop and words the log line that explains the
 * choice. GatherSessionEnvironment() does the probing of variables, /dev/uinput, portal and
 * compositor; ChooseInputBackend() then works from that snapshot and the forced backend alone.
 * ParseInputBackendOption() turns a command-line value into a backend that can be forced, matching
 * it against the names InputBackendName() gives out.
 */
#include "platform/linux/wayland/InputBackend.h"

#include "platform/linux/portal/PortalRequest.h"
#include "platform/linux/wayland/WaylandConnection.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pinkeys {
namespace {

// Gives the free functions here a tr() under the translation context "InputBackend"; translations
// are looked up by that context, so renaming it loses them.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(InputBackend)
};

// What the desktop offers beyond uinput, for the advice about a better choice.
QString DesktopHint(const SessionEnvironment& session) {
    // XDG_CURRENT_DESKTOP may list several names, such as "ubuntu:GNOME"; lower case and
    // contains() still find "gnome" in it. Other desktops get no hint.
    const QString desktop = session.currentDesktop.toLower();
    if (desktop.contains(QLatin1String("sway")) || desktop.contains(QLatin1String("hyprland")) ||
        desktop.contains(QLatin1String("wlroots")) || desktop.contains(QLatin1String("river")))
        return Text::tr("（此合成器未提供wlroots虚拟键盘与虚拟指针协议）");
    if (desktop.contains(QLatin1String("gnome")) || desktop.contains(QLatin1String("kde")))
        return Text::tr(
            "（或安装提供远程桌面的桌面门户，如xdg-desktop-portal-gnome或xdg-desktop-portal-kde）");
    return {};
}

QString EnableUinputAdvice(const SessionEnvironment& session) {
    return Text::tr("允许写入/dev/uinput（安装70-pinkeys-uinput.rules，见README）后可在所有窗口中输入") +
           DesktopHint(session);
}

} // namespace

bool WaylandSessionOf(const SessionEnvironment& session) {
    const QString type = session.sessionType.trimmed().toLower();
    if (type == QLatin1String("wayland"))
        return true;
    if (type == QLatin1String("x11"))
        return false;
    // An empty type, or one such as "tty", decides nothing: with WAYLAND_DISPLAY set to
    // "wayland-0" the session counts as Wayland. A type of "x11" has already won over that
    // variable.
    return !session.waylandDisplay.isEmpty();
}

bool OffersWlrootsInput(const SessionEnvironment& session) {
    // Both are needed: with the keyboard manager alone there would be no way to move the pointer
    // or click, so one without the other counts as no offer.
    return session.waylandGlobals.contains(QLatin1String("zwp_virtual_keyboard_manager_v1")) &&
           session.waylandGlobals.contains(QLatin1String("zwlr_virtual_pointer_manager_v1"));
}

InputBackendChoice ChooseInputBackend(const SessionEnvironment& session, std::optional<InputBackend> forced) {
    const bool wayland = WaylandSessionOf(session);
    InputBackendChoice choice;
    if (forced == InputBackend::XTest) {
        choice.backend = InputBackend::XTest;
        choice.logLine = Text::tr("模拟输入：XTest（由--input-backend指定）");
        return choice;
    }
    if (forced == InputBackend::Portal) {
        // A forced portal that is missing goes straight to XTest, unlike a forced wlroots, which
        // falls back to the session's own order.
        choice.backend = session.portalRemoteDesktop ? InputBackend::Portal : InputBackend::XTest;
        choice.logLine = session.portalRemoteDesktop
                             ? Text::tr("模拟输入：远程桌面门户（由--input-backend指定）")
                             : Text::tr("模拟输入：桌面门户没有提供远程桌面，改用XTest");
        return choice;
    }
    if (forced == InputBackend::Wlroots) {
        if (OffersWlrootsInput(session)) {
            choice.backend = InputBackend::Wlroots;
            choice.logLine = Text::tr("模拟输入：wlroots虚拟键盘与虚拟指针（由--input-backend指定）");
            return choice;
        }
        // The nested call passes nullopt, so it skips the forced branches and cannot come back
        // here. Its backend and `better` are kept; the refusal is only put in front of its log
        // line.
        choice = ChooseInputBackend(session, std::nullopt);
        choice.logLine =
            Text::tr("模拟输入：无法使用wlroots（合成器未提供虚拟键盘与虚拟指针协议），改用会话的选择。") +
            choice.logLine;
        return choice;
    }
    // The compositor's own devices need no rights beyond the session's, and the compositor hands the
    // layout the tool types with to the window: preferred to uinput where offered.
    if (wayland && !forced && OffersWlrootsInput(session)) {
        choice.backend = InputBackend::Wlroots;
        choice.logLine = Text::tr("模拟输入：wlroots虚拟键盘与虚拟指针（合成器提供，无需额外权限）");
        return choice;
    }
    // uinput outranks the portal, so the portal is taken only when /dev/uinput did not open. With
    // neither, the next branch ends in XTest with advice.
    if (wayland && !forced && !session.uinputOpens && session.portalRemoteDesktop) {
        choice.backend = InputBackend::Portal;
        choice.logLine = Text::tr("模拟输入：远程桌面门户（Wayland会话，首次运行脚本时桌面会请求允许）");
        return choice;
    }
    // A forced uinput is tried in an X11 session too; unforced, only Wayland sessions enter here.
    if (forced == InputBackend::Uinput || (wayland && !forced)) {
        if (session.uinputOpens) {
            choice.backend = InputBackend::Uinput;
            choice.logLine = forced ? Text::tr("模拟输入：uinput（由--input-backend指定）")
                                    : Text::tr("模拟输入：uinput（Wayland会话）");
            return choice;
        }
        choice.backend = InputBackend::XTest;
        choice.better = EnableUinputAdvice(session);
        // The two-argument arg() fills %1 and %2 in one pass, so text like "%2" inside the
        // system's error message would not be replaced.
        choice.logLine =
            (forced ? Text::tr("模拟输入：无法使用uinput（无法打开/dev/uinput：%1），改用XTest；%2")
                    : Text::tr(
                          "模拟输入：XTest，在Wayland会话中只能输入到X11窗口（无法打开/dev/uinput：%1）；%2"))
                .arg(session.uinputError, choice.better);
        return choice;
    }
    // By now nothing is forced and the session is not Wayland. Without DISPLAY the backend is
    // still XTest; just the log line tells that input is unavailable.
    choice.backend = InputBackend::XTest;
    choice.logLine = session.x11Display.isEmpty() && !wayland
                         ? Text::tr("模拟输入：不可用，既没有X11显示也没有Wayland会话")
                         : Text::tr("模拟输入：XTest（X11会话）");
    return choice;
}

QString InputBackendName(InputBackend backend) {
    switch (backend) {
    case InputBackend::XTest:
        return QStringLiteral("xtest");
    case InputBackend::Uinput:
        return QStringLiteral("uinput");
    case InputBackend::Wlroots:
        return QStringLiteral("wlroots");
    case InputBackend::Portal:
        return QStringLiteral("portal");
    }
    return {};
}

// Matches exactly, case included: "uinput" is found, "Uinput" is not. A backend left out of this
// list cannot be named.
std::optional<InputBackend> InputBackendFromName(const QString& name) {
    for (const InputBackend backend :
         {InputBackend::XTest, InputBackend::Uinput, InputBackend::Wlroots, InputBackend::Portal}) {
        if (name == InputBackendName(backend))
            return backend;
    }
    return std::nullopt;
}

std::optional<InputBackend> ParseInputBackendOption(const QString& name, QString* error) {
    QStringList available;
    for (const InputBackend backend :
         {InputBackend::XTest, InputBackend::Uinput, InputBackend::Wlroots, InputBackend::Portal}) {
        if (IsImplemented(backend))
            available << InputBackendName(backend);
    }
    // takeLast() needs a non-empty list, so at least one backend must be implemented. With all
    // four, "portal" is taken off and the rest joined in front: "xtest, uinput, wlroots or
    // portal".
    const QString last = available.takeLast();
    const QString choices =
        available.isEmpty() ? last : available.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
    const std::optional<InputBackend> backend = InputBackendFromName(name);
    // `error` must point to a string: it is written on either failure and left alone on success.
    if (!backend)
        *error = QStringLiteral("--input-backend: '%1' is not an input backend; use %2").arg(name, choices);
    else if (!IsImplemented(*backend))
        *error = QStringLiteral("--input-backend: '%1' is not available in this version; use %2")
                     .arg(name, choices);
    return backend && IsImplemented(*backend) ? backend : std::nullopt;
}

bool IsImplemented(InputBackend backend) {
    return backend == InputBackend::XTest || backend == InputBackend::Uinput ||
           backend == InputBackend::Wlroots || backend == InputBackend::Portal;
}

SessionEnvironment GatherSessionEnvironment() {
    SessionEnvironment session;
    session.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    session.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    session.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    session.x11Display = qEnvironmentVariable("DISPLAY");
    const int fd = ::open("/dev/uinput", O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        session.uinputOpens = true;
        ::close(fd);
    } else {
        // errno has to be read before another system call can change it.
        session.uinputError = QString::fromLocal8Bit(std::strerror(errno));
    }
    // WaylandSessionOf() reads sessionType and waylandDisplay, so both must be filled before this.
    if (WaylandSessionOf(session))
        session.portalRemoteDesktop = PortalOffersRemoteDesktop(QDBusConnection::sessionBus());
    // Goes by the variable alone, so the compositor is asked even where the session type says
    // "x11".
    if (!session.waylandDisplay.isEmpty()) {
        QString error;
        session.waylandGlobals = ProbeWaylandGlobals(std::chrono::milliseconds(500), &error);
    }
    return session;
}

} // namespace pinkeys
