#pragma once

#include "core/ScriptLines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace pinkeys {

// A file that could not be read or written; what() is the text the error box shows.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& text);
};

// Script files hold GBK text, one script line per line. Reading takes CR LF, LF or CR alone as a line
// end; a line end at the very end adds no line; empty lines stay; a zero byte ends the text. Bytes that
// are not valid GBK become replacement characters of their own line only. Pure.
ScriptLines DecodeScriptFile(QByteArrayView bytes);
// Every line in GBK followed by CR LF, the last one included. Pure.
QByteArray EncodeScriptFile(const ScriptLines& lines);

// The name of a pin's script file in the app directory: the pin code in decimal and ".txt" (pin 3
// gives "3.txt"; on the infrared board the pin code is the infrared code). Pure.
QString PinScriptFileName(int pinCode);

// Script files larger than this are refused: a script is a few hundred lines at most.
inline constexpr qint64 MaxScriptFileBytes = 16 * 1024 * 1024;

// Reads and decodes a script file; throws FileError("Cannot open file <path>", with the reason on a
// line of its own) when it cannot be read, is not a regular file (a FIFO, a device node or a folder is
// never opened for reading) or is larger than MaxScriptFileBytes. The file is read and decoded a piece
// at a time: at no time is more than a piece of its bytes held besides its lines.
ScriptLines LoadScriptFile(const QString& path);
// Replaces the file with the encoded lines, through a temporary file in the same folder, so that a
// failed save leaves an existing file whole; encoded a piece at a time. Throws FileError("Cannot
// create file <path>").
void SaveScriptFile(const QString& path, const ScriptLines& lines);

} // namespace pinkeys
