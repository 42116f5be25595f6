#include "platform/report/ReportStoredPicture.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr char Marker = 0x0A;   // a binary value follows: its 32-bit length, then its bytes

// The image formats read, by the bytes they begin with; the name is the format Qt reads them as.
struct Signature
{
    QByteArray bytes;
    const char *format;
};

const Signature Signatures[] = {
    {QByteArray("\x89PNG\r\n\x1a\n", 8), "PNG"},
    {QByteArray("\xff\xd8\xff", 3), "JPEG"},
    {QByteArray("GIF87a"), "GIF"},
    {QByteArray("GIF89a"), "GIF"},
    {QByteArray("BM"), "BMP"},
};

const Signature *signatureAt(const QByteArray &bytes, qsizetype at)
{
    for (const Signature &s : Signatures)
        if (bytes.size() - at >= s.bytes.size() && bytes.mid(at, s.bytes.size()) == s.bytes)
            return &s;
    return nullptr;
}

quint32 le32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// A length byte and that many characters; false when the bytes end first.
bool shortString(const QByteArray &bytes, qsizetype *at, QByteArray *text)
{
    if (*at >= bytes.size())
        return false;
    const int length = quint8(bytes.at(*at));
    if (bytes.size() - *at - 1 < length)
        return false;
    *text = bytes.mid(*at + 1, length);
    *at += 1 + length;
    return true;
}

bool isName(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

}  // namespace

StoredPicture read_stored_picture(const QString &hex)
{
    StoredPicture picture;
    const QByteArray bytes = QByteArray::fromHex(hex.trimmed().toLatin1());
    qsizetype at = 0;
    QByteArray name;
    if (!shortString(bytes, &at, &name))
        return picture;
    QByteArray value = bytes;
    if (name == "Data") {
        // The property stream: the value after its marker and length is the picture.
        if (bytes.size() - at < 5 || bytes.at(at) != Marker)
            return picture;
        const quint32 length = le32(bytes, at + 1);
        value = bytes.mid(at + 5, qsizetype(std::min<quint64>(length, quint64(bytes.size() - at - 5))));
        at = 0;
        if (!shortString(value, &at, &name))
            return picture;
    }
    if (!isName(name))
        return picture;
    picture.className = QString::fromLatin1(name);
    // The image right after the class name, or after its size.
    for (qsizetype skip : {0, 4}) {
        const Signature *signature = signatureAt(value, at + skip);
        if (!signature)
            continue;
        QByteArray image = value.mid(at + skip);
        if (skip == 4) {
            const quint32 size = le32(value, at);
            if (size > 0 && size < quint32(image.size()))
                image.truncate(qsizetype(size));
        }
        picture.image.loadFromData(image, signature->format);
        break;
    }
    return picture;
}

QString stored_picture_hex(const QString &className, const QByteArray &image, bool sizeInFront)
{
    QByteArray picture;
    const QByteArray name = className.toLatin1().left(255);
    picture.append(char(name.size())).append(name);
    if (sizeInFront) {
        char size[4];
        qToLittleEndian<quint32>(quint32(image.size()), size);
        picture.append(size, 4);
    }
    picture.append(image);
    QByteArray stream("\x04" "Data");
    stream.append(Marker);
    char length[4];
    qToLittleEndian<quint32>(quint32(picture.size()), length);
    stream.append(length, 4).append(picture);
    return QString::fromLatin1(stream.toHex().toUpper());
}
