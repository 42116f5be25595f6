#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252 text, which Qt 6.4's QStringConverter does not offer. Every byte decodes to one character (the five
// bytes that code page leaves undefined map to the C1 controls of the same number), so decoding and encoding again
// gives back the same bytes. Characters outside the code page encode as "?".
namespace windows1252 {

QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);

}  // namespace windows1252
