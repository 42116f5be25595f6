#pragma once

#include <QByteArray>
#include <QString>

// The one check every file the program reads passes first. The user data folder is shared by every user of the
// machine: anything may lie there under the name of a settings, layout, language or script file. A named pipe waits
// for a writer that never comes, a device such as /dev/zero never ends, and a file of gigabytes would be held whole
// in memory; each of these is refused here, promptly, with words that say why.
namespace readfile {

// Larger than any settings, layout, DSN, script or report text file this program writes or ships.
constexpr qint64 TextFileLimit = 4 * 1024 * 1024;

// What a path is that exists but is neither a folder nor a regular file, in words ("a named pipe (FIFO)",
// "a device", "a socket"); empty when it is a regular file or a folder or nothing is there. Links are followed.
QString special_kind(const QString &path);

// Why `path` cannot be read whole as a file of at most `maxBytes`, in words that follow "cannot be read (": "it is
// a named pipe (FIFO), not a regular file", "it is larger than 1 MB (52428800 bytes)", or the system's reason
// ("Permission denied"). Empty when nothing stands in the way; "it does not exist" for a missing file.
QString problem(const QString &path, qint64 maxBytes = TextFileLimit);

// Reads `path` whole after the same check; a file that grows beyond `maxBytes` while it is read is refused too.
// A path starting with ":" is a file compiled into the program and read through Qt's resources.
// False with the reason in `error` (the words of problem()).
bool read(const QString &path, QByteArray *bytes, QString *error = nullptr, qint64 maxBytes = TextFileLimit);

}  // namespace readfile
