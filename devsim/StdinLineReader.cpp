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
        notifier_->setEnabled(false);
        if (!pending_.isEmpty() && !skipping_)
            emit lineRead(QString::fromUtf8(pending_));
        pending_.clear();
        emit finished();
        return;
    }
    pending_.append(chunk, got);
    takeLines();
}

void StdinLineReader::takeLines() {
    for (;;) {
        const qsizetype end = pending_.indexOf('\n');
        if (end < 0)
            break;
        QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (skipping_) {
            skipping_ = false;
            continue;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > kMaxLineBytes) {
            emit lineTooLong();
            continue;
        }
        emit lineRead(QString::fromUtf8(line));
    }
    if (pending_.size() > kMaxLineBytes) {
        if (!skipping_)
            emit lineTooLong();
        skipping_ = true;
        pending_.clear();
    }
}

} // namespace pinkeys
