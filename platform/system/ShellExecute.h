#pragma once

#include <QString>
#include <QStringList>

// Opens a document, an address or a program, the way the Windows shell's "open" verb does. Programs get their
// parameter as one argument of an argument list (never a shell command line). Results keep the Windows meaning:
// above 32 is success, 32 or less a failure (2 file not found, 5 access denied, 31 nothing to open it with).
namespace shell {

enum Result { FileNotFound = 2, AccessDenied = 5, NoAssociation = 31, Success = 42 };

// `parameters` reaches a program as one argument, without the one pair of double quotes that would enclose it on a
// Windows command line; empty parameters give no argument. `folder` is the program's working folder (empty: ours).
int open(const QString &file, const QString &parameters, const QString &folder);
// The same with the program's arguments already taken apart (each reaches the program as it is).
int open(const QString &file, const QStringList &arguments, const QString &folder);

}  // namespace shell
