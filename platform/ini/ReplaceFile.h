#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file atomically without ever writing through a link. The user data folder is shared by every user
// of the machine, so anyone may plant a symbolic link there under the name of another user's settings or layout
// file; a writer that followed it would overwrite any file of that user.
//
// A path that is a symbolic link is refused, with a message naming it. Otherwise the bytes go to a new file beside
// the target (created exclusively, under a fresh name), which is synced and then renamed over the target: a link
// planted between the check and the rename is replaced, never followed. The new file keeps the permissions and the
// group of the one it replaces (a new one gets the usual 0666 less the umask).
//
// `secret` (the file holds a password): the folder is shared by every user of the program, who must all read the
// file, so it is kept from other users by the folder's group, never by its owner alone: it gets the group of its
// folder and the mode 0640, or 0660 when the group may write it (as the file it replaces let it, or the umask lets
// a new file). When the group cannot be given (the owner is no member of it), the file keeps the owner's group.
// In a folder shared by its group every file also gets that group with group read and write (SharedFile.h).
// On any failure the old file is left as it was and no temporary file remains.
bool replace_file(const QString &path, const QByteArray &bytes, bool secret, QString *error);
