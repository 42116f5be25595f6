#pragma once

#include "platform/ini/ReadFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

// Pictures named by data or by a template (a gage's picture, a status picture, a report's linked picture) are
// files of the shared user data folder too: they pass the same check as every file read, then are decoded from
// memory, so a pipe or a device put in their place is refused unopened.
namespace readfile {

// Larger than any picture a gage, a status or a report shows.
constexpr qint64 PictureFileLimit = 64 * 1024 * 1024;

// A picture file read whole through the same check, then decoded from memory: the format is decided by the
// content, the file's suffix being the hint for formats without a mark of their own. reader() is usable only
// when ok(); error() says why not, in the words of problem().
class PictureFile
{
public:
    explicit PictureFile(const QString &path, qint64 maxBytes = PictureFileLimit);
    PictureFile(const PictureFile &) = delete;
    PictureFile &operator=(const PictureFile &) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QImageReader &reader() { return reader_; }

private:
    QByteArray bytes_;
    QBuffer buffer_;
    QImageReader reader_;
    QString error_;
};

// The picture at `path`, or a null image (with the reason in `error` when the check refused the file).
QImage read_image(const QString &path, QString *error = nullptr, qint64 maxBytes = PictureFileLimit);

}  // namespace readfile
