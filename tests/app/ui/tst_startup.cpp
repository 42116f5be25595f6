// The start of the program run in-process, as main() runs it, against a temporary user data folder, with the
// message seam and the login dialog answering.

#include "tests/app/ui/StartupFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UnreadableFile.h"

#include <QPushButton>
#include <QRadioButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

class StartupTest : public QObject, protected StartupFixture
{
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void noSettingsNoDatabase();
    void headlessMissingDatabaseSaidOnce();
    void unreadableFileIsNamed_data();
    void unreadableFileIsNamed();
    void sendmailInAnyCase_data();
    void sendmailInAnyCase();
    void sendNowShowsTheOutcome_data();
    void sendNowShowsTheOutcome();
    void cancelledLoginWritesNothing();
    void goodLoginShowsOverdue();
    void startHoldsNamedLock();
    void pathSubstitutionFromSettings_data();
    void pathSubstitutionFromSettings();
    void otherDatabaseKeyKept_data();
    void otherDatabaseKeyKept();
    void settingsReachSharedVariables();
    void failedReinitialisationOpensWithoutData();
    void styleOutsideThemesKeepsDesignLook_data();
    void styleOutsideThemesKeepsDesignLook();
    void closingPostsPendingEdits();
    void closingWithFailedPostMayStay();
    void usesOptionWithoutFields();
    void readOnlyDatabaseLogsIn();
    void noDatabaseOpensForItsSettings_data();
    void noDatabaseOpensForItsSettings();
    void savedDatabaseSettingsConnectAtNextStart_data();
    void savedDatabaseSettingsConnectAtNextStart();
};

void StartupTest::noSettingsNoDatabase()
{
    const StartResult result = start();
    // Told once, by the data module's creation (the re-initialisation fails the same way and says nothing new); with
    // nothing to log in to, the window opens without data.
    QCOMPARE(titles(), QStringList({"Database Not Found"}));
    QVERIFY(questions_.at(0).body.contains(folder() + QStringLiteral("gages.mdb"), Qt::CaseInsensitive));
    QCOMPARE(loginCalls_, 0);
    QVERIFY(!result.quit);
    QVERIFY(no_database);
    QVERIFY(pages_enabled);
    // Created in every case.
    QVERIFY(MainForm && SecurityForm && MemoForm && BlankMemoForm && SingleImage && IconForm && ActiveForm && ScanForm
            && AboutBox && DataInitModule);
}

// The headless run reports the missing database once: the data module's creation has said it already.
void StartupTest::headlessMissingDatabaseSaidOnce()
{
    int sends = 0;
    startup_hooks::send_overdue_email = [&] {
        ++sends;
        return false;
    };
    const StartResult result = start({QStringLiteral("tarnwick"), QStringLiteral("/sendmail")});
    QCOMPARE(titles(), QStringList({"Database Not Found"}));
    QVERIFY(questions_.at(0).body.contains(folder() + QStringLiteral("gages.mdb"), Qt::CaseInsensitive));
    QVERIFY(result.quit);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(sends, 1);
    QCOMPARE(loginCalls_, 0);
    QVERIFY(no_database);
}

// A settings or database file that is there but may not be read (another user's group, say) is named as such, in
// the window's start and in the headless run alike, never taken as empty without a word.
void StartupTest::unreadableFileIsNamed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("headless");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("settings") << "Tarnwick.ini" << false << QStringList{"Settings Not Readable"};
    QTest::newRow("settings, headless") << "Tarnwick.ini" << true << QStringList{"Settings Not Readable"};
    QTest::newRow("database") << "gages.mdb" << false << QStringList{"Database Not Available"};
    QTest::newRow("database, headless") << "gages.mdb" << true << QStringList{"Database Not Available"};
}

