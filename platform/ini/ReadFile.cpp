/*
 * Checks a path and reads it whole. stat refuses anything that is not a regular file or that is
 * over the size limit; then the file is opened without blocking and checked again through fstat.
 * It is read in a loop that stops at end of file, or once more than the limit has arrived. problem
 * runs the same checks plus a trial open without reading, and paths starting with ':' go through
 * QFile instead. Every refusal is returned as words.
 */
#include "platform/ini/ReadFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace readfile {

namespace {

QString kind_of(mode_t mode)
{
    // Regular files and folders give an empty result; every other file type gets a phrase.
    if (S_ISREG(mode) || S_ISDIR(mode))
        return {};
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

QString system_reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString size_words(qint64 bytes)
{
    // 4194304 is shown as "4 MB", and 1000 as "1000 bytes".
    const qint64 mb = 1024 * 1024;
    return bytes % mb == 0 ? QStringLiteral("%1 MB").arg(bytes / mb) : QStringLiteral("%1 bytes").arg(bytes);
}

QString too_large(qint64 size, qint64 maxBytes)
{
    return QStringLiteral("it is larger than %1 (%2 bytes)").arg(size_words(maxBytes)).arg(size);
}

// What the status of an opened or named file says against reading it whole.
QString status_problem(const struct stat &st, qint64 maxBytes)
{
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder, not a file");
    if (!S_ISREG(st.st_mode)) {
        const QString kind = kind_of(st.st_mode);
        // A phrase that already starts with "not " gets no second ", not a regular file", so the
        // text reads "it is not a regular file".
        return kind.startsWith(QLatin1String("not ")) ? QStringLiteral("it is ") + kind
                                                      : QStringLiteral("it is %1, not a regular file").arg(kind);
    }
    if (st.st_size > maxBytes)
        return too_large(st.st_size, maxBytes);
    return {};
}

// A file compiled into the program (":/tarnwick/version.ini"): in memory, read through Qt's resource system.
bool is_resource(const QString &path)
{
    return path.startsWith(QLatin1Char(':'));
}

}  // namespace

QString special_kind(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return kind_of(st.st_mode);
}

QString problem(const QString &path, qint64 maxBytes)
{
    if (is_resource(path)) {
        QString why;
        // Resources are held in memory, so the check reads them through read and passes on its
        // reason.
        read(path, nullptr, &why, maxBytes);
        return why;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("it does not exist") : system_reason(errno);
    if (QString why = status_problem(st, maxBytes); !why.isEmpty())
        return why;
    // Only opening tells whether this user may read it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return system_reason(errno);
    ::close(fd);
    return {};
}

bool read(const QString &path, QByteArray *bytes, QString *error, qint64 maxBytes)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (is_resource(path)) {
        QFile resource(path);
        if (!resource.open(QIODevice::ReadOnly))
            return fail(resource.errorString());
        if (resource.size() > maxBytes)
            return fail(too_large(resource.size(), maxBytes));
        if (bytes)
            *bytes = resource.readAll();
        return true;
    }
    // Named first, so that nothing is opened that is not a file; the open itself never waits (a pipe put in the
    // file's place in between opens at once and is refused by what the opened file is).
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return fail(errno == ENOENT ? QStringLiteral("it does not exist") : system_reason(errno));
    if (QString why = status_problem(st, maxBytes); !why.isEmpty())
        return fail(why);
    // O_NONBLOCK keeps the open from waiting on a pipe, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(system_reason(errno));
    QByteArray data;
    QString why;
    // The opened file is checked again, so a file swapped in after stat is judged by what was
    // actually opened.
    if (::fstat(fd, &st) != 0) {
        why = system_reason(errno);
    } else if (why = status_problem(st, maxBytes); why.isEmpty()) {
        // The buffer starts at the reported size. Each time it fills, it grows by up to 64 KiB,
        // capped at maxBytes + 1: a 100-byte file grows to 65636 bytes, gets end of file and is
        // trimmed back to 100.
        data.resize(qsizetype(st.st_size));
        qint64 done = 0;
        for (;;) {
            if (done == data.size()) {
                if (done > maxBytes) {   // it grew while it was read
                    why = too_large(done, maxBytes);
                    break;
                }
                data.resize(qsizetype(std::min<qint64>(maxBytes + 1, done + 64 * 1024)));
                if (done == data.size())
                    break;
            }
            const ssize_t got = ::read(fd, data.data() + done, size_t(data.size() - done));
            // A read cut short by a signal is retried.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                why = system_reason(errno);
                break;
            }
            if (got == 0)
                break;
            done += got;
        }
        // The buffer is trimmed to the bytes actually read, so a file that shrank after fstat
        // yields only what it holds.
        data.resize(qsizetype(done));
    }
    ::close(fd);
    if (!why.isEmpty())
        return fail(why);
    if (bytes)
        *bytes = std::move(data);
    return true;
}

}  // namespace readfile
