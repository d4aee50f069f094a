#include "core/ScriptFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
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

namespace {

// Bytes read and decoded, or encoded and written, at a time.
constexpr qsizetype PieceBytes = 1024 * 1024;

// Decodes a script file's bytes given a piece at a time into lines. Each line decodes on its own, so a
// broken multi-byte sequence cannot reach into the next line: a line feed given to the decoder after
// the line's bytes makes it give out a sequence left open at the end, and a line feed is never part of
// a sequence, so the decoder holds nothing from one line into the next. A line may span pieces: the
// decoder keeps what a piece leaves open.
class LineDecoder {
public:
    explicit LineDecoder(qsizetype expectedBytes) {
        // Untouched capacity costs no memory; what is left is given back at the end.
        text_.reserve(expectedBytes + 16);
    }

    void feed(QByteArrayView bytes) {
        if (ended_)
            return;
        if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0) {
            bytes = bytes.first(zero);
            ended_ = true;
        }
        const qsizetype size = bytes.size();
        qsizetype start = 0;
        if (size > 0 && afterCr_) {
            afterCr_ = false;
            if (bytes[0] == '\n')
                start = 1;
        }
        for (qsizetype i = start; i < size; ++i) {
            const char c = bytes[i];
            if (c != '\r' && c != '\n')
                continue;
            decode(bytes.sliced(start, i - start));
            endLine();
            if (c == '\r') {
                if (i + 1 == size)
                    afterCr_ = true;
                else if (bytes[i + 1] == '\n')
                    ++i;
            }
            start = i + 1;
        }
        if (start < size) {
            decode(bytes.sliced(start));
            inLine_ = true;
        }
    }

    ScriptLines finish() {
        if (inLine_)
            endLine();
        text_.squeeze();
        return ScriptLines::fromLineFeedText(std::move(text_));
    }

private:
    void decode(QByteArrayView bytes) {
        if (bytes.isEmpty())
            return;
        const qsizetype size = text_.size();
        const qsizetype room = decoder_.requiredSpace(bytes.size());
        if (text_.capacity() - size < room)
            text_.reserve(std::max(size + room, text_.capacity() + text_.capacity() / 2));
        text_.resize(size + room);
        const QChar* end = decoder_.appendToBuffer(text_.data() + size, bytes);
        text_.resize(end - text_.constData());
    }

    void endLine() {
        const qsizetype size = text_.size();
        decode(QByteArrayView("\n", 1));
        if (text_.size() == size || text_.back() != u'\n')
            text_.append(u'\n');
        inLine_ = false;
    }

    QStringDecoder decoder_{Encoding};
    QString text_;
    // Bytes of a line without its end were given.
    bool inLine_ = false;
    // The last piece ended with a CR: an LF at the start of the next one belongs to it.
    bool afterCr_ = false;
    // A zero byte ended the text.
    bool ended_ = false;
};

} // namespace

ScriptLines DecodeScriptFile(QByteArrayView bytes) {
    LineDecoder decoder(bytes.size());
    decoder.feed(bytes);
    return decoder.finish();
}

QByteArray EncodeScriptFile(const ScriptLines& lines) {
    QStringEncoder encoder(Encoding);
    QByteArray bytes;
    for (QStringView line : lines) {
        bytes += encoder(line);
        bytes += "\r\n";
    }
    return bytes;
}

QString PinScriptFileName(int pinCode) {
    return QString::number(pinCode) + QStringLiteral(".txt");
}

ScriptLines LoadScriptFile(const QString& path) {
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
    LineDecoder decoder(status.st_size);
    QByteArray piece(PieceBytes, Qt::Uninitialized);
    // One byte more than allowed tells a file that is too large, also where the size is not known ahead.
    qint64 total = 0;
    for (;;) {
        const qint64 read = file.read(piece.data(), std::min<qint64>(PieceBytes, MaxScriptFileBytes + 1 - total));
        if (read < 0 || file.error() != QFileDevice::NoError)
            throw FileError(WithReason(head, file.errorString()));
        if (read == 0)
            break;
        total += read;
        if (total > MaxScriptFileBytes)
            throw FileError(WithReason(head, tooLarge));
        decoder.feed(QByteArrayView(piece.constData(), read));
    }
    return decoder.finish();
}

void SaveScriptFile(const QString& path, const ScriptLines& lines) {
    const QString head = QStringLiteral("Cannot create file %1").arg(path);
    QSaveFile file(path);
    // No direct-write fallback: in a folder where no temporary file can be made the old file stays.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(WithReason(head, file.errorString()));
    QStringEncoder encoder(Encoding);
    QByteArray piece;
    const auto write = [&] {
        if (file.write(piece) != piece.size())
            throw FileError(WithReason(head, file.errorString()));
        piece.clear();
    };
    for (QStringView line : lines) {
        piece += encoder(line);
        piece += "\r\n";
        if (piece.size() >= PieceBytes)
            write();
    }
    write();
    if (!file.commit())
        throw FileError(WithReason(head, file.errorString()));
}

} // namespace pinkeys