void StartupTest::unreadableFileIsNamed()
{
    QFETCH(QString, file);
    QFETCH(bool, headless);
    QFETCH(QStringList, titles);
    writeSettings(QStringLiteral("SMTPServer=mail.example\r\n"));
    makeDatabase();
    startup_hooks::send_overdue_email = [] { return false; };
    loginCancels_ = true;
    const QString path = folder() + file;
    StartResult result;
    {
        testfiles::UnreadableFile unreadable(path);
        QFile probe(path);
        QVERIFY(!probe.open(QIODevice::ReadOnly));
        result = start(headless ? QStringList{QStringLiteral("tarnwick"), QStringLiteral("/sendmail")}
                                : QStringList{QStringLiteral("tarnwick")});
    }
    // Without its database the window opens for the settings instead of asking for a login.
    QCOMPARE(result.quit, headless || file == QLatin1String("Tarnwick.ini"));
    QCOMPARE(this->titles(), titles);
    QVERIFY2(questions_.at(0).body.contains(path) && questions_.at(0).body.contains(QStringLiteral("cannot be read")),
             qPrintable(questions_.at(0).body));
    if (file == QLatin1String("Tarnwick.ini")) {
        QCOMPARE(MainForm->Settings.SMTPServer, QString());   // this run has the defaults
        QFile settings(path);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("SMTPServer=mail.example"));   // and the file stays as it was
    }
}

void StartupTest::sendmailInAnyCase_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("lower, sent") << "/sendmail" << true << 0;
    QTest::newRow("upper, sent") << "/SENDMAIL" << true << 0;
    QTest::newRow("mixed, failed") << "/SendMail" << false << 1;
}

void StartupTest::sendmailInAnyCase()
{
    QFETCH(QString, argument);
    QFETCH(bool, sent);
    QFETCH(int, exitCode);
    writeSettings();
    makeDatabase();
    int sends = 0;
    int overdueAtSend = -1;
    startup_hooks::send_overdue_email = [&] {
        ++sends;
        overdueAtSend = DataModule1->OverDueTable.recordCount();   // the datasets are open before the mail
        return sent;
    };
    const StartResult result = start({QStringLiteral("tarnwick"), argument});
    QVERIFY(result.quit);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(sends, 1);
    QCOMPARE(overdueAtSend, 2);
    QCOMPARE(loginCalls_, 0);
    QVERIFY(!MainForm->isVisible());
    QVERIFY(startup_done);
}

// Failures found before connecting reach the status bar like any other; nothing is asked.

void StartupTest::sendNowShowsTheOutcome_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<QString>("framePort");   // typed into the settings frame and not saved; empty: left alone
    QTest::addColumn<QString>("status");
    QTest::newRow("port not a number") << true << "" << "ERROR: '25a' is not a valid port number";
    QTest::newRow("no database") << false << "" << "ERROR: No database connection";
    QTest::newRow("the frame's port, not saved yet") << true << "25b" << "ERROR: '25b' is not a valid port number";
}

void StartupTest::sendNowShowsTheOutcome()
{
    QFETCH(bool, database);
    QFETCH(QString, framePort);
    QFETCH(QString, status);
    writeSettings(
        QStringLiteral("EmailPort=25a\r\nSMTPServer=127.0.0.1\r\nEmailAddresses=a@x.test\r\nUseMailLog=1\r\n"));
    if (database)
        makeDatabase();
    loginCancels_ = true;
    start();
    questions_.clear();
    const QString mailLog = folder() + QStringLiteral("mail.txt");
    testfiles::writeFile(mailLog, "S: 220 an earlier send\r\n");
    if (!framePort.isEmpty()) {
        auto *edit = MainForm->findChild<QLineEdit *>(QStringLiteral("PortEdit"));
        QVERIFY(edit);
        edit->setText(framePort);
    }
    QVERIFY(!send_overdue_email());
    QCOMPARE(MainForm->status_text(1), status);
    QVERIFY(questions_.isEmpty());
    QCOMPARE(QFileInfo(mailLog).size(), 0);   // emptied first, also when the send stops at once
}

void StartupTest::cancelledLoginWritesNothing()
{
    writeSettings();
    makeDatabase();
    loginCancels_ = true;
    const QStringList before = QDir(folder()).entryList(QDir::Files, QDir::Name);
    const StartResult result = start();
    QVERIFY(result.quit);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(loginCalls_, 1);
    QVERIFY(!pages_enabled);
    QVERIFY(afterLogin_.isEmpty());
    QVERIFY(SecurityForm && AboutBox && DataInitModule);   // the remaining singletons also when ending
    finish_application();
    started_ = false;
    QVERIFY(!MainForm && !SecurityForm && !MemoForm && !AboutBox && !DataInitModule && !DataModule1);
    QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name), before);   // no layout files, nothing else
}

