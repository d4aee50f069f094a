#include "app/CompositionRoot.h"

#include "app/AppOptions.h"
#include "app/DefaultAppDir.h"
#include "app/FormCreate.h"
#include "app/LogFileWriter.h"
#include "app/PinkeysApplication.h"
#include "app/ProgramEntry.h"
#include "app/SetUnlockPassword.h"
#include "app/TPasswordDlg.h"
#include "app/TrayResidence.h"
#include "app/UnlockPassword.h"
#include "automation/ScriptEngine.h"
#include "cli/CommandLine.h"
#include "cli/DeviceOwner.h"
#include "cli/HandOverServer.h"
#include "core/LogLine.h"
#include "device/DeviceIds.h"
#include "device/DeviceMaintenance.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "i18n/UiLanguage.h"
#include "keyconfig/PinBatch.h"
#include "keyconfig/PinProgrammer.h"
#include "keyconfig/PinSlots.h"
#include "picker/PickerCallers.h"
#include "platform/AppPaths.h"
#include "platform/linux/devsim/DevsimHidController.h"
#include "platform/linux/hid/HidrawController.h"
#include "platform/linux/portal/PortalGlobalHotkey.h"
#include "platform/linux/qt/FontConfigPreload.h"
#include "platform/linux/qt/PortalScreenCapture.h"
#include "platform/linux/qt/QtDialogs.h"
#include "platform/linux/qt/QtScreenCapture.h"
#include "platform/linux/qt/QtTrayIcon.h"
#include "platform/linux/system/DesktopProgramLauncher.h"
#include "platform/linux/system/LockFileInstanceGuard.h"
#include "platform/linux/system/QuitOnSignals.h"
#include "platform/linux/system/SteadyThreadClock.h"
#include "platform/linux/system/SystemClock.h"
#include "platform/linux/system/UserInstanceGuard.h"
#include "platform/linux/wayland/SessionInjectors.h"
#include "platform/linux/x11/X11GlobalHotkey.h"
#include "profile/PinRecordStore.h"
#include "profile/ProfileApplier.h"
#include "ui/DeviceListBinding.h"
#include "ui/KeyConfigBinding.h"
#include "ui/MaintenanceBinding.h"
#include "ui/ProfileBinding.h"
#include "ui/ScriptEditorBinding.h"
#include "ui/TForm1.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>

#include <cstdio>
#include <memory>
#include <mutex>

