/*
 * Builds the wire text of one plain-text mail from a MailMessage and checks its addresses before
 * sending. split_addresses turns typed text into addresses, is_safe_address and check_message
 * reject any address that could break an SMTP command or a header, and compose writes the headers
 * and body. header_value and quoted_printable_line turn text that is not plain ASCII into
 * encodings that fit in one header line or in short body lines.
 */
#include "platform/mail/MailMessage.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

namespace mail {

namespace {

bool is_ascii(const QByteArray &bytes)
{
    // Bytes above 0x7e, DEL among them, count as non-ASCII; control bytes below 0x20 do not.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

// Quoted-printable (RFC 2045) of one line, soft-broken so no encoded line exceeds 76 characters.
QByteArray quoted_printable_line(const QByteArray &line)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    int column = 0;
    for (int i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line.at(i));
        const bool last = i == line.size() - 1;
        QByteArray piece;
        // A space is kept as it is except at the end of the line, where it would be lost as
        // trailing white space, so there it becomes "=20".
        if ((c >= 33 && c <= 126 && c != '=') || (c == ' ' && !last))
            piece.append(static_cast<char>(c));
        else
            piece.append('=').append(hex[c >> 4]).append(hex[c & 0xf]);
        // The limit of 75 leaves room for the "=" of a soft break, so no encoded line is longer
        // than 76. With 74 characters written, a 3-character "=C3" would reach 77, so the break
        // comes first.
        if (column + piece.size() > 75) {
            out.append("=\r\n");
            column = 0;
        }
        out.append(piece);
        column += piece.size();
    }
    return out;
}

QByteArray address_list(const QStringList &addresses)
{
    QByteArray out;
    for (const QString &address : addresses) {
        if (!out.isEmpty())
            out.append(", ");
        out.append(address.toUtf8());
    }
    return out;
}

QByteArray domain_of(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    // A sender without "@" yields "localhost" as the Message-ID domain.
    return at < 0 ? QByteArrayLiteral("localhost") : address.mid(at + 1).toUtf8();
}

}  // namespace

QStringList split_addresses(const QString &text)
{
    QStringList addresses;
    // "a@x; ;b@y" splits into "a@x", " ", "b@y"; trimming empties the middle part, which is
    // dropped.
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            addresses << address;
    }
    return addresses;
}

bool is_safe_address(const QString &address)
{
    if (address.isEmpty())
        return false;
    for (QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSpace())
            return false;
        // These characters would close the angle brackets around the address in MAIL FROM or RCPT
        // TO, or split a header address list.
        if (c == u'<' || c == u'>' || c == u',' || c == u';')
            return false;
    }
    return true;
}

QString check_message(const MailMessage &message)
{
    if (!is_safe_address(message.from))
        return QStringLiteral("Invalid sender address \"%1\"").arg(message.from.simplified());
    if (message.recipients.isEmpty())
        return QStringLiteral("No recipient address");
    for (const QString &to : message.recipients)
        if (!is_safe_address(to))
            return QStringLiteral("Invalid recipient address \"%1\"").arg(to.simplified());
    return {};
}

QByteArray header_value(const QString &value)
{
    QString flat = value;
    flat.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    const QByteArray utf8 = flat.toUtf8();
    if (is_ascii(utf8))
        return utf8;
    // Encoded words of at most 45 source bytes each (60 base64 characters), cut between UTF-8 characters.
    QByteArray out;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = qMin(start + 45, utf8.size());
        // When the 45-byte cut falls inside a UTF-8 character, end steps back over continuation
        // bytes (10xxxxxx) to that character's lead byte, so the whole character starts the next
        // encoded word.
        while (end < utf8.size() && (static_cast<unsigned char>(utf8.at(end)) & 0xc0) == 0x80)
            --end;
        if (!out.isEmpty())
            out.append(' ');
        out.append("=?UTF-8?B?").append(utf8.mid(start, end - start).toBase64()).append("?=");
        start = end;
    }
    return out;
}

QByteArray compose(const MailMessage &message, const QDateTime &now)
{
    QList<QByteArray> body;
    bool plain = true;
    for (const QString &line : message.bodyLines) {
        QString flat = line;
        flat.remove(u'\r').remove(u'\n');
        const QByteArray utf8 = flat.toUtf8();
        // One non-ASCII line or one line over 998 bytes switches the whole body to
        // quoted-printable.
        plain = plain && is_ascii(utf8) && utf8.size() <= 998;
        body << utf8;
    }

    QByteArray out;
    // The weekday comes from the C locale, so it is the English short name whatever the user's
    // locale.
    const QString weekday = QLocale::c().dayName(now.date().dayOfWeek(), QLocale::ShortFormat);
    out.append("Date: ").append((weekday + QStringLiteral(", ") + now.toString(Qt::RFC2822Date)).toLatin1()).append("\r\n");
    out.append("From: ").append(address_list({message.from})).append("\r\n");
    out.append("To: ").append(address_list(message.recipients)).append("\r\n");
    out.append("Subject: ").append(header_value(message.subject)).append("\r\n");
    out.append("Message-ID: <").append(QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1())
        .append('@').append(domain_of(message.from)).append(">\r\n");
    if (message.highPriority)
        out.append("X-Priority: 2 (High)\r\nImportance: High\r\n");
    out.append("MIME-Version: 1.0\r\n");
    out.append("Content-Type: text/plain; charset=UTF-8\r\n");
    out.append(plain ? "Content-Transfer-Encoding: 7bit\r\n" : "Content-Transfer-Encoding: quoted-printable\r\n");
    out.append("\r\n");
    for (const QByteArray &line : body)
        out.append(plain ? line : quoted_printable_line(line)).append("\r\n");
    return out;
}

}  // namespace mail