void StartupTest::goodLoginShowsOverdue()
{
    startLoggedIn();
    QCOMPARE(loginCalls_, 1);
    QCOMPARE(afterLogin_, QStringList({"script", "language", "reports"}));
    QVERIFY(pages_enabled);
    QCOMPARE(MainForm->AdvToolBarPager1->currentIndex(), int(mpOverdue));
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpOverdue));
    QCOMPARE(MainForm->status_text(1), QStringLiteral("2 Overdue Gages"));
    QCOMPARE(MainForm->cxOverdueGridDBTableView1->model()->rowCount(), 2);
    QCOMPARE(MainForm->cxFindGageGridDBTableView1->model()->rowCount(), 5);
    QVERIFY(MainForm->cxOverdueGridDBTableView1->columnOfField(QStringLiteral("gagesn")) >= 0);
    // Each grid shows the record its page's commands act on.
    QCOMPARE(MainForm->cxOverdueGridDBTableView1->focusedSourceRow(), DataModule1->OverDueTable.recNo());
    QCOMPARE(MainForm->cxOverdueGridDBTableView1->focusedSourceRow(), 0);
    QCOMPARE(MainForm->cxFindGageGridDBTableView1->focusedSourceRow(), DataModule1->MasterTable.recNo());
    QCOMPARE(MainForm->AdvToolBarPager1->caption(),
             QStringLiteral("Tarnwick by Orvane Software ver.") + QStringLiteral(TARNWICK_TEST_VERSION));
    QVERIFY(uilSecurityManager1->isLoggedIn());
}

void StartupTest::startHoldsNamedLock()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", dir_->path().toLocal8Bit());
    loginCancels_ = true;
    start();
    qputenv("XDG_RUNTIME_DIR", runtime);
    const QByteArray path = QFile::encodeName(dir_->path() + QStringLiteral("/TarnwickMutex"));
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    QVERIFY2(fd >= 0, "the start creates the lock file");
    // The start holds it shared: an exclusive lock is refused, a second shared one (another copy) is not.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), -1);
    QCOMPARE(::flock(fd, LOCK_SH | LOCK_NB), 0);
    ::close(fd);
}

void StartupTest::pathSubstitutionFromSettings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString pairs = QStringLiteral("SubstitutePathFrom2=C:\\Pictures\r\nSubstitutePathTo2=/srv/pictures\r\n");
    QTest::newRow("on: pair 2 rewrites") << QStringLiteral("SubstitutePaths=1\r\n") + pairs
                                         << "c:\\pictures\\a.png" << "/srv/pictures\\a.png";
    QTest::newRow("on: no pair matches") << QStringLiteral("SubstitutePaths=1\r\n") + pairs
                                         << "D:\\pictures\\a.png" << "D:\\pictures\\a.png";
    QTest::newRow("off: pairs ignored") << QStringLiteral("SubstitutePaths=0\r\n") + pairs
                                        << "c:\\pictures\\a.png" << "c:\\pictures\\a.png";
    QTest::newRow("missing: off") << pairs << "c:\\pictures\\a.png" << "c:\\pictures\\a.png";
}

void StartupTest::pathSubstitutionFromSettings()
{
    QFETCH(QString, settings);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    writeSettings(settings);
    makeDatabase();
    loginCancels_ = true;
    start();
    QCOMPARE(SubstitutePathPrefix(path), expected);
}

void StartupTest::otherDatabaseKeyKept_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("dsnFile");
    QTest::newRow("access start keeps the DSN file") << 0 << "<folder>gages.mdb" << "server.dsn";
    QTest::newRow("odbc start keeps the Access file") << 1 << "old.mdb" << "server.dsn";
}

// Both database keys stay in the settings read at start, whichever kind is in use, so a later save keeps both.

