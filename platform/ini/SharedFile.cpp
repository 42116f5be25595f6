/*
 * Applies one sharing rule to files and folders made in a folder whose group may write it: the new
 * item takes that folder's group and gains group read and write (folders also gain search and the
 * set-group-ID bit). folder_is_shared reads the folder, and share_with_folder and
 * share_folder_with_parent then act through an open descriptor, so a name swapped after the open
 * changes nothing. create_shared_file, copy_shared_file and share_written_file each open or create
 * their file first and then call share_with_folder on its descriptor; failures are returned as
 * readable text.
 */
#include "platform/ini/SharedFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sharedfile {

namespace {

QString reason_of(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The folder of `path` as the file system names it: "." for a bare name.
QByteArray folder_of(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).absolutePath());
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

}  // namespace

bool folder_is_shared(const char *folder, unsigned *group)
{
    struct stat st{};
    // Only stat is used here, which keeps the call usable from a signal handler; `group` is
    // written only when the answer is true.
    if (::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IWGRP))
        return false;
    *group = st.st_gid;
    return true;
}

void share_with_folder(int fd, const char *folder)
{
    struct stat made{};
    unsigned group = 0;
    // fstat on the descriptor, not the path, so the checks concern the very file that was opened;
    // anything but a plain file is left alone.
    if (::fstat(fd, &made) != 0 || !S_ISREG(made.st_mode) || !folder_is_shared(folder, &group))
        return;
    // A group the maker is no member of cannot be given: the file stays as the maker's umask made it.
    if (made.st_gid != group && ::fchown(fd, static_cast<uid_t>(-1), group) != 0)
        return;
    // The mask 07777 keeps the permission, set-ID and sticky bits and drops the file-type bits
    // from st_mode; fchmod runs only when group read or write is missing.
    if ((made.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        (void)::fchmod(fd, (made.st_mode & 07777) | S_IRGRP | S_IWGRP);
}

void share_folder_with_parent(const char *folder, const char *parent)
{
    unsigned group = 0;
    if (!folder_is_shared(parent, &group))
        return;
    // O_NOFOLLOW and O_DIRECTORY make the open fail for a link or a non-folder under this name,
    // which is then left unchanged.
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat made{};
    if (::fstat(fd, &made) == 0
        && (made.st_gid == group || ::fchown(fd, static_cast<uid_t>(-1), group) == 0))
        (void)::fchmod(fd, (made.st_mode & 07777) | S_IRWXG | S_ISGID);
    ::close(fd);
}

int create_shared_file(const QString &path, bool truncate, QString *error)
{
    // Non-blocking, so that a pipe planted under the name cannot hold the program while the open waits for a reader.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (truncate ? 0 : O_APPEND);
    // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a link; 0666 is
    // still narrowed by the umask.
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0) {
        const int why = errno;
        fail(error, why == ELOOP ? QStringLiteral("%1 is a symbolic link. It is not written.").arg(path)
                                 : QStringLiteral("Cannot write %1: %2").arg(path, reason_of(why)));
        return -1;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(error, QStringLiteral("%1 is not a plain file. It is not written.").arg(path));
        return -1;
    }
    // Emptying here, after the plain-file check, rather than with O_TRUNC at the open, means that
    // only a plain file is ever emptied. Clearing O_NONBLOCK lets later writes block as usual, and
    // O_APPEND stays set in append mode.
    if ((truncate && ::ftruncate(fd, 0) != 0) || ::fcntl(fd, F_SETFL, flags & ~(O_NONBLOCK | O_CREAT)) != 0) {
        const int why = errno;
        ::close(fd);
        fail(error, QStringLiteral("Cannot write %1: %2").arg(path, reason_of(why)));
        return -1;
    }
    share_with_folder(fd, folder_of(path).constData());
    return fd;
}

bool copy_shared_file(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
    // O_EXCL makes the open fail when `to` already exists, so only a file made by this call is
    // written or removed.
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666);
    if (fd < 0)
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(to, reason_of(errno)));
    share_with_folder(fd, folder_of(to).constData());
    QFile target;
    if (!target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(to);
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()));
    }
    bool written = true;
    // A block that comes back empty before the end of the source counts as a failed read and stops
    // the copy.
    while (written && !source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        written = !block.isEmpty() && target.write(block) == block.size();
    }
    // The data is flushed and synced through the descriptor before the close; any failure removes
    // the partly written copy.
    written = written && target.flush() && ::fsync(fd) == 0;
    const QString why = written ? QString() : target.errorString();
    target.close();
    if (!written) {
        QFile::remove(to);
        return fail(error, QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, why));
    }
    return true;
}

void share_written_file(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st{};
    // Only files owned by the effective user are changed; a file of another user is left as it is.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid())
        share_with_folder(fd, folder_of(path).constData());
    ::close(fd);
}

}  // namespace sharedfile
