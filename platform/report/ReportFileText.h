#pragma once

#include <QByteArray>

// The text of a template file made readable as XML where the Windows designer wrote it loosely. Many files declare
// UTF-8 (or nothing) but hold bytes of the Windows code page (a printer or report name, script text), and some hold
// a bare "&". The engine reads such files as their author meant them and saves them as proper UTF-8.
namespace reportfiletext {

// The file's bytes as UTF-8. Bytes that are no UTF-8 are read in the file's Windows code page: the one the
// declaration names, else the one its Charset attributes name (Font.Charset="204": Windows-1251), else
// Windows-1252; the declaration then says UTF-8. Returns `bytes` unchanged when they are UTF-8 already.
QByteArray toUtf8(const QByteArray &bytes);

// An "&" that begins no character or entity reference XML knows becomes "&amp;"; comments, CDATA sections and
// processing instructions stay as they are.
QByteArray escapeBareAmpersands(const QByteArray &bytes);

}  // namespace reportfiletext
