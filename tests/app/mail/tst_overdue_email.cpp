// The overdue e-mail: its lines from the overdue list, its sending with the settings, and the headless run of the
// built program that a scheduler starts.
#include "app/data/OverdueMail.h"
#include "app/data/SettingsFile.h"
#include "platform/db/Dataset.h"
#include "tests/app/ui/FixtureDatabase.h"
#include "tests/support/SmtpFixture.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs each slot, and for a slot with a _data partner it runs the data slot first and then
// the test once per row.
class OverdueEmailTest : public QObject
{
    Q_OBJECT
private slots:
    void bodyLines_data();
    void bodyLines();
    void sendsTheList();
    void failsBeforeSending_data();
    void failsBeforeSending();
    void headlessRun_data();
    void headlessRun();
};

namespace {

// Fifteen hyphens separate the gages: the body opens with this line and each gage closes with it.
const QString Hyphens = QStringLiteral("---------------");

// An overdue list in memory with the given fields after GageSN and DueDate; one row per serial number.
void fillOverdue(Dataset &overdue, const QStringList &optional, const QStringList &serials)
{
    // The three fixed fields come first; the optional ones follow as text in the order given.
    QList<Dataset::FieldDef> defs{{QStringLiteral("gage_id"), Field::Integer},
                                  {QStringLiteral("gagesn"), Field::Text},
                                  {QStringLiteral("duedate"), Field::DateTime}};
    for (const QString &name : optional)
        defs.append({name, Field::Text});
    overdue.setFieldDefs(defs);
    // The dataset must be open before rows can be appended.
    overdue.open();
    int id = 0;
    for (const QString &serial : serials) {
        overdue.append();
        // Ids count from 1, and the due date is January of the id's day, so the k-th serial falls
        // due on January k, 2026.
        overdue.fieldByName(QStringLiteral("gage_id")).setValue(++id);
        overdue.fieldByName(QStringLiteral("gagesn")).setValue(serial);
        overdue.fieldByName(QStringLiteral("duedate")).setValue(QDateTime(QDate(2026, 1, id), QTime(0, 0)));
        for (const QString &name : optional)
            overdue.fieldByName(name).setValue(name == QLatin1String("GageUser") ? QString() : name + u'-' + serial);
        overdue.post();
    }
}

QString due(int day)
{
    // The short date in the current locale, the form the body lines use.
    return QLocale().toString(QDate(2026, 1, day), QLocale::ShortFormat);
}

}  // namespace

void OverdueEmailTest::bodyLines_data()
{
    QTest::addColumn<QStringList>("optional");
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QStringList>("lines");
    // No gage gives a body of a single hyphen line.
    QTest::newRow("no gage") << QStringList{} << QStringList{} << QStringList{Hyphens};
    QTest::newRow("no optional fields: four lines a gage")
        << QStringList{} << QStringList{"A-1", "A-2"}
        << QStringList{Hyphens, "S/N: A-1", "Due Date: " + due(1), "", Hyphens, "S/N: A-2", "Due Date: " + due(2), "", Hyphens};
    // The fields are given in one order but the body prints Descr, Type, Loc, User; the empty User
    // still gets its line.
    QTest::newRow("every optional field, in the body's order, an empty one kept")
        << QStringList{"GageUser", "GageLocation", "GageType", "GageDescription"} << QStringList{"B-1"}
        << QStringList{Hyphens, "S/N: B-1", "Due Date: " + due(1), "Descr: GageDescription-B-1", "Type: GageType-B-1",
                       "Loc: GageLocation-B-1", "User: ", "", Hyphens};
    // "C\r\nD" splits into two lines wherever it appears, in the serial and in the location.
    QTest::newRow("a line break in a value makes a line") << QStringList{"GageLocation"} << QStringList{"C\r\nD"}
        << QStringList{Hyphens, "S/N: C", "D", "Due Date: " + due(1), "Loc: GageLocation-C", "D", "", Hyphens};
}

