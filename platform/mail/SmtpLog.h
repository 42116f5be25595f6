#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Opens the log file for writing without following a symbolic link; emptied first when `truncate`. Answers the
// file descriptor, or -1 with `error` (when given) saying why.
int open_log_file(const QString &path, bool truncate, QString *error);

// The protocol log of one SMTP send: server lines as "S: ", client commands as "C: ", the message data as sent.
// From the client's AUTH command to the server's last reply to it, nothing is written but one stand-in line:
// the exchange carries the user name and password (in base64, which is no protection).
class SmtpLog
{
public:
    enum class Direction { FromServer, FromClient, Data };

    // Opens `path` for appending; an empty path makes a log that drops everything.
    explicit SmtpLog(const QString &path);

    void record(Direction direction, const QByteArray &bytes);
    void note(const QString &text);   // a line of our own: "-- text"

private:
    void writeLines(const char *prefix, const QByteArray &bytes);

    QFile file_;
    bool inAuth_ = false;
};
