// The SMTP client against the fixture's real servers: what arrives, what is refused before AUTH, what the log holds.
#include "platform/mail/SmtpClient.h"
#include "platform/mail/SmtpLog.h"
#include "tests/support/SmtpFixture.h"
#include "tests/support/TestFiles.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// Most slots get the fixture's servers through SMTP_SERVERS and check what the server recorded,
// not only what send returned; the timeout and log-file slots run without them.
class SmtpClientTest : public QObject
{
    Q_OBJECT
private slots:
    void sendsOverStartTls();
    void failures_data();
    void failures();
    void peerCheckOptOut();
    void timeouts_data();
    void timeouts();
    void protocolLog();
    void logThatCannotBeEmptied();
    void logThatIsASymbolicLink();
};

namespace {

// Settings that should succeed: loopback, the STARTTLS port, the fixture's login and its CA file;
// each failure row changes one of these.
SmtpSettings good(const smtpfixture::Servers &s)
{
    SmtpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = s.starttlsPort;
    settings.user = s.user;
    settings.password = s.password;
    settings.caFile = s.caFile;
    return settings;
}

// The sender is the login user; the body holds an empty line and ends in a line of a single dot,
// which SMTP would otherwise read as the end of the data.
MailMessage message(const smtpfixture::Servers &s, const QStringList &to)
{
    MailMessage m;
    m.from = s.user;
    m.recipients = to;
    m.subject = QStringLiteral("2 Overdue Gages");
    m.bodyLines = {QStringLiteral("---------------"), QStringLiteral("S/N: A-1"), QString(), QStringLiteral(".")};
    m.highPriority = true;
    return m;
}

// A port that accepts connections (the kernel does) but whose server never says a word.
struct SilentServer
{
    // Stays -1, and port stays 0, when a step fails; timeouts checks port > 0.
    int fd = -1;
    int port = 0;
    SilentServer()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // A zeroed address binds port 0, so the kernel picks a free port and getsockname reads
        // back which; connections complete in the listen backlog though never accepted, so a
        // client connects and then waits for a greeting that never comes.
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), len) == 0 && ::listen(fd, 4) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd); }
};

// A port nobody listens on: bound, then closed.
int closedPort()
{
    // The port the kernel just handed out is closed again when probe is destroyed on return, so a
    // connection to it is refused unless something else takes it meanwhile.
    SilentServer probe;
    return probe.port;
}

}  // namespace

void SmtpClientTest::sendsOverStartTls()
{
    SMTP_SERVERS(s);
    // Unique addresses let received() find this send among all the mail the shared servers got.
    const QString to1 = smtpfixture::uniqueAddress(QStringLiteral("first"));
    const QString to2 = smtpfixture::uniqueAddress(QStringLiteral("second"));
    SmtpClient client(good(s));
    QString error;
    QVERIFY2(client.send(message(s, {to1, to2}), &error), qPrintable(error));

    // The server's own record: envelope sender and recipients, whether TLS and AUTH were used, the
    // parsed headers and the body lines.
    const smtpfixture::Received r = s.received(to1);
    QVERIFY(r.present);
    QCOMPARE(r.mailFrom, s.user);
    // Both recipients go in one envelope of one message; the second is also looked up on its own
    // at the end.
    QCOMPARE(r.rcptTos, QStringList({to1, to2}));
    QVERIFY(r.tls);
    QVERIFY(r.authenticated);
    QCOMPARE(r.headers.value(QStringLiteral("from")), s.user);
    QCOMPARE(r.headers.value(QStringLiteral("to")), to1 + QStringLiteral(", ") + to2);
    QCOMPARE(r.headers.value(QStringLiteral("subject")), QStringLiteral("2 Overdue Gages"));
    QCOMPARE(r.headers.value(QStringLiteral("x-priority")), QStringLiteral("2 (High)"));
    // A line of one dot is escaped on the wire and arrives as it was.
    QCOMPARE(r.bodyLines, QStringList({"---------------", "S/N: A-1", "", "."}));
    QVERIFY(s.received(to2).present);
}

