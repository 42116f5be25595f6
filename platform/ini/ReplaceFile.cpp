#include "platform/ini/ReplaceFile.h"

#include "platform/ini/SharedFile.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// What a file created by open(2) with 0666 would get: the process's umask applies.
QFile::Permissions newFilePermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions p;
    if (mode & S_IRUSR) p |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & S_IWUSR) p |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & S_IRGRP) p |= QFile::ReadGroup;
    if (mode & S_IWGRP) p |= QFile::WriteGroup;
    if (mode & S_IROTH) p |= QFile::ReadOther;
    if (mode & S_IWOTH) p |= QFile::WriteOther;
    return p;
}

}  // namespace

bool replace_file(const QString &path, const QByteArray &bytes, bool secret, QString *error)
{
    const QFileInfo target(path);   // lstat: a link is seen as a link, also when it points nowhere
    if (target.isSymLink())
        return fail(error, QStringLiteral("%1 is a symbolic link. It is not written, so that no file elsewhere is "
                                          "changed through it.").arg(path));
    if (target.exists() && !target.isFile())
        return fail(error, QStringLiteral("%1 is not a file.").arg(path));

    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return fail(error, QStringLiteral("%1 could not be written: %2").arg(path, temp.errorString()));
    const QFile::Permissions usual = target.exists() ? target.permissions() : newFilePermissions();
    QFile::Permissions permissions = usual;
    if (secret) {
        permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
        permissions |= usual & QFile::WriteGroup;
    }
    // The group: the folder's for a secret, else the replaced file's.
    const QString groupFrom = secret ? target.absolutePath() : target.exists() ? path : QString();
    struct stat from{};
    struct stat made{};
    if (!groupFrom.isEmpty() && ::stat(QFile::encodeName(groupFrom).constData(), &from) == 0
        && ::fstat(temp.handle(), &made) == 0 && made.st_gid != from.st_gid
        && ::fchown(temp.handle(), static_cast<uid_t>(-1), from.st_gid) != 0) {
        // A group the owner is no member of cannot be given: the file keeps the owner's.
    }
    if (!temp.setPermissions(permissions))
        return fail(error, QStringLiteral("%1 could not be written: %2").arg(path, temp.errorString()));
    // In a folder shared by its group the next user must read and replace it too, whatever this one's umask.
    sharedfile::share_with_folder(temp.handle(), QFile::encodeName(target.absolutePath()).constData());
    if (temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return fail(error, QStringLiteral("%1 could not be written: %2").arg(path, temp.errorString()));
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(error, QStringLiteral("%1 could not be written: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    temp.setAutoRemove(false);   // it is the file now
    return true;
}
