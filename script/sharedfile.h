#pragma once

#include <QByteArray>
#include <QString>

// Every file a script writes (savetext$, and the host's saveprint) goes through here. Scripts run for every user of
// a folder that a group shares (the user data folder, writable by the group of the program's users): a file made
// there by one user must stay readable and writable by the next, whatever the maker's umask. So in a folder its
// group may write, the file gets the folder's group and group read and write (the engine stands on QtCore alone,
// so this is its own small copy of the program's rule). A maker who is no member of that group keeps their own.
//
// The file is written where it is (created when missing, else emptied first). A symbolic link is not followed and
// anything but a plain file (a pipe, a device, a folder) is refused unwritten, so that neither a planted link nor
// a pipe waiting for a reader can take the write elsewhere or hold the script. False when nothing or not all was
// written.
bool WriteSharedFile(const QString &fileName, const QByteArray &bytes);
