#pragma once

#include <QImage>
#include <QString>

namespace pinkeys {

// The name of the file that a confirmed region goes to, in the current directory. It holds a Windows
// BMP whatever the extension says: other tools read it under this name.
inline constexpr char16_t CaptureFileName[] = u"capimg.jpg";

// Writes image to path as a Windows BMP (a "BM" file header, a 40-byte information header and
// uncompressed 24-bit rows), replacing any file of that name; on failure an existing file is left as
// it was. Returns an empty string on success, otherwise a message that names the file and the reason.
QString WriteBmpFile(const QImage& image, const QString& path);

} // namespace pinkeys