void StartupTest::otherDatabaseKeyKept()
{
    QFETCH(int, type);
    QFETCH(QString, database);
    QFETCH(QString, dsnFile);
    QFile file(folder() + QStringLiteral("Tarnwick.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Tarnwick]\r\nDatabase=%1\r\nDSNFile=server.dsn\r\nDatabaseType=%2\r\n")
                   .arg(type == 0 ? QStringLiteral("gages.mdb") : QStringLiteral("old.mdb"))
                   .arg(type)
                   .toUtf8());
    file.close();
    makeDatabase();
    loginCancels_ = true;
    start();
    QCOMPARE(database_type, type);
    QCOMPARE(MainForm->Settings.Database, database.replace(QStringLiteral("<folder>"), folder()));
    QCOMPARE(MainForm->Settings.DSNFile, dsnFile);
}

void StartupTest::settingsReachSharedVariables()
{
    writeSettings(QStringLiteral("PrefixString=GX~\r\nAutoSave=1\r\nUseMailLog=1\r\nUsePictures=0\r\n"
                                 "SubstitutePaths=1\r\nSubstitutePathFrom1=C:\\Gages\\\r\n"
                                 "SubstitutePathTo1=/srv/gages/\r\n"));
    makeDatabase();
    QVERIFY(!start().quit);
    QCOMPARE(serial_prefix, QStringLiteral("GX~"));
    QVERIFY(auto_save);
    QVERIFY(mail_log_enabled);
    QVERIFY(!use_pictures);
    QCOMPARE(SubstitutePathPrefix(QStringLiteral("c:\\gages\\p1.jpg")), QStringLiteral("/srv/gages/p1.jpg"));
    for (const char *name : {"CancelEditsButton", "SaveChangesButton", "AdvToolBar17"})
        QVERIFY2(MainForm->findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
}

// Style 0 to 2 applies its theme to the grids and the ribbon; any other value applies none: the grids keep their
// design look (no theme) and the ribbon its design blue.

void StartupTest::styleOutsideThemesKeepsDesignLook_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("gridTheme");
    QTest::addColumn<int>("ribbonTheme");
    QTest::newRow("Silver") << 1 << 1 << 1;
    QTest::newRow("Black") << 2 << 2 << 2;
    QTest::newRow("3") << 3 << -1 << 0;
    QTest::newRow("-1") << -1 << -1 << 0;
}

void StartupTest::styleOutsideThemesKeepsDesignLook()
{
    QFETCH(int, style);
    QFETCH(int, gridTheme);
    QFETCH(int, ribbonTheme);
    writeSettings(QStringLiteral("Style=%1\r\n").arg(style));
    makeDatabase();
    QVERIFY(!start().quit);
    QCOMPARE(MainForm->Settings.Style, style);
    for (GridView *view : {MainForm->cxFindGageGridDBTableView1, MainForm->cxOverdueGridDBTableView1,
                           MainForm->cxCalibrationHistoryGridDBTableView1, MainForm->cxCheckinGridDBTableView1})
        QCOMPARE(view->theme(), gridTheme);
    QCOMPARE(MainForm->AdvToolBarPager1->theme(), ribbonTheme);
    QCOMPARE(MainForm->statusBar()->autoFillBackground(), gridTheme >= 0);
}

void StartupTest::failedReinitialisationOpensWithoutData()
{
    // The data module connects, but the re-initialisation cannot open the datasets: a table is missing.
    writeSettings();
    makeDatabase();
    Connection connection;
    QVERIFY(connection.openSqliteFile(folder() + QStringLiteral("gages.mdb")));
    connection.exec(QStringLiteral("DROP TABLE calibrationheader"));
    connection.close();
    const StartResult result = start();
    QCOMPARE(titles(), QStringList({"Database Not Found"}));
    QVERIFY(questions_.at(0).body.contains(QStringLiteral("calibrationheader")));
    QCOMPARE(loginCalls_, 0);
    QVERIFY(!result.quit);
    QVERIFY(!DataModule1->database_connected());
    QVERIFY2(MainForm->status_text(1).contains(QStringLiteral("calibrationheader")),
             qPrintable(MainForm->status_text(1)));
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpOverdue));
    MainForm->go_to_page(mpFindGage);   // page switching works, pages show empty
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpFindGage));
    const QAbstractItemModel *rows = MainForm->cxFindGageGridDBTableView1->model();
    QVERIFY(!rows || rows->rowCount() == 0);
}