void SmtpClientTest::failures_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("caFile");   // "other": an authority that signed nothing here; "system": none given
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("raw");      // the mail library's own words, which the user is not given
    // Each row expects a phrase in the client's own wording and forbids the mail library's raw
    // text.
    QTest::newRow("wrong password") << "starttls" << "wrong" << "" << "refused the user name or password"
                                    << "Login denied";
    QTest::newRow("no STARTTLS") << "plain" << "" << "" << "offers no encrypted connection (STARTTLS)"
                                 << "not supported";
    QTest::newRow("unknown authority") << "starttls" << "" << "other" << "certificate of the mail server"
                                       << "SSL";
    QTest::newRow("system authorities only") << "starttls" << "" << "system" << "certificate of the mail server"
                                             << "SSL";
    // A pipe or folder given as CA file must be refused with the reason named; reading a pipe that
    // has no writer would block, which the alarm below turns into a killed test.
    QTest::newRow("CA file a named pipe") << "starttls" << "" << "fifo" << "it is a named pipe" << "SSL";
    QTest::newRow("CA file a folder") << "starttls" << "" << "folder" << "it is a folder" << "SSL";
}

void SmtpClientTest::failures()
{
    QFETCH(QString, server);
    QFETCH(QString, password);
    QFETCH(QString, caFile);
    QFETCH(QString, error);
    QFETCH(QString, raw);
    SMTP_SERVERS(s);
    SmtpSettings settings = good(s);
    if (server == QLatin1String("plain"))
        settings.port = s.plainPort;
    if (!password.isEmpty())
        settings.password = password;
    if (caFile == QLatin1String("other"))
        settings.caFile = s.otherCaFile;
    else if (caFile == QLatin1String("system"))
        settings.caFile.clear();
    // dir lives to the end of the function, so the pipe or folder stays in place during the send.
    QTemporaryDir dir;
    if (caFile == QLatin1String("fifo")) {
        settings.caFile = dir.filePath(QStringLiteral("ca.pem"));
        QCOMPARE(::mkfifo(QFile::encodeName(settings.caFile).constData(), 0600), 0);
    } else if (caFile == QLatin1String("folder")) {
        settings.caFile = dir.path();
    }
    // The plain server's command record may already hold AUTH lines from other sends, so the check
    // below compares counts rather than looking for none.
    const int plainAuthsBefore = s.commands(QStringLiteral("plain")).filter(QStringLiteral("AUTH")).size();
    const QString to = smtpfixture::uniqueAddress(QStringLiteral("refused"));

    SmtpClient client(settings);
    QString found;
    ::alarm(60);   // the watchdog: a send that waits on a pipe kills the test instead of blocking it
    QVERIFY(!client.send(message(s, {to}), &found));
    ::alarm(0);
    // Matched without regard to case, so the client's phrase may start a sentence; the raw library
    // words and the password must both be absent.
    QVERIFY2(found.contains(error, Qt::CaseInsensitive), qPrintable(found));
    QVERIFY2(!found.contains(raw, Qt::CaseInsensitive), qPrintable(found));
    QVERIFY(!found.contains(s.password));
    // Nothing reached the server under this unique address.
    QVERIFY(!s.received(to).present);
    if (server == QLatin1String("plain")) {
        // The client was there (it asked for STARTTLS) and said nothing of its login.
        const QStringList commands = s.commands(QStringLiteral("plain"));
        QVERIFY(commands.contains(QStringLiteral("EHLO")));
        // No new AUTH: without STARTTLS the client never sends its login over the plain
        // connection.
        QCOMPARE(commands.filter(QStringLiteral("AUTH")).size(), plainAuthsBefore);
        QVERIFY(!commands.contains(QStringLiteral("MAIL")));
    }
}

void SmtpClientTest::peerCheckOptOut()
{
    SMTP_SERVERS(s);
    SmtpSettings settings = good(s);
    settings.caFile = s.otherCaFile;
    settings.verifyPeer = false;   // SMTPVerifyPeer=0: still TLS, no certificate check
    const QString to = smtpfixture::uniqueAddress(QStringLiteral("optout"));
    SmtpClient client(settings);
    QString error;
    QVERIFY2(client.send(message(s, {to}), &error), qPrintable(error));
    // Even with an authority that signed nothing here, the connection is still encrypted.
    QVERIFY(s.received(to).tls);
}

void SmtpClientTest::timeouts_data()
{
    QTest::addColumn<bool>("silent");
    // Refused at once by the kernel, so the connect error is expected.
    QTest::newRow("closed port") << false;
    // The connect succeeds but no greeting comes, so only the overall time limit ends the send.
    QTest::newRow("server that never answers") << true;
}

