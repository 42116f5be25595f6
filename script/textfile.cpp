#include "script/textfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scripttext {

bool read(const QString &path, qint64 maxBytes, QByteArray *bytes, bool *cut)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Named first, so that nothing is opened that is not a file; the open never waits, and what was opened is
    // looked at again (a pipe put in the file's place in between).
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    QByteArray data;
    if (ok) {
        data.resize(qsizetype(std::min<qint64>(maxBytes, st.st_size)));
        qint64 done = 0;
        while (done < data.size()) {
            const ssize_t got = ::read(fd, data.data() + done, size_t(data.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            done += got;
        }
        data.truncate(qsizetype(done));
        if (cut) {
            char more = 0;
            ssize_t got = 0;
            do
                got = ::read(fd, &more, 1);
            while (got < 0 && errno == EINTR);
            *cut = got > 0;
        }
    }
    ::close(fd);
    if (ok)
        *bytes = std::move(data);
    return ok;
}

}  // namespace scripttext