void StartupTest::closingPostsPendingEdits()
{
    startLoggedIn();
    Dataset &master = DataModule1->MasterTable;
    master.edit();
    master.fieldByName(QStringLiteral("GageLocation")).setAsString(QStringLiteral("Cabinet"));
    Dataset &log = DataModule1->GageLogTable;   // a second pending edit is posted too
    log.edit();
    log.fieldByName(QStringLiteral("GageUser")).setAsString(QStringLiteral("Kim"));
    QVERIFY(MainForm->close());
    QCOMPARE(MainForm->windowTitle(), QStringLiteral("Closing"));
    QVERIFY(!DataModule1->database_connected());
    QVERIFY(!uilSecurityManager1->isLoggedIn());
    Connection connection;
    QVERIFY(connection.openSqliteFile(folder() + QStringLiteral("gages.mdb")));
    QCOMPARE(connection.scalar(QStringLiteral("SELECT count(*) FROM gagemaster WHERE GageLocation = 'Cabinet'")).toInt(), 1);
    QCOMPARE(connection.scalar(QStringLiteral("SELECT count(*) FROM gagemaster WHERE GageUser = 'Kim'")).toInt(), 1);
}

void StartupTest::closingWithFailedPostMayStay()
{
    startLoggedIn();
    Dataset &master = DataModule1->MasterTable;
    master.edit();
    master.fieldByName(QStringLiteral("GageLocation")).setAsString(QStringLiteral("Cabinet"));
    // The row disappears underneath: the post cannot find it.
    DataModule1->ADOConnection1.exec(QStringLiteral("DROP TABLE gagemaster"));
    messageAnswer_ = 7;   // No: stay
    QVERIFY(!MainForm->close());
    QCOMPARE(titles(), QStringList({"Changes could not be saved"}));
    QVERIFY(DataModule1->database_connected());
    QVERIFY(master.isEditing());
    QVERIFY(MainForm->windowTitle() != QStringLiteral("Closing"));
    messageAnswer_ = 6;   // Yes: close and discard
    QVERIFY(MainForm->close());
    QVERIFY(!DataModule1->database_connected());
}

void StartupTest::usesOptionWithoutFields()
{
    writeSettings(QStringLiteral("UseOverdueByUses=1\r\n"));
    makeDatabase();
    Connection connection;
    QVERIFY(connection.openSqliteFile(folder() + QStringLiteral("gages.mdb")));
    connection.exec(QStringLiteral("ALTER TABLE gagemaster DROP COLUMN MaxUses"));
    connection.close();
    const StartResult result = start();
    QVERIFY(!result.quit);
    QCOMPARE(titles(), QStringList({"Field UsesSinceCalibration, MaxUses not found"}));
    QCOMPARE(questions_.at(0).body, QStringLiteral("Turn off \"Overdue by Number of Uses\""));
    QCOMPARE(MainForm->status_text(1), QStringLiteral("2 Overdue Gages"));
}

// A database file that may only be read: the login works (once, writing no access count), and the first edit,
// posted by the move to another row, says the file is read-only.

void StartupTest::readOnlyDatabaseLogsIn()
{
    writeSettings();
    makeDatabase();
    const QString path = folder() + QStringLiteral("gages.mdb");
    testfiles::ReadOnlyFile readOnly(path);
    const StartResult result = start();
    QVERIFY(!result.quit);
    QCOMPARE(loginCalls_, 1);
    QCOMPARE(uilSecurityManager1->currentUser(), QStringLiteral("tester"));
    QCOMPARE(titles(), QStringList());
    QCOMPARE(DataModule1->ADOConnection1.scalar(QStringLiteral("SELECT COALESCE(accesscount, 0) FROM users "
                                                               "WHERE loginname = 'tester'")).toInt(), 0);

    QTabBar *tabs = MainForm->AdvToolBarPager1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(mpFindGage).center());
    Dataset &master = DataModule1->MasterTable;
    GridView *grid = MainForm->cxFindGageGridDBTableView1;
    grid->setFocusedSourceRow(0, true);
    master.edit();
    master.fieldByName(QStringLiteral("GageLocation")).setAsString(QStringLiteral("Shelf"));
    grid->setFocusedSourceRow(1, true);
    QCOMPARE(titles(), QStringList({"Changes could not be saved"}));
    // What was being done, then why, naming the file.
    QCOMPARE(questions_.at(0).body,
             QStringLiteral("Saving the record failed: the database file %1 is read-only: changes cannot be saved.")
                 .arg(DataModule1->ADOConnection1.connectionText()));
    QVERIFY(DataModule1->ADOConnection1.connectionText().endsWith(QStringLiteral("gages.mdb"), Qt::CaseInsensitive));
    QVERIFY(master.isEditing());   // nothing lost: the edit stays until the user lets it go
    master.cancel();
}