void OverdueEmailTest::bodyLines()
{
    QFETCH(QStringList, optional);
    QFETCH(QStringList, serials);
    QFETCH(QStringList, lines);
    Dataset overdue;
    fillOverdue(overdue, optional, serials);
    TarnwickSettings settings;
    // The blanks around the sender are trimmed in From.
    settings.SMTPUser = QStringLiteral(" sender@x.test ");
    // Addresses are split at ";" and trimmed, giving two recipients.
    settings.EmailAddresses = QStringLiteral("a@x.test; b@x.test");
    const MailMessage message = overdue_message(overdue, settings);
    QCOMPARE(message.bodyLines, lines);
    // The subject counts the gages: two serials give "2 Overdue Gages".
    QCOMPARE(message.subject, QString::number(serials.size()) + QStringLiteral(" Overdue Gages"));
    QCOMPARE(message.from, QStringLiteral("sender@x.test"));
    QCOMPARE(message.recipients, QStringList({"a@x.test", "b@x.test"}));
    QVERIFY(message.highPriority);
}

void OverdueEmailTest::sendsTheList()
{
    // s is the test mail server: its STARTTLS port, account, password and CA file are used below.
    SMTP_SERVERS(s);
    Dataset overdue;
    fillOverdue(overdue, {QStringLiteral("GageType")}, {QStringLiteral("A-1"), QStringLiteral("A-2")});
    TarnwickSettings settings;
    settings.SMTPServer = QStringLiteral("127.0.0.1");
    settings.EmailPort = QString::number(s.starttlsPort);
    settings.SMTPUser = s.user;
    settings.SMTPPass = s.password;
    settings.SMTPCAFile = s.caFile;
    const QString to1 = smtpfixture::uniqueAddress(QStringLiteral("list"));
    const QString to2 = smtpfixture::uniqueAddress(QStringLiteral("list"));
    // Two recipients, both expected in a single delivery.
    settings.EmailAddresses = to1 + u';' + to2;

    const MailOutcome outcome = send_overdue_list(overdue, settings, QString());
    QVERIFY2(outcome.sent, qPrintable(outcome.error));
    QCOMPARE(outcome.statusText(), QStringLiteral("Email Sent"));
    // The message as delivered to the first address; it names both recipients.
    const smtpfixture::Received r = s.received(to1);
    QCOMPARE(r.mailFrom, s.user);
    QCOMPARE(r.rcptTos, QStringList({to1, to2}));
    QCOMPARE(r.headers.value(QStringLiteral("subject")), QStringLiteral("2 Overdue Gages"));
    // The message's high priority reaches the server as an Importance header of "High".
    QCOMPARE(r.headers.value(QStringLiteral("importance")), QStringLiteral("High"));
    QCOMPARE(r.bodyLines, QStringList({Hyphens, "S/N: A-1", "Due Date: " + due(1), "Type: GageType-A-1", "", Hyphens,
                                       "S/N: A-2", "Due Date: " + due(2), "Type: GageType-A-2", "", Hyphens}));
}

void OverdueEmailTest::failsBeforeSending_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("status");
    // A port that is not a number fails before any connection, with a status naming the port.
    QTest::newRow("port not a number") << "58x" << true << "ERROR: '58x' is not a valid port number";
    QTest::newRow("list not open") << "587" << false << "ERROR: The overdue list is not open (no database connection)";
}

void OverdueEmailTest::failsBeforeSending()
{
    QFETCH(QString, port);
    QFETCH(bool, open);
    QFETCH(QString, status);
    Dataset overdue;
    fillOverdue(overdue, {}, {QStringLiteral("A-1")});
    // Closed after filling, as a list left without a database connection would be.
    if (!open)
        overdue.close();
    TarnwickSettings settings;
    settings.SMTPServer = QStringLiteral("127.0.0.1");
    settings.EmailPort = port;
    settings.SMTPUser = QStringLiteral("u@x.test");
    settings.EmailAddresses = QStringLiteral("a@x.test");
    // The log is emptied before anything else: it never shows an earlier send's dialogue as this one's.
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("mail.txt"));
    // The log starts with an earlier dialogue that must not survive.
    testfiles::writeFile(log, "S: 220 an earlier send\r\n");
    const MailOutcome outcome = send_overdue_list(overdue, settings, log);
    QVERIFY(!outcome.sent);
    QCOMPARE(outcome.statusText(), status);
    // The log is empty although nothing was sent, so it is emptied before these checks run.
    QCOMPARE(QFileInfo(log).size(), 0);
}

// The built program, as cron or a systemd timer starts it, on its own user data folder.
void OverdueEmailTest::headlessRun_data()
{
    QTest::addColumn<bool>("goodPassword");
    QTest::addColumn<bool>("mailLog");
    QTest::newRow("sent, log on") << true << true;
    QTest::newRow("sent, log off") << true << false;
    QTest::newRow("wrong password") << false << true;
}

