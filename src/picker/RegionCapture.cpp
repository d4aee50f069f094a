#include "picker/RegionCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(RegionCapture)
};

QString Failure(const QString& path, const QString& reason) {
    return Text::tr("无法写入文件 \"%1\"：%2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
}

} // namespace

QString WriteBmpFile(const QImage& image, const QString& path) {
    // The image goes to a new file beside the old one, which replaces it only when complete. Where no
    // new file can be made (a read-only directory), the save fails and the old file stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure(path, file.errorString());
    // Without an alpha channel the image is written with the plain 40-byte information header.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&file, "BMP")) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("BMP encoding failed");
        file.cancelWriting();
        return Failure(path, reason);
    }
    if (!file.commit())
        return Failure(path, file.errorString());
    return {};
}

} // namespace pinkeys