namespace {

// A port on 127.0.0.1 that nothing listens on: taken from the system, then let go.
int closed_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

}  // namespace

// A desktop whose database cannot be opened: nothing to log in to, so the window opens without data, says why
// (the messages and the status bar name the database and the cause) and leaves only the database settings
// reachable. The DSN's password is shown nowhere.
void StartupTest::noDatabaseOpensForItsSettings_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("cause");
    QTest::newRow("database file missing") << false << QStringList{"Database Not Found"}
                                           << "gages.mdb" << "the file does not exist";
    // The data module's report of an ODBC failure is a plain message; the re-initialisation does not repeat it.
    QTest::newRow("server down") << true << QStringList{""} << "down.dsn" << "";
}

void StartupTest::noDatabaseOpensForItsSettings()
{
    QFETCH(bool, server);
    QFETCH(QStringList, titles);
    QFETCH(QString, target);
    QFETCH(QString, cause);
    if (server) {
        const int port = closed_port();
        QVERIFY(port > 0);
        testfiles::writeFile(folder() + QStringLiteral("down.dsn"),
                         QStringLiteral("[ODBC]\r\nDRIVER=MariaDB Unicode\r\nSERVER=127.0.0.1\r\nPORT=%1\r\n"
                                        "DATABASE=gages\r\nUID=gage\r\nPWD=hunter2\r\n")
                             .arg(port)
                             .toUtf8());
        testfiles::writeFile(folder() + QStringLiteral("Tarnwick.ini"),
                             "[Tarnwick]\r\nDatabaseType=1\r\nDSNFile=down.dsn\r\nOverDueTime=1\r\n");
    } else {
        writeSettings();
    }
    const StartResult result = start();
    QVERIFY(!result.quit);
    QCOMPARE(loginCalls_, 0);
    QVERIFY(no_database);
    QVERIFY(!DataModule1->database_connected());
    QCOMPARE(this->titles(), titles);
    for (const seam::Question &question : std::as_const(questions_)) {
        QVERIFY2(question.body.contains(folder() + target, Qt::CaseInsensitive), qPrintable(question.body));
        QVERIFY(!question.body.contains(QStringLiteral("hunter2")));
    }
    if (server)   // the driver's cause: the server cannot be reached
        QVERIFY2(questions_.at(0).body.contains(QStringLiteral("127.0.0.1")), qPrintable(questions_.at(0).body));

    // The window says it runs without a database, which one and why, and where to change it.
    const QString status = MainForm->status_text(1);
    QVERIFY2(status.startsWith(QStringLiteral("No database: ") + target, Qt::CaseInsensitive), qPrintable(status));
    const QString tip = MainForm->statusBar()->findChild<QLabel *>(QStringLiteral("StatusPanel1"))->toolTip();
    QVERIFY2(tip.contains(folder() + target, Qt::CaseInsensitive), qPrintable(tip));
    QVERIFY(!tip.contains(QStringLiteral("hunter2")));
    QVERIFY2(status.contains(server ? QStringLiteral("127.0.0.1") : cause), qPrintable(status));
    QVERIFY2(!status.contains(QLatin1Char('[')), qPrintable(status));   // the drivers' tags left off
    QVERIFY2(status.contains(QStringLiteral("Settings - Database")), qPrintable(status));
    QVERIFY(!status.contains(QStringLiteral("hunter2")));

    // The database settings are reachable, and nothing else that needs data.
    TFrame1 *frame = MainForm->Frame11;
    QVERIFY(!frame->SettingsDatabase->isHidden());
    QVERIFY(frame->SettingsDatabaseSaveButton->isEnabled());
    for (QToolButton *item : {frame->SettingsCalibration, frame->SettingsReports, frame->SettingsTables,
                              frame->SettingsStatus, frame->SettingsOther})
        QVERIFY2(item->isHidden(), qPrintable(item->objectName()));
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpOverdue));
    for (const char *name : {"RefreshOverdueButton", "CheckOutButton", "CheckinButton", "EditGageButton"}) {
        QToolButton *button = MainForm->findChild<QToolButton *>(QLatin1String(name));
        QVERIFY2(button && !button->isEnabled(), name);
    }
    MainForm->go_to_page(mpFindGage);   // the pages switch, and hold nothing
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpFindGage));
    QVERIFY(!MainForm->Notebook1->currentWidget()->isEnabled());
    const QAbstractItemModel *rows = MainForm->cxFindGageGridDBTableView1->model();
    QVERIFY(!rows || rows->rowCount() == 0);
    QVERIFY(MainForm->status_text(1).startsWith(QStringLiteral("No database")));
}

