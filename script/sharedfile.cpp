/*
 * WriteSharedFile opens the named path without following a link and without waiting, checks
 * through the descriptor that it is a plain file, and only then lets share_with_folder give it the
 * folder's group and group read and write. It then clears the nonblocking flag, empties the file
 * and writes it through write_all.
 */
#include "script/sharedfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder's group with group read and write, when that group may write into the folder.
void share_with_folder(int fd, const QString &fileName)
{
    struct stat folder{};
    struct stat made{};
    const QByteArray name = QFile::encodeName(QFileInfo(fileName).absolutePath());
    // Nothing changes when the folder cannot be looked at, its group may not write, or the new
    // file cannot be looked at.
    if (::stat(name.constData(), &folder) != 0 || !(folder.st_mode & S_IWGRP) || ::fstat(fd, &made) != 0)
        return;
    // When the group cannot be changed, the mode is left as it was made.
    if (made.st_gid != folder.st_gid && ::fchown(fd, static_cast<uid_t>(-1), folder.st_gid) != 0)
        return;
    // The mask 07777 keeps the permission, set-id and sticky bits and drops the file type before
    // group read and write are added.
    if ((made.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        (void)::fchmod(fd, (made.st_mode & 07777) | S_IRGRP | S_IWGRP);   // only its owner may; others leave it
}

bool write_all(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A write cut off by a signal is tried again; zero or any other error ends with false.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

}  // namespace

bool WriteSharedFile(const QString &fileName, const QByteArray &bytes)
{
    if (fileName.isEmpty())
        return false;
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    const int fd = ::open(QFile::encodeName(fileName).constData(), flags, 0666);
    if (fd < 0)
        return false;
    struct stat st{};
    // The check runs on the opened descriptor, so what is written is the file that was checked.
    bool written = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (written) {
        share_with_folder(fd, fileName);
        // Emptying waits until the file is known to be plain, so a refused path is left as it was.
        written = ::fcntl(fd, F_SETFL, 0) == 0 && ::ftruncate(fd, 0) == 0 && write_all(fd, bytes);
    }
    // The descriptor is closed on every path, and a failed close also answers false.
    return ::close(fd) == 0 && written;
}
