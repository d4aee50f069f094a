#include "devsim/StdinLineReader.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace pinkeys {

StdinLineReader::StdinLineReader(QObject* parent)
    : QObject(parent), m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &StdinLineReader::readAvailable);
}

void StdinLineReader::readAvailable() {
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (got <= 0) {
        m_notifier->setEnabled(false);
        if (!m_pending.isEmpty() && !m_skipping)
            emit lineRead(QString::fromUtf8(m_pending));
        m_pending.clear();
        emit finished();
        return;
    }
    m_pending.append(chunk, got);
    takeLines();
}

void StdinLineReader::takeLines() {
    for (;;) {
        const qsizetype end = m_pending.indexOf('\n');
        if (end < 0)
            break;
        QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (m_skipping) {
            m_skipping = false;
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
    if (m_pending.size() > kMaxLineBytes) {
        if (!m_skipping)
            emit lineTooLong();
        m_skipping = true;
        m_pending.clear();
    }
}

} // namespace pinkeys
