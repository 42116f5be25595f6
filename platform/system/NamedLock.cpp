/*
 * Creates or opens one lock file per name and holds a shared flock on it for the rest of the
 * process.
 */
#include "platform/system/NamedLock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace namedlock {

QString lockPath(const QString &name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name);
    // For name "app" and uid 1000 this gives "/tmp/app-1000".
    return QStringLiteral("/tmp/%1-%2").arg(name).arg(getuid());
}

bool acquire(const QString &name)
{
    const QByteArray path = QFile::encodeName(lockPath(name));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A shared lock is granted alongside other shared holders, so a second instance gets it too.
    if (::flock(fd, LOCK_SH) != 0) {
        ::close(fd);
        return false;
    }
    return true;   // fd deliberately left open: the lock lasts as long as the process
}

}  // namespace namedlock
