#pragma once

// A file a script names, read for it. The engine stands alone on QtCore, so it keeps its own small check, the
// same the program makes before it reads a file: a named pipe (which waits for a writer that never comes), a
// device (which never ends), a socket or a folder is refused unopened, and no more than the given number of bytes
// is read, however much the file holds or grows while it is read.

#include <QByteArray>
#include <QString>

namespace scripttext {

// The first `maxBytes` bytes of the regular file at `path` (links followed). False when it is no regular file or
// cannot be opened or read; `*cut` (when given) tells whether the file held more than was read.
bool read(const QString &path, qint64 maxBytes, QByteArray *bytes, bool *cut = nullptr);

}  // namespace scripttext