// Pointed at a good database, the saved settings are taken up at the next start (the failed connection is not
// tried again in the running program), and the user is told so.
void StartupTest::savedDatabaseSettingsConnectAtNextStart_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("from a missing file") << false;
    QTest::newRow("from a server that is down") << true;
}

void StartupTest::savedDatabaseSettingsConnectAtNextStart()
{
    QFETCH(bool, server);
    if (server) {
        testfiles::writeFile(folder() + QStringLiteral("down.dsn"),
                         QStringLiteral("[ODBC]\r\nDRIVER=MariaDB Unicode\r\nSERVER=127.0.0.1\r\nPORT=%1\r\n"
                                        "DATABASE=gages\r\nUID=gage\r\nPWD=hunter2\r\n")
                             .arg(closed_port())
                             .toUtf8());
        testfiles::writeFile(folder() + QStringLiteral("Tarnwick.ini"),
                             "[Tarnwick]\r\nDatabaseType=1\r\nDSNFile=down.dsn\r\nOverDueTime=1\r\n");
    } else {
        testfiles::writeFile(folder() + QStringLiteral("Tarnwick.ini"),
                             "[Tarnwick]\r\nDatabase=shop.mdb\r\nDatabaseType=0\r\nOverDueTime=1\r\n");
    }
    QVERIFY(!start().quit);
    QVERIFY(!DataModule1->database_connected());
    QCOMPARE(database_type, server ? int(dtOdbc) : int(dtAccess));
    makeDatabase();   // the good database: gages.mdb in the user data folder

    TFrame1 *frame = MainForm->Frame11;
    frame->AccessRadio->setChecked(true);
    frame->AccessDatabaseFile->setText(folder() + QStringLiteral("gages.mdb"));
    questions_.clear();
    frame->SettingsDatabaseSaveButton->click();
    QCOMPARE(titles(), QStringList{"Database Change"});
    QCOMPARE(questions_.at(0).body, QStringLiteral(" Need to Restart Program"));
    QVERIFY2(MainForm->status_text(1).contains(QStringLiteral("Restart")), qPrintable(MainForm->status_text(1)));
    QVERIFY(!DataModule1->database_connected());   // nothing is reconnected in this run
    QCOMPARE(loginCalls_, 0);

    questions_.clear();
    const StartResult result = restart();
    QVERIFY(!result.quit);
    QCOMPARE(questions_.size(), 0);
    QCOMPARE(loginCalls_, 1);
    QVERIFY(!no_database);
    QVERIFY(DataModule1->database_connected());
    QCOMPARE(MainForm->status_text(1), QStringLiteral("2 Overdue Gages"));
    QCOMPARE(MainForm->cxOverdueGridDBTableView1->model()->rowCount(), 2);
    QVERIFY(!MainForm->Frame11->SettingsOther->isHidden());   // the logged-in user's settings again
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
