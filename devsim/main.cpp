// pinkeys-devsim: publishes one simulated pinkeys device for `pinkeys --devsim` and takes commands on
// standard input.
#include "devsim/DevsimCommand.h"
#include "devsim/DevsimConsole.h"
#include "devsim/DevsimServer.h"
#include "devsim/StdinLineReader.h"
#include "platform/linux/system/QuitOnSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace pinkeys;

namespace {

// Gives exit status 2 for a wrong command line, apart from the 1 that main returns when the device
// cannot be published.
int usageError(const QString& text) {
    std::fprintf(stderr, "pinkeys-devsim: %s\n", text.toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pinkeys-devsim"));
    // SIGTERM, SIGINT and SIGHUP end the event loop, so that the socket is removed on the way out. Caught
    // before the socket exists: a signal that comes right after it appears still removes it.
    const QuitOnSignals quitOnSignals({SIGTERM, SIGINT, SIGHUP});

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulates one pinkeys device for `pinkeys --devsim`.\nCommands on standard input, "
                       "one per line: %1.\nEvery report the tool writes is printed as \"recv\" and its 64 "
                       "command bytes in hex.")
            .arg(devsimCommandSummary()));
    parser.addHelpOption();
    // Each of the four options has a default: without arguments the device is a standard board
    // with serial 0001, device ID 1 and firmware version 1.
    const QCommandLineOption board(QStringLiteral("board"),
                                   QStringLiteral("Board kind: standard, pro or infrared."),
                                   QStringLiteral("kind"), QStringLiteral("standard"));
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("USB serial number."),
                                    QStringLiteral("text"), QStringLiteral("0001"));
    const QCommandLineOption deviceId(QStringLiteral("device-id"), QStringLiteral("Device ID (32 bits)."),
                                      QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption firmware(QStringLiteral("firmware"),
                                      QStringLiteral("Firmware version (32 bits)."), QStringLiteral("n"),
                                      QStringLiteral("1"));
    parser.addOptions({board, serial, deviceId, firmware});
    // Exits the process itself after --help or an unknown option, so the code below sees only
    // options that parsed. Positional arguments are not an error to the parser and are refused
    // separately.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    FirmwareSettings settings;
    const QString kind = parser.value(board);
    // The comparison is exact and case-sensitive: "Pro" ends in the usage error.
    if (kind == QLatin1String("standard"))
        settings.board = BoardKind::Standard;
    else if (kind == QLatin1String("pro"))
        settings.board = BoardKind::Pro;
    else if (kind == QLatin1String("infrared"))
        settings.board = BoardKind::Infrared;
    else
        return usageError(QStringLiteral("--board must be standard, pro or infrared, not '%1'").arg(kind));
    settings.serial = parser.value(serial);
    // Both results are tested for presence, not for their value, so an ID or version of 0 is not
    // mistaken for a failed parse.
    const auto id = parseDevsimUnsigned(parser.value(deviceId));
    const auto version = parseDevsimUnsigned(parser.value(firmware));
    if (!id)
        return usageError(QStringLiteral("--device-id needs a number from 0 to 4294967295"));
    if (!version)
        return usageError(QStringLiteral("--firmware needs a number from 0 to 4294967295"));
    settings.deviceId = *id;
    settings.firmwareVersion = *version;

    DevsimServer server(settings);
    QString error;
    // Publishing comes before the console and the reader are built, so a failure returns 1 without
    // a byte taken from standard input.
    if (!server.plug(&error)) {
        std::fprintf(stderr, "pinkeys-devsim: cannot publish the device: %s\n",
                     error.toLocal8Bit().constData());
        return 1;
    }
    std::fprintf(stderr, "pinkeys-devsim: device %04X:%04X serial '%s' plugged in at %s\n",
                 server.hello().vendorId, server.hello().productId, settings.serial.toLocal8Bit().constData(),
                 server.socketPath().toLocal8Bit().constData());
    std::fflush(stderr);

    // Built on the server, so declared after it: locals are destroyed in reverse order, first the
    // reader, then the console, then the server.
    DevsimConsole console(server);
    StdinLineReader input;
    // Sender and receiver live in one thread, so the call is direct: a line is executed before the
    // reader emits the next one.
    QObject::connect(&input, &StdinLineReader::lineRead, &console, &DevsimConsole::execute);
    QObject::connect(&input, &StdinLineReader::lineTooLong, &app, [] {
        std::fprintf(stderr, "pinkeys-devsim: line too long, ignored\n");
        std::fflush(stderr);
    });
    // Queued, so that quit runs from the event loop after the reader's handler has returned. The
    // last lines were emitted before finished and have been executed by then. The same holds for
    // quitRequested: if it comes while a line is executed, the other lines of that chunk still
    // reach the console first.
    QObject::connect(&input, &StdinLineReader::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&console, &DevsimConsole::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The notifier reports only while the event loop runs, so every connection above is in place
    // before the first line is read.
    const int code = app.exec();
    // While the console is there to tell the reports dropped at the end.
    server.unplug();
    return code;
}