void OverdueEmailTest::headlessRun()
{
    QFETCH(bool, goodPassword);
    QFETCH(bool, mailLog);
    SMTP_SERVERS(s);
    QTemporaryDir documents;
    // The program finds its data under the documents folder in Orvane/Tarnwick.
    const QString folder = documents.path() + QStringLiteral("/Orvane/Tarnwick/");
    QVERIFY(QDir().mkpath(folder));
    fixture::Database db;
    QString error;
    QVERIFY2(db.create(folder + QStringLiteral("gages.mdb"), &error), qPrintable(error));
    // Of the three gages, the mail is expected to list A-1 and A-2 and not A-3.
    QVERIFY(db.addGage(QStringLiteral("A-1"), -3, true, 12, 0, 0, 0, &error));
    QVERIFY(db.addGage(QStringLiteral("A-2"), -1, true, 12, 0, 0, 0, &error));
    QVERIFY(db.addGage(QStringLiteral("A-3"), 30, true, 12, 0, 0, 0, &error));
    const QString to = smtpfixture::uniqueAddress(QStringLiteral("headless"));
    // The settings the program reads; only the password and UseMailLog change between rows.
    const QString settings = QStringLiteral("[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\nSMTPServer=127.0.0.1\r\n"
                                            "EmailPort=%1\r\nSMTPUser=%2\r\nSMTPPass=%3\r\nEmailAddresses=%4\r\n"
                                            "SMTPCAFile=%5\r\nUseMailLog=%6\r\n")
                                 .arg(s.starttlsPort)
                                 .arg(s.user, goodPassword ? s.password : QStringLiteral("wrong"), to, s.caFile)
                                 .arg(mailLog ? 1 : 0);
    testfiles::writeFile(folder + QStringLiteral("Tarnwick.ini"), settings.toUtf8());
    const QString mailTxt = folder + QStringLiteral("mail.txt");
    // A marker that stays only when the log is off.
    testfiles::writeFile(mailTxt, "kept unless the log is on\n");

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the program at the temporary documents folder instead of the real one.
    env.insert(QStringLiteral("TARNWICK_COMMON_DOCUMENTS"), documents.path());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With no display variable and no platform chosen, the run proves the program needs no
    // display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));   // the program chooses offscreen itself
    program.setProcessEnvironment(env);
    // The built program comes from TARNWICK_PROGRAM and is started with /SendMail.
    program.start(qEnvironmentVariable("TARNWICK_PROGRAM"), {QStringLiteral("/SendMail")});
    QVERIFY2(program.waitForFinished(60000), "the headless run ends by itself");
    const QString stderrText = QString::fromUtf8(program.readAllStandardError());
    // A refused login is still a normal exit, reported by exit code 1.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);

    QFile log(mailTxt);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    if (goodPassword) {
        QVERIFY2(program.exitCode() == 0, qPrintable(stderrText));
        const smtpfixture::Received r = s.received(to);
        QCOMPARE(r.headers.value(QStringLiteral("subject")), QStringLiteral("2 Overdue Gages"));
        QVERIFY(r.bodyLines.contains(QStringLiteral("S/N: A-1")));
        QVERIFY(!r.bodyLines.contains(QStringLiteral("S/N: A-3")));
    } else {
        QCOMPARE(program.exitCode(), 1);
        // The error goes to standard error, prefixed with "Tarnwick: ".
        QVERIFY2(stderrText.contains(QStringLiteral("Tarnwick: ERROR: The mail server refused the user name or password")), qPrintable(stderrText));
        // The server received nothing for the address.
        QVERIFY(!s.received(to).present);
    }
    if (mailLog) {
        // The log starts with the server's greeting: the old marker was removed first.
        QVERIFY2(logText.startsWith("S: 220"), logText.constData());   // emptied first: only this send
        // The password itself never appears in the log.
        QVERIFY(!logText.contains(s.password.toUtf8()));
        // The log ends its dialogue with a line naming the outcome.
        QVERIFY(logText.contains(goodPassword ? "-- sent" : "-- ERROR: The mail server refused the user name or password"));
    } else {
        // With the log off, the file is left exactly as it was.
        QCOMPARE(logText, QByteArray("kept unless the log is on\n"));
    }
}

// A QCoreApplication without a GUI is enough for these tests.
QTEST_GUILESS_MAIN(OverdueEmailTest)
#include "tst_overdue_email.moc"
