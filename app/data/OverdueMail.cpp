/*
 * Builds the overdue e-mail from a dataset and the settings, and sends it. overdue_body_lines
 * walks the dataset into text lines, and overdue_message adds recipients, sender and subject.
 * send_overdue_list fills the SMTP settings, prepares the log, checks the dataset and port, then
 * sends, turning every failure (database errors included) into a MailOutcome. empty_mail_log lets
 * a caller that never reaches the send leave an emptied log too.
 */
#include "app/data/OverdueMail.h"

#include "app/common/ProductIdentity.h"
#include "app/data/SettingsFile.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/mail/SmtpClient.h"
#include "platform/mail/SmtpLog.h"

#include <QRegularExpression>

#include <unistd.h>

namespace {

const QString Hyphens = QStringLiteral("---------------");

// The optional fields, in the order of the body, with their labels.
const std::pair<const char *, const char *> OptionalFields[] = {
    {"GageDescription", "Descr: "}, {"GageType", "Type: "}, {"GageLocation", "Loc: "}, {"GageUser", "User: "}};

}  // namespace

QStringList overdue_body_lines(Dataset &overdue)
{
    // One text, then split at every line break: a value holding line breaks gives lines of its own.
    QString text = Hyphens + u'\r';
    overdue.first();
    while (!overdue.eof()) {
        text += QStringLiteral("S/N: ") + overdue.fieldByName(QStringLiteral("GageSN")).asString() + u'\r';
        text += QStringLiteral("Due Date: ") + overdue.fieldByName(QStringLiteral("DueDate")).asString() + u'\r';
        for (const auto &[name, label] : OptionalFields) {
            const Field field = overdue.findField(QLatin1String(name));
            if (field.isValid())
                text += QLatin1String(label) + field.asString() + u'\r';
        }
        // The last field line already ends in a break, so this extra break makes the empty line
        // between gages.
        text += u'\r' + Hyphens + u'\r';
        overdue.next();
    }
    // All three line-break forms split, so a value holding CR LF or LF breaks into lines just like
    // the separators added here.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // The text always ends with a break, so the split's last item is empty; with no records the
    // result is just the hyphen line.
    lines.removeLast();   // the text ends with a line break
    return lines;
}

MailMessage overdue_message(Dataset &overdue, const TarnwickSettings &settings)
{
    MailMessage message;
    message.recipients = mail::split_addresses(settings.EmailAddresses);
    message.from = settings.SMTPUser.trimmed();
    message.subject = QString::number(overdue.recordCount()) + QStringLiteral(" Overdue Gages");
    message.bodyLines = overdue_body_lines(overdue);
    message.highPriority = true;
    return message;
}

QString MailOutcome::statusText() const
{
    return sent ? QStringLiteral("Email Sent") : QStringLiteral("ERROR: ") + error;
}

MailOutcome send_overdue_list(Dataset &overdue, const TarnwickSettings &settings, const QString &logFile)
{
    MailOutcome outcome;
    bool portOk = false;
    SmtpSettings smtp;
    smtp.host = settings.SMTPServer.trimmed();
    // A port text that is not a whole number leaves portOk false; it is reported only after the
    // log was prepared.
    smtp.port = settings.EmailPort.trimmed().toInt(&portOk);
    smtp.user = settings.SMTPUser.trimmed();
    smtp.password = settings.SMTPPass;
    smtp.caFile = settings.SMTPCAFile.isEmpty() ? QString() : SettingsFilePath(settings.SMTPCAFile);
    smtp.verifyPeer = settings.SMTPVerifyPeer;
    SmtpClient client(smtp);
    // The log is emptied first, so after a send that failed early it never shows an earlier send's dialogue.
    if (!client.setLogFile(logFile, &outcome.error))
        return outcome;
    if (!overdue.isActive()) {
        outcome.error = QStringLiteral("The overdue list is not open (no database connection)");
        return outcome;
    }
    if (!portOk) {
        outcome.error = QStringLiteral("'%1' is not a valid port number").arg(settings.EmailPort);
        return outcome;
    }
    try {
        const MailMessage message = overdue_message(overdue, settings);
        outcome.sent = client.send(message, &outcome.error);
    } catch (const DbError &error) {
        outcome.error = error.message();
    }
    return outcome;
}

bool empty_mail_log(const QString &logFile, QString *error)
{
    if (logFile.isEmpty())
        return true;
    const int fd = open_log_file(logFile, true, error);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
