#pragma once

#include <QFile>
#include <QString>

namespace pinkeys {

// A copy of the event log in a file: each line appended as UTF-8 and flushed at once, so the file is
// complete up to the last line even when the program is killed. GUI thread.
class LogFileWriter {
public:
    // Opens (creating) the file for appending; false with a message in `error` when it cannot be written.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return file_.isOpen(); }
    void writeLine(const QString& line);

private:
    QFile file_;
};

} // namespace pinkeys
