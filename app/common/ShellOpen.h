#pragma once

#include <QString>
#include <QStringList>

// Opens `file` (a document, an address or a program) with one parameter and a working folder. Returns the shell's
// number: above 32 success, 32 or less failure. `showMode` is the Windows show mode; here every window is normal.
int ShellOpen(const QString &file, const QString &parameters, const QString &folder, int showMode);

// Opens a document, an address or a program with its arguments already taken apart.
int ShellOpenWithArguments(const QString &file, const QStringList &arguments);

// Opens a document with no parameters.
int ShellOpenDocument(const QString &file);