void SmtpClientTest::timeouts()
{
    QFETCH(bool, silent);
    SilentServer server;
    // Checked in both rows, since the server is built either way and closedPort uses the same
    // code.
    QVERIFY(server.port > 0);
    SmtpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = silent ? server.port : closedPort();
    settings.user = QStringLiteral("u@x.test");
    settings.password = QStringLiteral("p");
    // Short limits; the 5000 ms bound below leaves room above the 1500 ms total.
    settings.connectTimeoutMs = 1000;
    settings.totalTimeoutMs = 1500;
    MailMessage m;
    m.from = QStringLiteral("u@x.test");
    m.recipients = {QStringLiteral("a@x.test")};
    SmtpClient client(settings);
    QString error;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!client.send(m, &error));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    // Each case has its own words: a silent server did not answer in time, a closed port could not
    // be connected to, with host and port named.
    QVERIFY2(error.contains(silent ? QStringLiteral("did not answer in time")
                                   : QStringLiteral("Could not connect to the mail server 127.0.0.1, port")),
             qPrintable(error));
    // The mail library's own words are not the user's.
    for (const char *raw : {"timed out", "Failed to connect", "Couldn't connect", "Timeout was reached"})
        QVERIFY2(!error.contains(QLatin1String(raw), Qt::CaseInsensitive), qPrintable(error));
}

void SmtpClientTest::protocolLog()
{
    SMTP_SERVERS(s);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mail.txt"));
    // Older content that the new log must not keep: setLogFile empties the file.
    testfiles::writeFile(path, "an older send\r\n");
    SmtpClient client(good(s));
    QString error;
    QVERIFY(client.setLogFile(path, &error));
    QVERIFY2(client.send(message(s, {smtpfixture::uniqueAddress(QStringLiteral("logged"))}), &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    QVERIFY2(!log.contains("an older send"), log.constData());
    // S: and C: mark server and client lines; the whole login is replaced by one note line, the
    // message headers appear, and "-- sent" ends a successful send.
    for (const char *expected : {"S: 220", "C: EHLO", "C: STARTTLS", "-- authentication exchange left out of this log",
                                 "C: MAIL FROM:<", "C: RCPT TO:<", "Subject: 2 Overdue Gages", "S: 250 Message accepted",
                                 "-- sent"})
        QVERIFY2(log.contains(expected), expected);
    // Neither the password nor the base64 forms any AUTH mechanism would send.
    const QByteArray pass = s.password.toUtf8();
    const QByteArray user = s.user.toUtf8();
    // ('\0' + user + '\0' + pass) in base64 is the AUTH PLAIN answer; the user alone in base64 is
    // what AUTH LOGIN sends first.
    for (const QByteArray &secret : {pass, pass.toBase64(), ('\0' + user + '\0' + pass).toBase64(), user.toBase64()})
        QVERIFY2(!log.contains(secret), secret.constData());
    QVERIFY(!log.contains("C: AUTH"));
    // 334 is the server's challenge and 235 its login success; neither appears, so the replies are
    // left out as well as the commands.
    QVERIFY(!log.contains("S: 334"));
    QVERIFY(!log.contains("S: 235"));
}

void SmtpClientTest::logThatCannotBeEmptied()
{
    SmtpClient client(SmtpSettings{});
    QString error;
    // A path that cannot be opened is refused, and the error names the path.
    QVERIFY(!client.setLogFile(QStringLiteral("/nonexistent-folder/mail.txt"), &error));
    QVERIFY(error.contains(QStringLiteral("/nonexistent-folder/mail.txt")));
    QVERIFY(client.setLogFile(QString(), &error));   // no log at all is always fine
}

void SmtpClientTest::logThatIsASymbolicLink()
{
    // A link planted under the log's name in the shared folder: the file it points at is neither emptied nor written.
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    testfiles::writeFile(victim, "keep me\n");
    const QString path = dir.filePath(QStringLiteral("mail.txt"));
    // The link sits at the log's name and points at a file with content to keep.
    QVERIFY(QFile::link(victim, path));
    SmtpClient client(SmtpSettings{});
    QString error;
    // setLogFile refuses the link and names both the link and its path in the error.
    QVERIFY(!client.setLogFile(path, &error));
    QVERIFY2(error.contains(QStringLiteral("symbolic link")) && error.contains(path), qPrintable(error));
    // SmtpLog is also opened on the link directly, and its note must not reach the target either;
    // the unchanged content below proves it.
    SmtpLog log(path);
    log.note(QStringLiteral("written through the link"));
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me\n"));
}

QTEST_GUILESS_MAIN(SmtpClientTest)
#include "tst_smtpclient.moc"
