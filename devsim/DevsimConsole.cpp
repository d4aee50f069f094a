#include "devsim/DevsimConsole.h"

#include "devsim/DevsimCommand.h"
#include "devsim/DevsimServer.h"

#include <cstdio>

namespace pinkeys {

DevsimConsole::DevsimConsole(DevsimServer& server, QObject* parent) : QObject(parent), m_server(server) {
    connect(&server, &DevsimServer::outputReportReceived, this, &DevsimConsole::printReceived);
    connect(&server, &DevsimServer::peerConnected, this, [] { tell(QStringLiteral("a tool connected")); });
    connect(&server, &DevsimServer::peerDisconnected, this,
            [] { tell(QStringLiteral("a tool disconnected")); });
}

void DevsimConsole::tell(const QString& text) {
    std::fprintf(stderr, "pinkeys-devsim: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

QByteArray DevsimConsole::receivedLine(const QByteArray& command) {
    return "recv " + command.toHex(' ').toUpper();
}

void DevsimConsole::printReceived(const QByteArray& command) {
    const QByteArray line = receivedLine(command) + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fflush(stdout);
}

void DevsimConsole::execute(const QString& line) {
    const DevsimCommand command = parseDevsimCommand(line);
    FirmwareModel& model = m_server.model();
    using Kind = DevsimCommand::Kind;
    switch (command.kind) {
    case Kind::Nothing:
        if (!command.error.isEmpty())
            tell(command.error);
        return;
    case Kind::Press:
        m_server.send(model.press(command.pin));
        return;
    case Kind::Release:
        m_server.send(model.release(command.pin));
        return;
    case Kind::InfraredKey:
        m_server.send(model.infraredKey(static_cast<std::uint8_t>(command.pin), command.code));
        return;
    case Kind::InfraredCode: {
        const auto* b = reinterpret_cast<const std::uint8_t*>(command.bytes.constData());
        m_server.send(model.infraredCode(b[0], b[1], b[2], b[3]));
        return;
    }
    case Kind::Log:
        m_server.send(model.log(command.text));
        return;
    case Kind::Raw:
        m_server.send({command.bytes});
        return;
    case Kind::Unplug:
        if (!m_server.isPlugged()) {
            tell(QStringLiteral("the device is not plugged in"));
            return;
        }
        m_server.unplug();
        tell(QStringLiteral("unplugged"));
        return;
    case Kind::Plug: {
        if (m_server.isPlugged()) {
            tell(QStringLiteral("the device is already plugged in"));
            return;
        }
        QString error;
        if (m_server.plug(&error))
            tell(QStringLiteral("plugged in at %1").arg(m_server.socketPath()));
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
