/*
 * Reads the fixture folder named by TARNWICK_SMTP_FIXTURE into a Servers value, then lets a test
 * read back each server's command log and each recipient's message file from the folder that
 * smtp.ini names. load() must run first. The SMTP_SERVERS macro calls it, skips on a skipped
 * marker and fails on any error. Servers keeps no open files: each commands() or received() call
 * rereads the disk, so it sees what has arrived by then.
 */
#pragma once

// The SMTP servers of tools/smtp-fixture, as a test sees them: their ports, the login, the certificate files, and
// what they received. A test names its own recipient (uniqueAddress) and finds its message by it.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace smtpfixture {

// A received message. present stays false when no file exists for the recipient, so a test can
// tell a message that never arrived from one with empty fields.
struct Received
{
    bool present = false;
    QString mailFrom;
    QStringList rcptTos;
    bool tls = false;
    bool authenticated = false;
    QString data;                        // the message as received
    QMap<QString, QString> headers;      // names in lower case
    QStringList bodyLines;
};

struct Servers
{
    QString skipped;   // why there are no servers (only outside CI); empty when they run
    QString error;     // the fixture's file is missing or broken
    int starttlsPort = 0;
    int plainPort = 0;
    QString user, password, folder, caFile, otherCaFile;

    // The lines the named server logged, read from <server>.commands in the fixture folder with
    // blank lines dropped. A missing file gives an empty list, not an error.
    QStringList commands(const QString &server) const
    {
        QFile file(folder + u'/' + server + QStringLiteral(".commands"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    Received received(const QString &recipient) const
    {
        Received r;
        QFile file(folder + QStringLiteral("/mail/") + recipient + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly))
            return r;
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        r.present = true;
        r.mailFrom = o.value(QStringLiteral("mail_from")).toString();
        for (const auto &v : o.value(QStringLiteral("rcpt_tos")).toArray())
            r.rcptTos << v.toString();
        r.tls = o.value(QStringLiteral("tls")).toBool();
        r.authenticated = o.value(QStringLiteral("authenticated")).toBool();
        r.data = o.value(QStringLiteral("data")).toString();
        // Headers end at the first blank line. For "Subject: Hi", a blank line, then "line1" and a
        // line end, headers gets subject=Hi. The body, after the four separator characters, splits
        // into line1 and an empty last entry, which the check below drops.
        const qsizetype split = r.data.indexOf(QStringLiteral("\r\n\r\n"));
        for (const QString &line : r.data.left(split).split(QStringLiteral("\r\n"))) {
            const qsizetype colon = line.indexOf(u':');
            // Lines without a colon, or starting with one, are skipped. A repeated header keeps
            // its last value, since insert overwrites.
            if (colon > 0)
                r.headers.insert(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
        }
        r.bodyLines = r.data.mid(split + 4).split(QStringLiteral("\r\n"));
        if (!r.bodyLines.isEmpty() && r.bodyLines.last().isEmpty())
            r.bodyLines.removeLast();
        return r;
    }
};

inline Servers load()
{
    Servers s;
    const QString dir = qEnvironmentVariable("TARNWICK_SMTP_FIXTURE");
    if (dir.isEmpty()) {
        s.error = QStringLiteral("TARNWICK_SMTP_FIXTURE is not set (run the test through CTest)");
        return s;
    }
    QFile skipped(dir + QStringLiteral("/skipped"));
    // A skipped marker wins over smtp.ini, so the macro skips without looking for the servers.
    if (skipped.open(QIODevice::ReadOnly)) {
        s.skipped = QString::fromUtf8(skipped.readAll()).trimmed();
        return s;
    }
    QFile ini(dir + QStringLiteral("/smtp.ini"));
    if (!ini.open(QIODevice::ReadOnly)) {
        s.error = QStringLiteral("no SMTP servers: %1/smtp.ini is missing").arg(dir);
        return s;
    }
    QMap<QString, QString> values;
    // key=value lines: the key is taken as written and the value trimmed. A later duplicate key
    // replaces an earlier one.
    for (const QString &line : QString::fromUtf8(ini.readAll()).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).trimmed());
    }
    s.starttlsPort = values.value(QStringLiteral("starttls_port")).toInt();
    s.plainPort = values.value(QStringLiteral("plain_port")).toInt();
    s.user = values.value(QStringLiteral("user"));
    s.password = values.value(QStringLiteral("password"));
    s.folder = values.value(QStringLiteral("folder"));
    s.caFile = values.value(QStringLiteral("ca_file"));
    s.otherCaFile = values.value(QStringLiteral("other_ca_file"));
    // A missing or non-numeric port reads as 0 through toInt. The fields stay filled, but the
    // error makes the macro fail.
    if (!s.starttlsPort || !s.plainPort || s.password.isEmpty())
        s.error = QStringLiteral("%1/smtp.ini is incomplete").arg(dir);
    return s;
}

// A recipient no other test uses.
inline QString uniqueAddress(const QString &prefix)
{
    // Id128 gives 32 hex digits without braces or dashes, and twelve are kept. Prefix "tls" gives
    // tls-, then those twelve digits, then @tarnwick.test.
    return prefix + u'-' + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral("@tarnwick.test");
}

}  // namespace smtpfixture

// In a test function: the servers, or skip (outside CI, nothing installed) or fail.
#define SMTP_SERVERS(var)                                                                                             \
    const smtpfixture::Servers var = smtpfixture::load();                                                             \
    if (!var.skipped.isEmpty())                                                                                       \
        QSKIP(qPrintable(var.skipped));                                                                               \
    QVERIFY2(var.error.isEmpty(), qPrintable(var.error))
