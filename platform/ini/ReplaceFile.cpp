#include "platform/ini/ReplaceFile.h"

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

bool replace_file(const QString &path, const QByteArray &bytes, bool ownerOnly, QString *error)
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
    const QFile::Permissions permissions = ownerOnly ? (QFile::ReadOwner | QFile::WriteOwner)
                                           : target.exists() ? target.permissions() : newFilePermissions();
    if (!temp.setPermissions(permissions) || temp.write(bytes) != bytes.size() || !temp.flush()
        || ::fsync(temp.handle()) != 0)
        return fail(error, QStringLiteral("%1 could not be written: %2").arg(path, temp.errorString()));
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(error, QStringLiteral("%1 could not be written: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    temp.setAutoRemove(false);   // it is the file now
    return true;
}
