/*
 * Carries typed commands to the server and shows what comes back. execute() parses a line, lets
 * the firmware model turn an event into reports and hands these to the server's send(); raw
 * reports go past the model. Received reports go to standard output and notices to standard error,
 * so a script can read the former alone.
 */
#include "devsim/DevsimConsole.h"

#include "devsim/DevsimCommand.h"
#include "devsim/DevsimServer.h"

#include <cstdio>

namespace pinkeys {

// The server is kept by reference and must outlive every call to execute().
DevsimConsole::DevsimConsole(DevsimServer& server, QObject* parent) : QObject(parent), server_(server) {
    connect(&server, &DevsimServer::outputReportReceived, this, &DevsimConsole::printReceived);
    connect(&server, &DevsimServer::peerConnected, this, [] { tell(QStringLiteral("a tool connected")); });
    connect(&server, &DevsimServer::peerDisconnected, this,
            [] { tell(QStringLiteral("a tool disconnected")); });
    connect(&server, &DevsimServer::peerTimedOut, this, [] {
        tell(QStringLiteral("closing a tool that left a frame unfinished for %1 s")
                 .arg(DevsimServer::kFrameTimeoutMs / 1000));
    });
    connect(&server, &DevsimServer::reportsDropped, this, [](qint64 count) {
        tell(QStringLiteral("dropped %1 input reports for a tool that does not read them").arg(count));
    });
}

void DevsimConsole::tell(const QString& text) {
    // The text is an argument, not the format, so percent signs in it print as they are.
    std::fprintf(stderr, "pinkeys-devsim: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The bytes 10 03 0A give "recv 10 03 0A"; the prefix stays lower case because toUpper() applies
// to the hex digits only.
QByteArray DevsimConsole::receivedLine(const QByteArray& command) {
    return "recv " + command.toHex(' ').toUpper();
}

void DevsimConsole::printReceived(const QByteArray& command) {
    const QByteArray line = receivedLine(command) + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    // Standard output to a pipe is normally block buffered, so without the flush a reading program
    // would wait for lines.
    std::fflush(stdout);
}

void DevsimConsole::execute(const QString& line) {
    const DevsimCommand command = parseDevsimCommand(line);
    FirmwareModel& model = server_.model();
    using Kind = DevsimCommand::Kind;
    switch (command.kind) {
    case Kind::Nothing:
        // A blank line is also Nothing but has no error, so it passes silently.
        if (!command.error.isEmpty())
            tell(command.error);
        return;
    case Kind::Press:
        // The model records the press even when no tool is connected to receive the reports.
        server_.send(model.press(command.pin));
        return;
    case Kind::Release:
        server_.send(model.release(command.pin));
        return;
    case Kind::InfraredKey:
        server_.send(model.infraredKey(static_cast<std::uint8_t>(command.pin), command.code));
        return;
    case Kind::InfraredCode: {
        // Reading b[0] to b[3] relies on the parser accepting ircode with exactly four bytes.
        const auto* b = reinterpret_cast<const std::uint8_t*>(command.bytes.constData());
        server_.send(model.infraredCode(b[0], b[1], b[2], b[3]));
        return;
    }
    case Kind::Log:
        server_.send(model.log(command.text));
        return;
    case Kind::Raw:
        // Sent as typed: the model's pressed pins and stored configurations do not change.
        server_.send({command.bytes});
        return;
    case Kind::Unplug:
        if (!server_.isPlugged()) {
            tell(QStringLiteral("the device is not plugged in"));
            return;
        }
        server_.unplug();
        tell(QStringLiteral("unplugged"));
        return;
    case Kind::Plug: {
        // plug() also returns true when already plugged in, so this test keeps the console from
        // announcing a change that did not happen.
        if (server_.isPlugged()) {
            tell(QStringLiteral("the device is already plugged in"));
            return;
        }
        QString error;
        if (server_.plug(&error))
            tell(QStringLiteral("plugged in at %1").arg(server_.socketPath()));
        else
            tell(QStringLiteral("cannot plug in: %1").arg(error));
        return;
    }
    case Kind::Quit:
        emit quitRequested();
        return;
    }
}

} // namespace pinkeys
