#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file atomically without ever writing through a link. The user data folder is shared by every user
// of the machine, so anyone may plant a symbolic link there under the name of another user's settings or layout
// file; a writer that followed it would overwrite any file of that user.
//
// A path that is a symbolic link is refused, with a message naming it. Otherwise the bytes go to a new file beside
// the target (created exclusively, under a fresh name), which is synced and then renamed over the target: a link
// planted between the check and the rename is replaced, never followed. The new file keeps the permissions of the
// one it replaces (a new one gets the usual 0666 less the umask); `ownerOnly` makes it readable by its owner only.
// On any failure the old file is left as it was and no temporary file remains.
bool replace_file(const QString &path, const QByteArray &bytes, bool ownerOnly, QString *error);
