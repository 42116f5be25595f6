#pragma once

#include "platform/mail/MailMessage.h"

#include <QString>

// An SMTP client over libcurl that sends one message per call and never authenticates in clear: the plain
// connection must be upgraded with STARTTLS (TLS 1.2 or later) before anything else is said, or the send fails
// before AUTH. The server's certificate and host name are checked against the system's certificate authorities, or
// against `caFile` when given; `verifyPeer` false is the administrator's explicit opt-out.
//
// The optional protocol log receives the dialogue of this send only (the file is emptied first). The AUTH exchange
// is never written to it: one line stands in its place, so neither the password nor its encodings reach the file.
struct SmtpSettings
{
    QString host;
    int port = 587;
    QString user;       // empty: no login
    QString password;
    QString caFile;     // PEM certificate authorities; empty: the system's
    bool verifyPeer = true;
    int connectTimeoutMs = 20000;
    int totalTimeoutMs = 90000;   // the whole send, from connecting to the server's last reply
};

class SmtpClient
{
public:
    explicit SmtpClient(SmtpSettings settings);

    // Empties `path` and logs each following send into it; an empty path logs nothing. False (and `error`) when the
    // file cannot be emptied: nothing should be sent then.
    bool setLogFile(const QString &path, QString *error);

    // Connects, upgrades with STARTTLS, logs in, sends, disconnects. False with the reason in `error`.
    bool send(const MailMessage &message, QString *error);

private:
    SmtpSettings settings_;
    QString logFile_;
};
