#include "core/ScriptFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pinkeys {
namespace {

constexpr char Encoding[] = "GBK";

QString WithReason(const QString& head, const QString& reason) {
    return reason.isEmpty() ? head : head + QLatin1Char('\n') + reason;
}

} // namespace

FileError::FileError(const QString& text) : std::runtime_error(text.toStdString()) {}

QStringList DecodeScriptFile(const QByteArray& bytes) {
    QByteArrayView text(bytes);
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        text = text.first(zero);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // One decoder for the whole file: making one costs more than decoding a line of a script.
    QStringDecoder decoder(Encoding);
    auto takeLine = [&](qsizetype end) {
        // Each line decodes on its own, so a broken multi-byte sequence cannot reach into the next line:
        // the line feed behind it makes the decoder give out a sequence left open at the end, and a line
        // feed is never part of a sequence, so the decoder holds nothing from one line into the next.
        QByteArray chunk = text.sliced(start, end - start).toByteArray();
        chunk += '\n';
        QString line = decoder(chunk);
        if (line.endsWith(u'\n'))
            line.chop(1);
        lines.append(line);
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        takeLine(i);
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        takeLine(size);
    return lines;
}

QByteArray EncodeScriptFile(const QStringList& lines) {
    QStringEncoder encoder(Encoding);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder(line);
        bytes += "\r\n";
    }
    return bytes;
}

QString PinScriptFileName(int pinCode) {
    return QString::number(pinCode) + QStringLiteral(".txt");
}

QStringList LoadScriptFile(const QString& path) {
    const QString head = QStringLiteral("Cannot open file %1").arg(path);
    // Opened without blocking, so that a FIFO without a writer or a device node cannot hold the caller;
    // only a regular file is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw FileError(WithReason(head, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw FileError(WithReason(head, QStringLiteral("It is not a regular file.")));
    }
    const QString tooLarge =
        QStringLiteral("The file is larger than %1 MiB.").arg(MaxScriptFileBytes / (1024 * 1024));
    if (status.st_size > MaxScriptFileBytes) {
        ::close(fd);
        throw FileError(WithReason(head, tooLarge));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileError(WithReason(head, file.errorString()));
    }
    // One byte more than allowed tells a file that is too large, also where the size is not known ahead.
    const QByteArray bytes = file.read(MaxScriptFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw FileError(WithReason(head, file.errorString()));
    if (bytes.size() > MaxScriptFileBytes)
        throw FileError(WithReason(head, tooLarge));
    return DecodeScriptFile(bytes);
}

void SaveScriptFile(const QString& path, const QStringList& lines) {
    const QString head = QStringLiteral("Cannot create file %1").arg(path);
    QSaveFile file(path);
    // No direct-write fallback: in a folder where no temporary file can be made the old file stays.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(WithReason(head, file.errorString()));
    const QByteArray bytes = EncodeScriptFile(lines);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(WithReason(head, file.errorString()));
}

} // namespace pinkeys
