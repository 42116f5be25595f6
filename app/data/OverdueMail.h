#pragma once

#include "platform/mail/MailMessage.h"

#include <QString>
#include <QStringList>

class Dataset;
struct TarnwickSettings;

// The overdue e-mail: the list of the overdue dataset as it stands, sent to the addresses of the settings.
// The sender is the SMTP user, the subject the count followed by " Overdue Gages", the priority high, the body plain
// text: a line of fifteen hyphens, then for each gage its serial number, due date and the optional description,
// type, location and user (only where the dataset has those fields), an empty line and the hyphens again.

// The body lines; walks the dataset from its first record to its end (it is left there).
QStringList overdue_body_lines(Dataset &overdue);

// The whole message from the dataset and the settings (SMTPUser, EmailAddresses).
MailMessage overdue_message(Dataset &overdue, const TarnwickSettings &settings);

struct MailOutcome
{
    bool sent = false;
    QString error;
    // "Email Sent", or "ERROR: " followed by the reason.
    QString statusText() const;
};

// Sends the list with the SMTP settings (server, port text, user, password, certificate checks). `logFile` empty:
// no protocol log; otherwise that file is emptied and receives this send's dialogue. Every failure, also the ones
// found before connecting (port not a number, dataset not open, log not writable), comes back as the outcome;
// nothing is sent then.
MailOutcome send_overdue_list(Dataset &overdue, const TarnwickSettings &settings, const QString &logFile);

// Empties the protocol log `logFile` (made empty when missing) for a send that stops before it reaches
// send_overdue_list: every send leaves its own log, also one that fails at once. An empty name does nothing.
bool empty_mail_log(const QString &logFile, QString *error);
