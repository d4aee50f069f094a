#pragma once

#include <QFile>
#include <QString>

namespace pinkeys {

// A copy of the event log in a file: each line appended as UTF-8 and flushed at once, so the file is
// complete up to the last line even when the program is killed. A regular file is kept to a size: a line
// that would take it past maxBytes first moves it to "FILE.1" (replacing the one there) and starts FILE
// anew, so each line is whole in one of the two files and none is lost. The first failure to write (a full
// disk, a file that cannot be reopened or moved) is said once on standard error. GUI thread.
class LogFileWriter {
public:
    static constexpr qint64 DefaultMaxBytes = 16 * 1024 * 1024;

    explicit LogFileWriter(qint64 maxBytes = DefaultMaxBytes) : maxBytes_(maxBytes) {}

    // Opens (creating) the file for appending; false with a message in `error` when it cannot be written.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return !path_.isEmpty(); }
    void writeLine(const QString& line);

private:
    bool reopen(QString* error);
    void rotate();
    void reportOnce(const QString& text);

    qint64 maxBytes_;
    QString path_;
    QFile file_;
    qint64 size_ = 0;
    bool rotates_ = false;
    bool reported_ = false;
};

} // namespace pinkeys
