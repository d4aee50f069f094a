#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace pinkeys {

// Reads standard input line by line without blocking the event loop. Lines longer than kMaxLineBytes
// are reported as too long and skipped. GUI thread only.
class StdinLineReader : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLineBytes = 8192;

    explicit StdinLineReader(QObject* parent = nullptr);

signals:
    // One line as UTF-8 text, without its line end.
    void lineRead(const QString& line);
    void lineTooLong();
    // End of input or a read error; no more lines follow.
    void finished();

private:
    void readAvailable();
    void takeLines();

    QSocketNotifier* notifier_;
    QByteArray pending_;
    bool skipping_ = false;
};

} // namespace pinkeys
