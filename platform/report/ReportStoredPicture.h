#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A picture kept inside a template (a picture object's "Picture.PropData", a page's "BackPicture.PropData"): the
// attribute is hexadecimal text of the designer's property stream. That stream holds the property name "Data" (a
// length byte and the name), the marker 0x0A, a 32-bit length, and then the picture: its class name as a length
// byte and the name ("TBitmap", "TJPEGImage", "TPngImage", "TdxPNGGraphic", "TMetafile", ...) followed by the
// image, some classes with the image's 32-bit size in front of it. Older files leave out the property name and
// start with the class name.
//
// The image is found by its own signature (BMP, JPEG, PNG, GIF) right after the class name or after the size, so
// both forms read alike; anything else (a metafile, an icon, a form not known) gives no image and is listed.
struct StoredPicture
{
    QString className;   // empty when the data holds none
    QImage image;        // null when not shown
    bool present() const { return !className.isEmpty(); }
};

// Never fails: short, odd or garbage data gives a picture that is not shown.
StoredPicture read_stored_picture(const QString &hex);

// The attribute text for an image stored as a PNG, as a designer writes it (for tests and tools).
QString stored_picture_hex(const QString &className, const QByteArray &image, bool sizeInFront);
