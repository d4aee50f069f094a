/*
 * Picks the input backend for a session and returns a factory for it with the log line that tells
 * of the choice. The portal path needs no keymap and returns early. The uinput and wlroots paths
 * first need an XkbCharacterMap, read from the compositor or else compiled from the configured
 * rule names. XTest stands behind them all: as the fallback handed to the other factories, or as
 * the answer itself when no other backend fits.
 */
#include "platform/linux/wayland/SessionInjectors.h"

#include "platform/linux/portal/PortalInputInjector.h"
#include "platform/linux/wayland/UinputInjectorFactory.h"
#include "platform/linux/wayland/WaylandConnection.h"
#include "platform/linux/wayland/WlrootsInjectorFactory.h"
#include "platform/linux/wayland/XkbCharacterMap.h"
#include "platform/linux/wayland/XkbRuleNames.h"
#include "platform/linux/x11/XTestInputInjector.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <X11/Xlib.h>

#include <chrono>
#include <memory>

namespace pinkeys {
namespace {

// Gives the free functions below a tr() with the context SessionInjectors, as they belong to no
// QObject class.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(SessionInjectors)
};

// Only Failed puts `detail` into its line. The empty string at the end is for a value outside the
// four cases.
QString PortalEventLine(PortalSessionEvent event, const QString& detail) {
    switch (event) {
    case PortalSessionEvent::Started:
        return Text::tr("模拟输入：桌面已允许远程桌面会话");
    case PortalSessionEvent::Ended:
        return Text::tr("模拟输入：远程桌面会话已结束，将重新请求");
    case PortalSessionEvent::Refused:
        return Text::tr("模拟输入：用户拒绝了远程桌面会话，本次启动改用XTest");
    case PortalSessionEvent::Failed:
        return Text::tr("模拟输入：无法开始远程桌面会话（%1），本次运行改用XTest").arg(detail);
    }
    return {};
}

} // namespace

std::optional<XkbCharacterMap> CompositorCharacterMap() {
    // ConnectToCompositor tries wayland-0 when the variable is empty, so this check keeps a
    // session without WAYLAND_DISPLAY from reaching for that socket.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    // The compositor answers at once, as its clients expect.
    constexpr std::chrono::milliseconds CompositorAnswers{500};
    // The text is dropped here: a missing keymap only sends ChooseSessionInjectors on to the
    // configured layout.
    QString error;
    const QByteArray text = CompositorKeymap(CompositorAnswers, &error);
    if (text.isEmpty())
        return std::nullopt;
    return XkbCharacterMap::fromKeymapText(text, XkbCharacterMap::LocaleOfEnvironment(), &error);
}

SessionInjectors ChooseSessionInjectors(std::optional<InputBackend> forced, std::function<PointerArea()> area,
                                        std::function<void(const QString& line)> later) {
    InputInjectorFactory xtest = []() -> std::unique_ptr<InputInjector> {
        return XTestInputInjector::open();
    };
    const InputBackendChoice choice = ChooseInputBackend(GatherSessionEnvironment(), forced);
    if (choice.backend == InputBackend::Portal) {
        // An empty `later` is allowed; calling an empty std::function would throw
        // std::bad_function_call.
        auto report = [later = std::move(later)](PortalSessionEvent event, const QString& detail) {
            if (later)
                later(PortalEventLine(event, detail));
        };
        // The user reads the desktop's question before answering.
        constexpr std::chrono::minutes UserAnswers{2};
        return {MakePortalInjectorFactory([] { return QDBusConnection::sessionBus(); }, std::move(area),
                                          std::move(xtest), std::move(report), UserAnswers),
                choice.logLine};
    }
    if (choice.backend != InputBackend::Uinput && choice.backend != InputBackend::Wlroots)
        return {xtest, choice.logLine};
    QString line;
    std::optional<XkbCharacterMap> keymap = CompositorCharacterMap();
    if (keymap) {
        line = choice.logLine + Text::tr("，键盘布局：合成器的键盘布局");
    } else {
        const XkbRuleNames names = ConfiguredRuleNames(GatherConfiguredLayoutSources());
        QString error;
        keymap = XkbCharacterMap::fromNames(names, XkbCharacterMap::LocaleOfEnvironment(), &error);
        // Without a keymap there are no key codes to send, so XTest becomes the whole answer, and
        // the line names the backend given up and the reason.
        if (!keymap)
            return {xtest, Text::tr("模拟输入：无法使用%1（%2），改用XTest")
                               .arg(InputBackendName(choice.backend), error)};
        line = choice.logLine + Text::tr("，键盘布局：%1").arg(DescribeRuleNames(names));
    }
    // The map is read-only from here on, so it can be shared; `keymap` is moved from and must not
    // be used below.
    auto shared = std::make_shared<const XkbCharacterMap>(std::move(*keymap));
    if (choice.backend == InputBackend::Wlroots) {
        // The compositor answers at once; one that does not within two seconds is taken for gone.
        constexpr std::chrono::milliseconds CompositorAnswers{2000};
        return {MakeWlrootsInjectorFactory(std::move(shared), std::move(area), xtest, CompositorAnswers),
                line};
    }
    // The compositor takes up a new input device within a moment; the first run waits that long.
    constexpr std::chrono::milliseconds CompositorTakesUpDevices{200};
    return {MakeUinputInjectorFactory(std::move(shared), std::move(area), xtest, CompositorTakesUpDevices),
            line};
}

PointerArea X11PointerArea() {
    Display* display = XOpenDisplay(nullptr);
    // The default area has an empty desktop, for which AbsolutePosition answers (0, 0).
    if (display == nullptr)
        return {};
    PointerArea area;
    area.desktop = QRect(0, 0, DisplayWidth(display, DefaultScreen(display)),
                         DisplayHeight(display, DefaultScreen(display)));
    area.primaryOrigin = PrimaryMonitorOrigin(display);
    XCloseDisplay(display);
    return area;
}

} // namespace pinkeys
