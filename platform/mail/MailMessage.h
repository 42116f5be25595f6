#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One plain-text e-mail and its wire form (RFC 5322 with MIME headers), as the SMTP client hands it to the server.
// Header values can never split a header line: a CR or LF in the subject becomes a blank, and an address with a
// line break, a control character or an angle bracket is refused before anything is sent.
struct MailMessage
{
    QString from;              // sender address, also the envelope sender
    QStringList recipients;    // each one address
    QString subject;
    bool highPriority = false;
    QStringList bodyLines;     // the body, line by line (a line holds no line break of its own)
};

namespace mail {

// "a@x; b@y, c@z" → the addresses, blanks trimmed, empty entries left out.
QStringList split_addresses(const QString &text);

// True when `address` is one address that can stand in an SMTP command and a header unchanged.
bool is_safe_address(const QString &address);

// Why the message cannot be sent (no recipient, an unsafe address), or an empty text.
QString check_message(const MailMessage &message);

// The message as sent: headers, a blank line, the body with CRLF line ends. `now` gives the Date header.
// ASCII bodies go as 7bit; anything else (non-ASCII text, a line over 998 bytes) as quoted-printable UTF-8.
QByteArray compose(const MailMessage &message, const QDateTime &now);

// A header value for one line: CR and LF become blanks; non-ASCII text is encoded as RFC 2047 words.
QByteArray header_value(const QString &value);

}  // namespace mail