namespace pinkeys {
namespace {

constexpr bool UiIsChinese = PINKEYS_UI_IS_CHINESE != 0;
constexpr int BadUsageExitCode = 2;

void PrintError(const QString& text) {
    std::fprintf(stderr, "pinkeys: %s\n", text.toLocal8Bit().constData());
}

std::unique_ptr<HidController> MakeHidController(const AppOptions& options) {
    if (options.devsim)
        return std::make_unique<DevsimHidController>();
    return std::make_unique<HidrawController>(HidIds{DeviceVendorId, DeviceProductId});
}

// Sets the app folder: --app-dir, or the default one, made when it does not exist yet. A folder that
// cannot be made is reported and the tool starts anyway: only saving pin scripts needs it, and that
// reports its own error.
void SetUpAppDir(const AppOptions& options) {
    QString dir = options.appDir;
    if (dir.isEmpty()) {
        const QString executableDir = QCoreApplication::applicationDirPath();
        dir = DefaultAppDir(executableDir, QFileInfo(executableDir).isWritable(), InstallBinDirs(),
                            qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
        if (!QDir().mkpath(dir))
            PrintError(QStringLiteral("cannot make the app folder '%1'").arg(dir));
    }
    SetAppDirOverride(dir);
}

// Script runs of the command line and the agent: the session's injectors, clicks placed on the X
// display's screens.
RunEnvironment CommandRunEnvironment(std::optional<InputBackend> forced, QString* logLine,
                                     std::function<void(const QString& line)> later) {
    const auto launcher = std::make_shared<DesktopProgramLauncher>();
    const auto clock = std::make_shared<SteadyThreadClock>();
    if (logLine != nullptr) {
        SessionInjectors injectors = ChooseSessionInjectors(forced, X11PointerArea, std::move(later));
        *logLine = injectors.logLine;
        return {std::move(injectors.factory), launcher, clock};
    }
    struct Chosen {
        std::once_flag once;
        InputInjectorFactory factory;
    };
    auto chosen = std::make_shared<Chosen>();
    InputInjectorFactory lazy = [chosen, forced,
                                 later = std::move(later)]() -> std::unique_ptr<InputInjector> {
        std::call_once(chosen->once, [&] {
            SessionInjectors injectors = ChooseSessionInjectors(forced, X11PointerArea, later);
            chosen->factory = std::move(injectors.factory);
            if (later)
                later(injectors.logLine);
        });
        return chosen->factory();
    };
    return {std::move(lazy), launcher, clock};
}

// The hot keys: in a Wayland session whose desktop portal offers global shortcuts, the portal's (the X11
// grabs see only the keys pressed in X11 windows there; the desktop may ask the user when they are
// bound); else the X11 grabs. `portal` tells which.
std::unique_ptr<GlobalHotkey> MakeDesktopHotkey(bool* portal = nullptr) {
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE").trimmed().toLower();
    const bool wayland = type == QLatin1String("wayland") ||
                         (type != QLatin1String("x11") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    const bool usePortal = wayland && PortalOffersGlobalShortcuts(QDBusConnection::sessionBus());
    if (portal)
        *portal = usePortal;
    if (usePortal)
        return std::make_unique<PortalGlobalHotkey>(QDBusConnection::sessionBus(), std::chrono::minutes(1));
    return std::make_unique<X11GlobalHotkey>();
}

// What the command line uses: the hand-over socket of the window's instance lock, hidraw or simulated
// devices, and script runs with XTest input.
CommandLineSetup CommandSetup() {
    CommandLineSetup setup;
    setup.ownerSocketName = UserInstanceGuard::SocketName(QString::fromUtf16(InstanceLockName),
                                                          LockFileInstanceGuard::DefaultLockDir());
    setup.makeController = [](bool devsim) {
        AppOptions options;
        options.devsim = devsim;
        return MakeHidController(options);
    };
    setup.makeRunEnvironment = CommandRunEnvironment;
    setup.makeHotkey = [] { return MakeDesktopHotkey(); };
    setup.instanceLockName = QString::fromUtf16(InstanceLockName);
    setup.makeInstanceGuard = [](const QString& role) -> std::unique_ptr<InstanceGuard> {
        auto guard = std::make_unique<UserInstanceGuard>();
        guard->setRole(role);
        return guard;
    };
    setup.instanceLock = {setup.ownerSocketName, LockFileInstanceGuard::DefaultLockDir() + u'/' +
                                                     setup.instanceLockName + QStringLiteral(".lock")};
    setup.setUpAppDir = [] { SetUpAppDir(AppOptions{}); };
    return setup;
}

// Where clicks of the uinput pointer land: the screens' layout, kept up to date on the GUI thread; the
// reader it hands out may be called on any thread, also after this watcher has gone.
class ScreensPointerArea : public QObject {
public:
    ScreensPointerArea() : shared_(std::make_shared<Shared>()) {
        const auto watch = [this](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, &ScreensPointerArea::refresh);
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
            watch(screen);
            refresh();
        });
        connect(qApp, &QGuiApplication::screenRemoved, this, &ScreensPointerArea::refresh);
        connect(qApp, &QGuiApplication::primaryScreenChanged, this, &ScreensPointerArea::refresh);
        refresh();
    }
    std::function<PointerArea()> reader() const {
        return [shared = shared_] {
            const std::lock_guard lock(shared->mutex);
            return shared->area;
        };
    }

private:
    struct Shared {
        std::mutex mutex;
        PointerArea area;
    };
    void refresh() {
        PointerArea area;
        if (QScreen* primary = QGuiApplication::primaryScreen())
            area = {primary->virtualGeometry(), primary->geometry().topLeft()};
        const std::lock_guard lock(shared_->mutex);
        shared_->area = area;
    }
    std::shared_ptr<Shared> shared_;
};

// Makes the windows, runs the event loop until the main window is closed, and takes them down.
int RunWindows(PinkeysApplication& app, const AppOptions& options, LogFileWriter& logFile, Dialogs& dialogs,
               InstanceGuard& guard, const ProgramSeams& seams, FontConfigPreload& fontConfig) {
    // The seams first: whatever uses them is destroyed before them.
    SystemClock clock;
    const std::unique_ptr<HidController> controller = MakeHidController(options);
    bool portalHotkeys = false;
    const std::unique_ptr<GlobalHotkey> desktopHotkey = MakeDesktopHotkey(&portalHotkeys);
    GlobalHotkey& hotkey = *desktopHotkey;
    QtScreenCapture qtScreen;
    // Where Qt cannot read the screen (a Wayland desktop), the picker's snapshot comes from the portal;
    // the desktop may ask the user once before the first.
    PortalScreenCapture screen(
        qtScreen, [] { return QDBusConnection::sessionBus(); }, std::chrono::minutes(1));
    QtTrayIcon trayIcon;
    const UnlockPassword unlockPassword;
    // The core: the event log, the device session, pin programming, maintenance, the script engine.
    EventLog eventLog(clock);
    if (logFile.isOpen())
        QObject::connect(&eventLog, &EventLog::recorded, &eventLog, [&logFile](const LogRecord& record) {
            logFile.writeLine(FormatLogLine(record.time, record.text));
        });
    // The main window is made first of the windows: it is the application's main window. Its first text
    // measured needs the font configuration.
    fontConfig.wait();
    TForm1 form(UiIsChinese, eventLog);
    PinSlots pinSlots;
    DeviceSession session(*controller, eventLog, UiIsChinese);
    DeviceListBinding deviceList(form, session);
    QObject::connect(&hotkey, &GlobalHotkey::activated, &deviceList,
                     [&deviceList] { WndProcF9(deviceList); });
    // The record of every pin programmed, per device serial, in the user's state folder.
    PinRecordStore pinRecord;
    PinProgrammer programmer(session, eventLog, pinSlots);
    programmer.setRecord(&pinRecord);
    QObject::connect(&pinRecord, &PinRecordStore::writeFailed, &eventLog, [&eventLog](const QString& error) {
        eventLog.write(QCoreApplication::translate("PinProgrammer", "无法保存引脚记录：%1").arg(error));
    });
    PinBatch batch(session, eventLog, pinSlots, clock);
    batch.setRecord(&pinRecord);
    KeyConfigBinding keyConfig(form, programmer, batch, dialogs);
    ProfileApplier profileApplier(programmer, session, clock);
    ProfileBinding profiles(form, session, eventLog, pinRecord, profileApplier, dialogs);
    // The screen picker is made anew for every pick; its callers belong to the main window.
    new PickerCallers(form, dialogs, clock, screen);
    DeviceMaintenance maintenance(session, eventLog);
    MaintenanceBinding maintenanceBinding(form, maintenance);
    // The password dialog comes after the main window; the tray keeps the tool.
    TPasswordDlg passwordDlg;
    TrayResidence tray(form, trayIcon, passwordDlg, dialogs, unlockPassword);

    FormCreate(form, pinSlots, hotkey);
    // PC automation: script runs with XTest input, each on its own display connection, or with uinput or
    // wlroots devices shared by the runs; the runs the device asks for; Pause as the emergency stop; the
    // script editor of the window.
    const ScreensPointerArea pointerArea;
    // What becomes of a portal session is told on a run's thread; the engine, which holds the injectors,
    // goes before the event log.
    SessionInjectors injectors = ChooseSessionInjectors(
        options.inputBackend, pointerArea.reader(), [log = &eventLog](const QString& line) {
            QMetaObject::invokeMethod(
                log, [log, line] { log->write(line); }, Qt::QueuedConnection);
        });
    eventLog.write(injectors.logLine);
    if (portalHotkeys)
        eventLog.write(QCoreApplication::translate(
            "CompositionRoot", "热键：桌面门户的全局快捷键（F9询问设备身份，Pause紧急停止）"));
    ScriptEngine engine(eventLog, clock,
                        {std::move(injectors.factory), std::make_shared<DesktopProgramLauncher>(),
                         std::make_shared<SteadyThreadClock>()});
    QObject::connect(
        &session, &DeviceSession::scriptRequested, &engine,
        [&engine](DeviceSession::Id device, int pinCode) { engine.runPinScript(pinCode, device); });
    engine.useEmergencyStopKey(hotkey);
    ScriptEditorBinding scriptEditor(form, engine, dialogs, clock);
    // The commands of this user hand their device work to the window (pinkeys identify, stop, ...).
    DeviceOwner owner;
    owner.kind = QStringLiteral("window");
    owner.userPicksCurrent = true;
    owner.controller = controller.get();
    owner.session = &session;
    owner.log = &eventLog;
    owner.maintenance = &maintenance;
    owner.engine = &engine;
    owner.programmer = &programmer;
    owner.pinRecord = &pinRecord;
    owner.clock = &clock;
    owner.identifyCurrent = [&deviceList] { WndProcF9(deviceList); };
    HandOverServer handOver(guard, owner);
    tray.start(AppIcon());
    if (seams.windowsMade)
        seams.windowsMade(form);
    ShowMainWindow(form);
    const int exitCode = app.exec();
    FormDestroy(hotkey);
    return exitCode;
}

} // namespace

ProgramSeams ShippedSeams() {
    ProgramSeams seams;
    seams.makeDialogs = [] { return std::make_unique<QtDialogs>(); };
    return seams;
}

int RunPinkeys(int& argc, char** argv, const AppOptions& options, const ProgramSeams& seams) {
    LogFileWriter logFile;
    QString error;
    if (!options.logFile.isEmpty() && !logFile.open(options.logFile, &error)) {
        PrintError(QStringLiteral("cannot write the log file '%1': %2").arg(options.logFile, error));
        return BadUsageExitCode;
    }

    // Loaded beside Qt's connection to the display and the set-up below.
    FontConfigPreload fontConfig;
    PinkeysApplication app(argc, argv);
    // kill, Ctrl+C and logout end the program as closing the main window does.
    const QuitOnSignals quitOnSignals({SIGTERM, SIGINT, SIGHUP});
    // Before any text is translated: the application's name and every window speak the language.
    QString languageError;
    if (!InstallUiLanguage(app, options.language.value_or(UiLanguageFromEnvironment()), &languageError))
        PrintError(languageError);
    SetUpAppDir(options);
    // The name shown for the program by the desktop (taskbar, error boxes); the main window has its own
    // title.
    QCoreApplication::setApplicationName(QCoreApplication::translate("CompositionRoot", "USB按键配置软件"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PINKEYS_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("pinkeys"));
    QApplication::setWindowIcon(AppIcon());

    const std::unique_ptr<Dialogs> dialogs = seams.makeDialogs();
    app.setErrorDialogs(dialogs.get());
    UserInstanceGuard guard;
    guard.setRole(QString::fromLatin1(WindowRole));
    const int exitCode =
        ProgramEntry(guard, *dialogs, [&app, &options, &logFile, &dialogs, &guard, &seams, &fontConfig] {
            return RunWindows(app, options, logFile, *dialogs, guard, seams, fontConfig);
        });
    app.setErrorDialogs(nullptr);
    return exitCode;
}

int PinkeysMain(int argc, char** argv, const ProgramSeams& seams) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A command (pinkeys list, identify, ...) runs without a window.
    if (VerbIndex(arguments) >= 0)
        return RunCommandLine(argc, argv, CommandSetup());
    const OptionsOutcome outcome = ParseOptions(arguments);
    std::fputs(outcome.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(outcome.standardError.toLocal8Bit().constData(), stderr);
    if (!outcome.run)
        return outcome.exitCode;
    if (outcome.options.setUnlockPassword) {
        UnlockPassword setting;
        return SetUnlockPassword(setting);
    }
    return RunPinkeys(argc, argv, outcome.options, seams);
}

} // namespace pinkeys
