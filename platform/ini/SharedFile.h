#pragma once

#include <QByteArray>
#include <QString>

// The rule every file the program creates follows. The user data folder is shared by the group of the program's
// users (writable by that group, usually with the set-group-ID bit): a file one user makes there must stay readable
// and writable by the next, whatever the maker's umask. So a file created in a folder its group may write gets that
// folder's group and group read and write; the mode for the others is left as the umask or the replaced file gave
// it. A maker who is no member of the folder's group keeps their own group and the mode they had (group write on
// their own group would open the file to people who never were meant to share it).
//
// Every writer goes through this file: whole files through replace_file (ReplaceFile.h), files written as a stream
// through create_shared_file, copies through copy_shared_file, and a file a library wrote by its name (a print to a
// PDF file) through share_written_file. The crash reporter, which writes from a signal handler, calls
// share_with_folder on its open descriptor itself.
namespace sharedfile {

// Whether `folder` is shared by its group (its group may write into it), and that group. Async-signal-safe.
bool folder_is_shared(const char *folder, unsigned *group);

// Gives the open file `fd`, which lies in `folder`, the folder's group and group read and write when the folder is
// shared. Async-signal-safe.
void share_with_folder(int fd, const char *folder);

// The same for a folder just made inside `parent`: its group, group read, write and search, and the set-group-ID
// bit, so that what is made in it is shared too. Async-signal-safe.
void share_folder_with_parent(const char *folder, const char *parent);

// Opens `path` for writing, creating it when missing (`truncate`: emptied, else appended to), and shares it with
// its folder. A symbolic link is never followed, and anything but a plain file (a pipe, a device) is refused
// without being written. Returns the descriptor, or -1 with `error` set.
int create_shared_file(const QString &path, bool truncate, QString *error);

// Copies `from` to the new file `to` (which must not exist yet), shared with its folder.
bool copy_shared_file(const QString &from, const QString &to, QString *error);

// For a file written by its name by code outside the program (the print engine): shares it with its folder when it
// is a plain file owned by this user. A link is left alone.
void share_written_file(const QString &path);

}  // namespace sharedfile
