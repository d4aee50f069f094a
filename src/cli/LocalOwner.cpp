/*
 * Builds a set of device services inside the command's process and runs a verb's serving half
 * against it. Parts owns the objects, and owner_ holds plain pointers into it, which is the view a
 * verb gets through its OwnerCall. serve() first lets the device list settle, then starts the verb
 * and turns its possibly later answer into a return value by running a nested event loop.
 */
#include "cli/LocalOwner.h"

#include "automation/ScriptEngine.h"
#include "cli/CommandLine.h"
#include "cli/ExitCode.h"
#include "cli/OwnerCall.h"
#include "cli/Verb.h"
#include "core/LogLine.h"
#include "device/DeviceMaintenance.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "i18n/UiLanguage.h"
#include "keyconfig/PinProgrammer.h"
#include "keyconfig/PinSlots.h"
#include "platform/GlobalHotkey.h"
#include "platform/HidController.h"
#include "platform/linux/system/SystemClock.h"
#include "profile/PinRecordStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace pinkeys {

namespace {

// The language of the log lines (those of the command's own runs): the one of the locale, as the
// window's. Installed once, before the first line.
bool LogInChinese() {
    // A failed installation is only reported: the command goes on, and the returned flag still
    // follows the environment's language.
    const UiLanguage language = UiLanguageFromEnvironment();
    QString error;
    if (!InstallUiLanguage(*QCoreApplication::instance(), language, &error))
        std::fprintf(stderr, "pinkeys: %s\n", error.toLocal8Bit().constData());
    return language == UiLanguage::Chinese;
}

} // namespace

// Members are constructed in the order they are declared, whatever the initializer list says, and
// destroyed in reverse. The log takes the clock, the session takes the controller and the log, and
// the programmer takes the session, so a new member must be declared below everything its
// constructor uses.
struct LocalOwner::Parts {
    Parts(const CommandLineSetup& commandSetup, const CommandOptions& options)
        : setup(commandSetup), controller(setup.makeController(options.devsim)), log(clock),
          session(*controller, log, LogInChinese()), maintenance(session, log),
          engine(log, clock, setup.makeRunEnvironment(options.inputBackend, nullptr, log.queuedWriter())),
          programmer(session, log, pinSlots) {
        programmer.setRecord(&pinRecord);
        QObject::connect(&pinRecord, &PinRecordStore::writeFailed, &pinRecord, [](const QString& error) {
            std::fprintf(stderr, "pinkeys: cannot keep the record of programmed pins: %s\n",
                         error.toLocal8Bit().constData());
        });
        session.setIdentifyOnRebuild(false);
        if (options.verbose)
            QObject::connect(&log, &EventLog::recorded, &log, [](const LogRecord& record) {
                std::fprintf(stderr, "%s\n",
                             FormatLogLine(record.time, record.text).toLocal8Bit().constData());
            });
        QObject::connect(&session, &DeviceSession::devicesChanged, &session, [this] { listed = true; });
    }
    // Runs are stopped in the destructor's body, while the members are still alive.
    ~Parts() { engine.stopAll(); }

    void armEmergencyStop() {
        // A second call keeps the key already made; a setup without makeHotkey leaves the engine
        // without one.
        if (hotkey || !setup.makeHotkey)
            return;
        hotkey = setup.makeHotkey();
        engine.useEmergencyStopKey(*hotkey);
    }

    const CommandLineSetup& setup;
    SystemClock clock;
    std::unique_ptr<HidController> controller;
    EventLog log;
    DeviceSession session;
    DeviceMaintenance maintenance;
    ScriptEngine engine;
    PinSlots pinSlots;
    PinRecordStore pinRecord;
    PinProgrammer programmer;
    // Made for the first run only: a command that runs no script grabs no key.
    std::unique_ptr<GlobalHotkey> hotkey;
    bool listed = false;
};

LocalOwner::LocalOwner(const CommandLineSetup& setup, const CommandOptions& options)
    : parts_(std::make_unique<Parts>(setup, options)) {
    owner_.kind = QStringLiteral("command");
    owner_.controller = parts_->controller.get();
    owner_.session = &parts_->session;
    owner_.log = &parts_->log;
    owner_.maintenance = &parts_->maintenance;
    owner_.engine = &parts_->engine;
    owner_.programmer = &parts_->programmer;
    owner_.pinRecord = &parts_->pinRecord;
    owner_.clock = &parts_->clock;
    owner_.armEmergencyStop = [this] { parts_->armEmergencyStop(); };
}

LocalOwner::~LocalOwner() = default;

void LocalOwner::waitUntilListed(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes the wait below at the deadline when nothing else happens.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(timeoutMs);
    // `listed` stays true after the first devicesChanged, so settling() decides from then on.
    // Running out of time is not reported: the caller goes on with the devices known by then.
    while (!(parts_->listed && !parts_->controller->settling()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

OwnerReply LocalOwner::serve(const Verb& verb, const QJsonObject& request) {
    waitUntilListed();
    OwnerReply answer;
    bool done = false;
    QEventLoop loop;
    auto* call = new OwnerCall(
        request, owner_,
        [&answer, &done, &loop](const OwnerReply& reply) {
            answer = reply;
            done = true;
            loop.quit();
        },
        &parts_->log);
    try {
        verb.serve(*call);
    } catch (const std::exception& error) {
        call->fail(ExitFailed, QString::fromUtf8(error.what()));
    }
    // A verb may answer before its serve function returns. quit() has no effect on a loop that is
    // not yet running, so entering exec() then would wait for an answer already given.
    if (!done)
        loop.exec();
    // The callback holds references to this function's locals, so an unfinished call must not
    // outlive it.
    if (!done) {
        // The event loop was ended (a signal asked the command to end) before the answer.
        delete call;
        return {ExitFailed, QStringLiteral("stopped before the end"), {}};
    }
    return answer;
}

} // namespace pinkeys
