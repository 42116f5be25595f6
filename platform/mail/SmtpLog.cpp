#include "platform/mail/SmtpLog.h"

#include "platform/ini/SharedFile.h"

#include <unistd.h>

int open_log_file(const QString &path, bool truncate, QString *error)
{
    // The log lies in the user data folder, which every user of the machine may write: a symbolic link planted
    // there under the log's name must never make us write to the file it points at, and the next user must be
    // able to empty it.
    return sharedfile::create_shared_file(path, truncate, error);
}

SmtpLog::SmtpLog(const QString &path)
{
    if (path.isEmpty())
        return;
    const int fd = open_log_file(path, false, nullptr);
    if (fd >= 0 && !file_.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle))
        ::close(fd);
}

void SmtpLog::record(Direction direction, const QByteArray &bytes)
{
    if (!file_.isOpen())
        return;
    switch (direction) {
    case Direction::FromClient:
        if (bytes.trimmed().toUpper().startsWith("AUTH")) {
            inAuth_ = true;
            note(QStringLiteral("authentication exchange left out of this log"));
            return;
        }
        if (!inAuth_)
            writeLines("C: ", bytes);
        return;
    case Direction::FromServer:
        if (inAuth_) {
            // "334" asks for more credentials; any other reply (and the last line of a multi-line one) ends it.
            if (!bytes.startsWith("334") && !(bytes.size() > 3 && bytes.at(3) == '-'))
                inAuth_ = false;
            return;
        }
        writeLines("S: ", bytes);
        return;
    case Direction::Data:
        if (!inAuth_)
            file_.write(bytes);
        return;
    }
}

void SmtpLog::note(const QString &text)
{
    if (file_.isOpen())
        file_.write("-- " + text.toUtf8() + "\r\n");
}

void SmtpLog::writeLines(const char *prefix, const QByteArray &bytes)
{
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (!text.isEmpty())
            file_.write(prefix + text + "\r\n");
    }
}
