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

// Opens a local page at one of its anchors (file:///...#section): the user guide at a section.
int ShellOpenDocumentAt(const QString &file, const QString &section);

// Tells the user, after one of the opens above gave `result`, which file or address could not be opened and why
// (message_box "Cannot Open File"); nothing on success (above 32). On Linux the desktop says nothing itself when it
// has no program for a file: without this a click would seem to do nothing.
void tell_shell_failure(const QString &file, int result);
