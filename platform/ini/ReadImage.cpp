/*
 * Reads a picture file whole through readfile::read, then points a QImageReader at those bytes in
 * memory. read_image decodes one image from them, or returns a null image and the reason.
 */
#include "platform/ini/ReadImage.h"

#include <QFileInfo>

namespace readfile {

PictureFile::PictureFile(const QString &path, qint64 maxBytes)
{
    if (!read(path, &bytes_, &error_, maxBytes)) {
        if (error_.isEmpty())
            error_ = QStringLiteral("it cannot be read");
        return;
    }
    buffer_.setBuffer(&bytes_);
    buffer_.open(QIODevice::ReadOnly);
    reader_.setDevice(&buffer_);
    reader_.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    reader_.setDecideFormatFromContent(true);
}

QImage read_image(const QString &path, QString *error, qint64 maxBytes)
{
    PictureFile file(path, maxBytes);
    if (!file.ok()) {
        if (error)
            *error = file.error();
        return {};
    }
    return file.reader().read();
}

}  // namespace readfile
