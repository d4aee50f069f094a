#include "app/LogFileWriter.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pinkeys {

bool LogFileWriter::open(const QString& path, QString* error) {
    path_.clear();
    file_.close();
    file_.setFileName(path);
    if (!reopen(error))
        return false;
    path_ = path;
    // Only a file of its own is moved aside: never a device or pipe such as /dev/stderr.
    rotates_ = QFileInfo(path).isFile();
    return true;
}

bool LogFileWriter::reopen(QString* error) {
    if (file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        size_ = file_.size();
        return true;
    }
    if (error)
        *error = file_.errorString();
    return false;
}

void LogFileWriter::writeLine(const QString& line) {
    if (path_.isEmpty())
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    if (rotates_ && size_ > 0 && size_ + bytes.size() > maxBytes_)
        rotate();
    if (!file_.isOpen()) {
        QString error;
        if (!reopen(&error)) {
            reportOnce(QStringLiteral("cannot write the log file '%1': %2").arg(path_, error));
            return;
        }
    }
    const qint64 written = file_.write(bytes);
    // A full disk must not go unnoticed: an unattended run relies on this file.
    if (!file_.flush() || written != bytes.size())
        reportOnce(QStringLiteral("cannot write the log file '%1': %2").arg(path_, file_.errorString()));
    if (written > 0)
        size_ += written;
}

void LogFileWriter::rotate() {
    file_.close();
    const QString old = path_ + QStringLiteral(".1");
    // rename(2) replaces the old file in one step.
    if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(old).constData()) != 0) {
        // The file goes on growing rather than losing lines.
        rotates_ = false;
        reportOnce(
            QStringLiteral("cannot move the log file '%1' to '%2', it is no longer kept to its size: %3")
                .arg(path_, old, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

void LogFileWriter::reportOnce(const QString& text) {
    if (reported_)
        return;
    reported_ = true;
    std::fprintf(stderr, "pinkeys: %s\n", text.toLocal8Bit().constData());
}

} // namespace pinkeys
