/*
 * Reads standard input when the notifier finds it readable, passes the bytes through the splitter
 * and emits one signal per item. Each activation does a single read, so other events get their
 * turn between chunks.
 */
#include "devsim/StdinLineReader.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace pinkeys {

StdinLineReader::StdinLineReader(QObject* parent)
    : QObject(parent), notifier_(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &StdinLineReader::readAvailable);
}

void StdinLineReader::readAvailable() {
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (got <= 0) {
        // A descriptor at end of input stays readable, so an enabled notifier would fire again and
        // again. The unfinished last line goes out before finished.
        notifier_->setEnabled(false);
        emitItems(splitter_.finish());
        emit finished();
        return;
    }
    emitItems(splitter_.feed(chunk, got));
}

void StdinLineReader::emitItems(const std::vector<LineSplitter::Item>& items) {
    for (const LineSplitter::Item& item : items) {
        if (item.kind == LineSplitter::Item::Kind::TooLong)
            emit lineTooLong();
        else
            emit lineRead(QString::fromUtf8(item.line));
    }
}

} // namespace pinkeys
