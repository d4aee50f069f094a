#pragma once

#include <QObject>

namespace pinkeys {

class DevsimServer;

// The simulator's console: runs the commands typed to it on the server, prints every output report a
// tool writes to standard output as "recv " and its 64 command bytes, and reports problems and state
// changes on standard error. GUI thread only.
class DevsimConsole : public QObject {
    Q_OBJECT
public:
    explicit DevsimConsole(DevsimServer& server, QObject* parent = nullptr);

    void execute(const QString& line);
    // "recv " and the command bytes as upper-case hex separated by blanks.
    static QByteArray receivedLine(const QByteArray& command);

signals:
    void quitRequested();

private:
    void printReceived(const QByteArray& command);
    static void tell(const QString& text);

    DevsimServer& server_;
};

} // namespace pinkeys
