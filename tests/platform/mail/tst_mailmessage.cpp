// The message as it goes on the wire: headers that no value can split, addresses that cannot break a command,
// bodies encoded so every line survives.
#include "platform/mail/MailMessage.h"

#include <QtTest>

// Each slot with a _data twin runs once per row, and every row checks split_addresses,
// check_message or compose only through what they return.
class MailMessageTest : public QObject
{
    Q_OBJECT
private slots:
    void addressesSplit_data();
    void addressesSplit();
    void unsafeMessagesRefused_data();
    void unsafeMessagesRefused();
    void headersStayOneLine_data();
    void headersStayOneLine();
    void bodyEncoding_data();
    void bodyEncoding();
};

namespace {

// A message that passes every check, with two recipients and high priority, so each test changes
// only the field it is about; the body defaults to the single line "x".
MailMessage message(const QString &subject, const QStringList &body = {QStringLiteral("x")})
{
    MailMessage m;
    m.from = QStringLiteral("from@example.test");
    m.recipients = {QStringLiteral("a@example.test"), QStringLiteral("b@example.test")};
    m.subject = subject;
    m.bodyLines = body;
    m.highPriority = true;
    return m;
}

// Cuts the wire text just after the CRLF that ends the last header (the blank line's index plus
// 2), then splits on LF, so every header line keeps its trailing CR and is matched as "...\r";
// with no blank line, indexOf gives -1 and only the first byte is kept.
QList<QByteArray> headerLines(const QByteArray &wire)
{
    QList<QByteArray> lines = wire.left(wire.indexOf("\r\n\r\n") + 2).split('\n');
    lines.removeLast();   // after the last line's LF
    return lines;
}

}  // namespace

void MailMessageTest::addressesSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("semicolons") << "a@x.test;b@x.test" << QStringList{"a@x.test", "b@x.test"};
    // Blanks are trimmed, semicolons and commas both separate, and empty pieces are dropped, so
    // this text gives three addresses.
    QTest::newRow("blanks, commas, empties") << " a@x.test ; ;b@x.test, c@x.test;" << QStringList{"a@x.test", "b@x.test", "c@x.test"};
    // Text of blanks alone gives an empty list, not one empty address.
    QTest::newRow("empty") << "  " << QStringList{};
}

void MailMessageTest::addressesSplit()
{
    QFETCH(QString, text);
    QFETCH(QStringList, addresses);
    QCOMPARE(mail::split_addresses(text), addresses);
}

void MailMessageTest::unsafeMessagesRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QString>("error");
    QTest::newRow("fine") << "f@x.test" << QStringList{"a@x.test"} << "";
    QTest::newRow("no recipient") << "f@x.test" << QStringList{} << "No recipient address";
    QTest::newRow("CRLF in recipient") << "f@x.test" << QStringList{"a@x.test>\r\nRCPT TO:<evil@x.test"}
                                       << "Invalid recipient address";
    QTest::newRow("LF in sender") << "f@x.test\nBcc: evil@x.test" << QStringList{"a@x.test"} << "Invalid sender address";
    QTest::newRow("bracket in recipient") << "f@x.test" << QStringList{"a@x.test> NOTIFY=NEVER"}
                                          << "Invalid recipient address";
    QTest::newRow("empty sender") << "" << QStringList{"a@x.test"} << "Invalid sender address";
}

void MailMessageTest::unsafeMessagesRefused()
{
    QFETCH(QString, from);
    QFETCH(QStringList, to);
    QFETCH(QString, error);
    MailMessage m = message(QStringLiteral("s"));
    m.from = from;
    m.recipients = to;
    const QString found = mail::check_message(m);
    // Only whether an error exists is compared exactly; a refusal need only start with the
    // expected words and may say more after them.
    QCOMPARE(found.isEmpty(), error.isEmpty());
    if (!error.isEmpty())
        QVERIFY2(found.startsWith(error), qPrintable(found));
    // The refusal text itself must carry no CR or LF, whatever the bad value held.
    QVERIFY(!found.contains(u'\n') && !found.contains(u'\r'));
}

