#include "app/LogFileWriter.h"

namespace pinkeys {

bool LogFileWriter::open(const QString& path, QString* error) {
    file_.setFileName(path);
    if (file_.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    if (error)
        *error = file_.errorString();
    return false;
}

void LogFileWriter::writeLine(const QString& line) {
    if (!file_.isOpen())
        return;
    file_.write(line.toUtf8() + '\n');
    file_.flush();
}

} // namespace pinkeys
