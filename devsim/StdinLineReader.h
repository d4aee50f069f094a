#pragma once

#include "devsim/LineSplitter.h"

#include <QObject>

class QSocketNotifier;

namespace pinkeys {

// Reads standard input line by line without blocking the event loop. Lines longer than kMaxLineBytes
// are reported as too long and skipped. GUI thread only.
class StdinLineReader : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLineBytes = LineSplitter::kMaxLineBytes;

    explicit StdinLineReader(QObject* parent = nullptr);

signals:
    // One line as UTF-8 text, without its line end.
    void lineRead(const QString& line);
    void lineTooLong();
    // End of input or a read error; no more lines follow.
    void finished();

private:
    void readAvailable();
    void emitItems(const std::vector<LineSplitter::Item>& items);

    QSocketNotifier* notifier_;
    LineSplitter splitter_;
};

} // namespace pinkeys
