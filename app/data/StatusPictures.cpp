/*
 * Produces the 16 by 16 status pictures: built-in ones from the compiled-in resource, and user
 * icon files read by format and then fitted to size. A missing built-in falls back to the
 * transparent blank picture, so the builtin functions never hand out a null pixmap. read_icon_file
 * alone answers a null image for an unreadable file, and fit_status_picture turns that null into
 * the blank picture.
 */
#include "app/data/StatusPictures.h"

#include "platform/ini/ReadImage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

// The resource lives in a static library: it is registered by hand, once (outside any namespace, as Qt requires).
static void init_status_resources()
{
    // The static initialiser runs the registration on the first call only; every later call finds
    // it done.
    static const bool done = [] {
        Q_INIT_RESOURCE(StatusIcons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

QPixmap builtin_file(const char *name)
{
    init_status_resources();
    QPixmap pixmap(QStringLiteral(":/tarnwick/status/") + QLatin1String(name));
    // A resource missing from the build gives the blank picture instead of a null pixmap.
    return pixmap.isNull() ? blank_picture() : pixmap;
}

// Fuchsia pixels of a bitmap become transparent.
QImage with_fuchsia_transparent(const QImage &image)
{
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == 0x00FF00FF)
                line[x] = 0;
    }
    return argb;
}

// An icon file holds several sizes: the 16 by 16 one is the status picture.
QImage read_ico(QImageReader &reader)
{
    QImage first;
    // A reader that reports no image count still gets one read attempt.
    const int count = qMax(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        // Image 0 is current after opening; later ones need a jump, and a failed jump ends the
        // search.
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        if (image.size() == QSize(status_picture_size, status_picture_size))
            return image;
        // Example: an icon holding only 32 and 48 pixel images gives the 32 one, which
        // fit_status_picture stretches later.
        if (first.isNull())
            first = image;
    }
    return first;
}

}  // namespace

QPixmap blank_picture()
{
    QPixmap pixmap(status_picture_size, status_picture_size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap builtin_status_image(int status)
{
    switch (status) {
    case 0:
        return builtin_file("status-in.png");
    case 1:
        return builtin_file("status-out.png");
    case 2:
        return builtin_file("status-calibration.png");
    case 3:
        return builtin_file("status-other.png");
    default:
        return blank_picture();
    }
}

QPixmap builtin_picture(int index)
{
    if (index == 4)
        return builtin_status_image(0);
    if (index == 9)
        return builtin_status_image(1);
    return blank_picture();
}

QImage read_icon_file(const QString &path)
{
    readfile::PictureFile file(path);
    if (!file.ok())
        return {};
    QImageReader &reader = file.reader();
    // Lower-cased, so a format reported in capitals takes the same branch.
    const QByteArray format = reader.format().toLower();
    if (format == "ico" || format == "cur")
        return read_ico(reader);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return format == "bmp" ? with_fuchsia_transparent(image) : image;
}

QPixmap fit_status_picture(const QImage &image)
{
    if (image.isNull())
        return blank_picture();
    const QSize size(status_picture_size, status_picture_size);
    if (image.size() == size)
        return QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32));
    QImage canvas(size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing into the whole square stretches without keeping the aspect: a 32 by 16 picture is
    // halved across and kept at its height.
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    painter.end();
    return QPixmap::fromImage(canvas);
}