void MailMessageTest::headersStayOneLine_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("plain") << "3 Overdue Gages" << QByteArray("Subject: 3 Overdue Gages\r");
    QTest::newRow("CRLF") << "3 Overdue\r\nBcc: evil@x.test" << QByteArray("Subject: 3 Overdue Bcc: evil@x.test\r");
    QTest::newRow("lone LF") << "a\nb" << QByteArray("Subject: a b\r");
    // A non-ASCII subject goes out as one RFC 2047 encoded word: base64 of its UTF-8 bytes.
    QTest::newRow("non-ASCII") << QString::fromUtf8("Prüfmittel fällig")
                               << QByteArray("Subject: =?UTF-8?B?UHLDvGZtaXR0ZWwgZsOkbGxpZw==?=\r");
}

void MailMessageTest::headersStayOneLine()
{
    QFETCH(QString, subject);
    QFETCH(QByteArray, header);
    // A fixed UTC time makes the Date header exact, so it is compared in full below with offset
    // +0000.
    const QByteArray wire = mail::compose(message(subject), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    const QList<QByteArray> lines = headerLines(wire);
    QVERIFY2(lines.contains(header), wire.constData());
    for (const QByteArray &line : lines) {
        // chopped(1) drops the final CR; any CR left inside would mean a value split the line.
        QVERIFY2(line.endsWith('\r') && !line.chopped(1).contains('\r'), "every header line ends with CRLF");
        QVERIFY2(!line.startsWith("Bcc"), "no header made from a value");
    }
    QVERIFY(lines.contains("Date: Wed, 04 Mar 2026 05:06:07 +0000\r"));
    QVERIFY(lines.contains("From: from@example.test\r"));
    QVERIFY(lines.contains("To: a@example.test, b@example.test\r"));
    QVERIFY(lines.contains("X-Priority: 2 (High)\r"));   // high, as asked: 1 would be "Highest"
}

void MailMessageTest::bodyEncoding_data()
{
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("wireBody");
    // Pure ASCII goes out as 7bit, each line ended by CRLF, the empty line kept as a blank one.
    QTest::newRow("ascii") << QStringList{"---", "S/N: 1", "", "---"} << QByteArray("7bit")
                           << QByteArray("---\r\nS/N: 1\r\n\r\n---\r\n");
    // One non-ASCII line makes the whole body quoted-printable: UTF-8 bytes become =XX, "="
    // becomes =3D and a trailing space =20, so it is not lost in transit.
    QTest::newRow("non-ASCII") << QStringList{QString::fromUtf8("Loc: Prüfraum"), "a=b "} << QByteArray("quoted-printable")
                               << QByteArray("Loc: Pr=C3=BCfraum\r\na=3Db=20\r\n");
    // A line break inside one body line is removed, "a\r\nb" giving "ab", so one list entry stays
    // one wire line.
    QTest::newRow("line break in a line") << QStringList{"a\r\nb"} << QByteArray("7bit") << QByteArray("ab\r\n");
}

void MailMessageTest::bodyEncoding()
{
    QFETCH(QStringList, body);
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, wireBody);
    // The current time is fine here, since only the encoding header and the body are checked.
    const QByteArray wire = mail::compose(message(QStringLiteral("s"), body), QDateTime::currentDateTime());
    QVERIFY(headerLines(wire).contains("Content-Transfer-Encoding: " + encoding + '\r'));
    // Everything after the blank line (its index plus 4 skips CRLFCRLF) is the body.
    QCOMPARE(wire.mid(wire.indexOf("\r\n\r\n") + 4), wireBody);
}

QTEST_GUILESS_MAIN(MailMessageTest)
#include "tst_mailmessage.moc"
