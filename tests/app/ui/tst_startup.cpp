// The start of the program run in-process, as main() runs it, against a temporary user data folder, with the
// message seam and the login dialog answering.
#include "app/common/SubstitutePath.h"
#include "app/data/DataBaseInit.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/PageOperations.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/AboutUnit.h"
#include "app/ui/ActiveUnit.h"
#include "app/ui/BlankMemoUnit.h"
#include "app/ui/IconUnit.h"
#include "app/ui/FrameUnit.h"
#include "app/ui/MainUnit.h"
#include "app/ui/MemoUnit.h"
#include "app/ui/OverdueEmail.h"
#include "app/ui/ScanUnit.h"
#include "app/ui/SecurityFormUnit.h"
#include "app/common/SubstitutePath.h"
#include "app/ui/SingleImageUnit.h"
#include "app/ui/StartupHooks.h"
#include "app/ui/Startup.h"
#include "platform/grid/GridView.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/security/ControlRegistry.h"
#include "platform/security/LoginDialog.h"
#include "platform/system/MessageSeam.h"
#include "tests/app/ui/FixtureDatabase.h"
#include "tests/support/ReadOnlyFile.h"
#include "tests/support/SeamTitles.h"
#include "tests/support/UrlCatcher.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QToolButton>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QtTest>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

using namespace TarnwickTypes;

class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void noSettingsNoDatabase();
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
    void failedReinitialisationStillLogsIn();
    void styleOutsideThemesKeepsDesignLook_data();
    void styleOutsideThemesKeepsDesignLook();
    void navigation_data();
    void navigation();
    void postOncePerPageChange();
    void failedPostOnPageChange();
    void unsavedGageEdits_data();
    void unsavedGageEdits();
    void newGageDroppedOnNo_data();
    void newGageDroppedOnNo();
    void refreshKeepsTheRow();
    void cursorsAreOneSetting();
    void f5ByPage_data();
    void f5ByPage();
    void missingHelpFile();
    void helpHandedToDesktop();
    void overdueRowOpensCalibration();
    void editOverdueGageLocatesIt();
    void fileButtonOpensSettingsView();
    void ctrlFShowsScanWindow();
    void permissionsReachNamedControls_data();
    void permissionsReachNamedControls();
    void editGageCommandChecksThePermission_data();
    void editGageCommandChecksThePermission();
    void editGridShowsTheGridsStateFromTheStart_data();
    void editGridShowsTheGridsStateFromTheStart();
    void closingPostsPendingEdits();
    void closingWithFailedPostMayStay();
    void usesOptionWithoutFields();
    void readOnlyDatabaseLogsIn();

private:
    QString folder() const { return dir_->path() + QStringLiteral("/Orvane/Tarnwick/"); }
    void writeSettings(const QString &extra = {});
    void makeDatabase();
    StartResult start(const QStringList &arguments = {QStringLiteral("tarnwick")});
    StartResult startLoggedIn();
    QStringList titles() const;

    std::unique_ptr<QTemporaryDir> dir_;
    QList<seam::Question> questions_;
    int messageAnswer_ = 1;
    int loginCalls_ = 0;
    bool loginCancels_ = false;
    bool started_ = false;
    QString loginUser_;
    QStringList afterLogin_;   // the steps after the login, as they ran
};

void StartupTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(folder()));
    qputenv("TARNWICK_COMMON_DOCUMENTS", dir_->path().toLocal8Bit());

    // Every process starts with these values; each test is one start.
    gage_edited = false;
    auto_save = false;
    no_database = false;
    database_type = dtAccess;
    posting_blocked = false;
    pages_enabled = false;
    startup_done = false;
    layout_ready = false;
    current_page = new_page = previous_page = mpOverdue;
    sql_dialect = sdAccess;
    overdue_horizon = QDate();
    serial_prefix.clear();
    use_pictures = false;
    mail_log_enabled = false;
    SubstitutePath::SubstitutePathsOn = false;
    SubstitutePath::PathFromPrefixes = {};
    SubstitutePath::PathToPrefixes = {};

    questions_.clear();
    messageAnswer_ = 1;
    loginCalls_ = 0;
    loginCancels_ = false;
    started_ = false;
    loginUser_ = QStringLiteral("tester");
    afterLogin_.clear();
    startup_hooks::compile_default_script = [this] { afterLogin_ << QStringLiteral("script"); };
    startup_hooks::load_language = [this] { afterLogin_ << QStringLiteral("language"); };
    startup_hooks::fill_report_list = [this] { afterLogin_ << QStringLiteral("reports"); };
    seam::setAnswerer([this](const seam::Question &question, QString *) {
        questions_.append(question);
        return messageAnswer_;
    });
    LoginDialog::setAnswerer([this](QString *user, QString *password) {
        ++loginCalls_;
        *user = loginUser_;
        password->clear();
        return !loginCancels_;
    });
}

void StartupTest::cleanup()
{
    if (started_)
        finish_application();
    startup_hooks::send_overdue_email = {};
    startup_hooks::post_edit_gage = {};
    startup_hooks::cancel_gage_cell_edit = {};
    startup_hooks::compile_default_script = {};
    startup_hooks::load_language = {};
    startup_hooks::fill_report_list = {};
    seam::setAnswerer({});
    LoginDialog::setAnswerer({});
    dir_.reset();
}

void StartupTest::writeSettings(const QString &extra)
{
    QFile file(folder() + QStringLiteral("Tarnwick.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\nOverDueTime=1\r\n%1").arg(extra).toUtf8());
}

void StartupTest::makeDatabase()
{
    fixture::Database db;
    QString error;
    QVERIFY2(db.create(folder() + QStringLiteral("gages.mdb"), &error), qPrintable(error));
    QVERIFY2(db.addUser(QStringLiteral("tester"), &error), qPrintable(error));
    QVERIFY2(db.addUser(QStringLiteral("viewer"), &error, false), qPrintable(error));
    // Two overdue with one day, one due tomorrow, one inactive, one with frequency 0; two checked out.
    QVERIFY(db.addGage(QStringLiteral("A-1"), -3, true, 12, 0, 0, 0, &error));
    QVERIFY(db.addGage(QStringLiteral("A-2"), 0, true, 12, 0, 0, 1, &error));
    QVERIFY(db.addGage(QStringLiteral("A-3"), 1, true, 12, 0, 0, 0, &error));
    QVERIFY(db.addGage(QStringLiteral("A-4"), -3, false, 12, 0, 0, 1, &error));
    QVERIFY(db.addGage(QStringLiteral("A-5"), -3, true, 0, 0, 0, 0, &error));
    QVERIFY(db.run("INSERT INTO calibrationheader (gage_id, calibrationdate) VALUES (1, '2024-01-01 00:00:00')", &error));
}

StartResult StartupTest::start(const QStringList &arguments)
{
    started_ = true;
    return start_application(arguments);
}

StartResult StartupTest::startLoggedIn()
{
    writeSettings();
    makeDatabase();
    const StartResult result = start();
    [&] {
        QVERIFY(!result.quit);
        QVERIFY(MainForm);
        QCOMPARE(questions_.size(), 0);
    }();
    return result;
}

QStringList StartupTest::titles() const
{
    return testseam::titles(questions_);
}

void StartupTest::noSettingsNoDatabase()
{
    loginCancels_ = true;
    const StartResult result = start();
    // One from the data module's creation, one from the re-initialisation; then the login is still offered.
    QCOMPARE(titles(), QStringList({"Database Not Found", "Database Not Found"}));
    QVERIFY(questions_.at(0).body.contains(folder() + QStringLiteral("gages.mdb"), Qt::CaseInsensitive));
    QCOMPARE(loginCalls_, 1);
    QVERIFY(result.quit);
    QVERIFY(no_database);
    QVERIFY(pages_enabled);
    // Created in every case.
    QVERIFY(MainForm && SecurityForm && MemoForm && BlankMemoForm && SingleImage && IconForm && ActiveForm && ScanForm
            && AboutBox && DataInitModule);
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
    writeSettings(QStringLiteral("EmailPort=25a\r\nSMTPServer=127.0.0.1\r\nEmailAddresses=a@x.test\r\n"));
    if (database)
        makeDatabase();
    loginCancels_ = true;
    start();
    questions_.clear();
    if (!framePort.isEmpty()) {
        auto *edit = MainForm->findChild<QLineEdit *>(QStringLiteral("PortEdit"));
        QVERIFY(edit);
        edit->setText(framePort);
    }
    QVERIFY(!send_overdue_email());
    QCOMPARE(MainForm->status_text(1), status);
    QVERIFY(questions_.isEmpty());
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

void StartupTest::failedReinitialisationStillLogsIn()
{
    // The data module connects, but the re-initialisation cannot open the datasets: a table is missing.
    writeSettings();
    makeDatabase();
    Connection connection;
    QVERIFY(connection.openSqliteFile(folder() + QStringLiteral("gages.mdb")));
    connection.exec(QStringLiteral("DROP TABLE calibrationheader"));
    connection.close();
    loginCancels_ = true;
    const StartResult result = start();
    QCOMPARE(titles(), QStringList({"Database Not Found"}));
    QVERIFY(questions_.at(0).body.contains(QStringLiteral("calibrationheader")));
    QCOMPARE(loginCalls_, 1);
    QVERIFY(result.quit);
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpOverdue));
    MainForm->go_to_page(mpFindGage);   // page switching works, pages show empty
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpFindGage));
    QCOMPARE(MainForm->status_text(1), QString());
}

void StartupTest::navigation_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<QString>("caption");   // EditGageNav for page 2, CalNav for page 3
    QTest::addColumn<QString>("status");

    QTest::newRow("tab overdue to edit gage") << 0 << 2 << false << "Overdue" << "";
    QTest::newRow("code overdue to edit gage") << 0 << 2 << true << "Gages" << "";
    QTest::newRow("tab overdue to calibration") << 0 << 3 << false << "Overdue" << "1 Calibrations";
    QTest::newRow("code overdue to calibration") << 0 << 3 << true << "Gages" << "1 Calibrations";
    // From Check-In the page shows the first checked-out gage, A-2, which has no calibration.
    QTest::newRow("tab check-in to calibration") << 4 << 3 << false << "Check-In" << "0 Calibrations";
    QTest::newRow("tab find gage to edit gage") << 1 << 2 << false << "Gages" << "";
    QTest::newRow("tab overdue to find gage") << 0 << 1 << false << "" << "5 Gages";
    QTest::newRow("code edit gage to check-in") << 2 << 4 << true << "" << "2 Gages Checked Out";
}

void StartupTest::navigation()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, byCode);
    QFETCH(QString, caption);
    QFETCH(QString, status);
    startLoggedIn();
    MainForm->go_to_page(from);
    QCOMPARE(current_page, from);
    MainForm->EditGageNav->clear();
    MainForm->CalNav->clear();
    if (byCode) {
        MainForm->go_to_page(to);
    } else {
        QTabBar *tabs = MainForm->AdvToolBarPager1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(to).center());
    }
    QCOMPARE(current_page, to);
    QCOMPARE(previous_page, from);
    QCOMPARE(MainForm->AdvToolBarPager1->currentIndex(), to);
    QCOMPARE(MainForm->Notebook1->currentIndex(), to);
    if (to == mpEditGage)
        QCOMPARE(MainForm->EditGageNav->text(), caption);
    if (to == mpCalibration)
        QCOMPARE(MainForm->CalNav->text(), caption);
    if (!status.isEmpty())
        QCOMPARE(MainForm->status_text(1), status);
}

void StartupTest::postOncePerPageChange()
{
    startLoggedIn();
    Dataset &master = DataModule1->MasterTable;
    Dataset &log = DataModule1->GageLogTable;
    master.edit();
    master.fieldByName(QStringLiteral("GageLocation")).setAsString(QStringLiteral("Shelf 1"));
    log.edit();
    log.fieldByName(QStringLiteral("GageLocation")).setAsString(QStringLiteral("Shelf 2"));

    post_if_editing(&DataModule1->MasterDataSource);
    QVERIFY(!master.isEditing());
    QVERIFY(posting_blocked);
    post_if_editing(&DataModule1->GageLogDataSource);   // blocked until the next page change
    QVERIFY(log.isEditing());

    MainForm->go_to_page(mpCheckIn);   // the page change clears the block
    post_if_editing(&DataModule1->GageLogDataSource);
    QVERIFY(!log.isEditing());
    QVERIFY(posting_blocked);

    // Nothing pending: nothing posted and the block is left as it is.
    posting_blocked = false;
    post_if_editing(&DataModule1->MasterDataSource);
    QVERIFY(!posting_blocked);
    post_if_editing(nullptr);
    QVERIFY(!posting_blocked);
}

void StartupTest::failedPostOnPageChange()
{
    startLoggedIn();
    QTabBar *tabs = MainForm->AdvToolBarPager1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(mpFindGage).center());
    Dataset &master = DataModule1->MasterTable;
    master.edit();
    master.fieldByName(QStringLiteral("GageLocation")).setAsString(QStringLiteral("Shelf"));
    DataModule1->ADOConnection1.exec(QStringLiteral("DROP TABLE gagemaster"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(mpCheckIn).center());
    // Reported, not thrown through the event loop; the page changes and the edit stays pending.
    QCOMPARE(titles(), QStringList({"Database Error"}));
    QCOMPARE(current_page, int(mpCheckIn));
    QCOMPARE(previous_page, int(mpFindGage));
    QVERIFY(master.isEditing());
    master.cancel();
}

void StartupTest::unsavedGageEdits_data()
{
    QTest::addColumn<bool>("fileButton");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("asked");   // title of the question, "" when none
    QTest::addColumn<bool>("saved");
    QTest::newRow("page change, yes") << false << false << 6 << "Changes have not been saved" << true;
    QTest::newRow("page change, cancel saves") << false << false << 2 << "Changes have not been saved" << true;
    QTest::newRow("page change, no") << false << false << 7 << "Changes have not been saved" << false;
    QTest::newRow("page change, auto save") << false << true << 7 << "" << true;
    QTest::newRow("file button, yes") << true << false << 6 << "Edit Gage changes have not been saved" << true;
    QTest::newRow("file button, no") << true << false << 7 << "Edit Gage changes have not been saved" << false;
    QTest::newRow("file button, auto save") << true << true << 7 << "" << true;
}

void StartupTest::unsavedGageEdits()
{
    QFETCH(bool, fileButton);
    QFETCH(bool, autoSave);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(bool, saved);
    startLoggedIn();
    int posts = 0;
    int cancels = 0;
    startup_hooks::post_edit_gage = [&] { ++posts; gage_edited = false; };
    startup_hooks::cancel_gage_cell_edit = [&] { ++cancels; };
    MainForm->go_to_page(mpEditGage);
    auto_save = autoSave;
    gage_edited = true;
    messageAnswer_ = answer;
    if (fileButton)
        MainForm->AdvToolBarPager1->fileButton()->click();
    else
        MainForm->go_to_page(mpFindGage);
    QCOMPARE(titles(), asked.isEmpty() ? QStringList() : QStringList{asked});
    if (!asked.isEmpty())
        QCOMPARE(questions_.at(0).messageKind, 2);
    QCOMPARE(posts, saved ? 1 : 0);
    QCOMPARE(cancels, saved ? 0 : 1);
    QVERIFY(!gage_edited);
}

void StartupTest::newGageDroppedOnNo_data()
{
    QTest::addColumn<bool>("fileButton");
    QTest::newRow("page change") << false;
    QTest::newRow("file button") << true;
}

// "No" to the unsaved-changes question drops a new gage begun with Add New Gage: no blank gage is written later,
// when leaving Find Gage posts the master table.
void StartupTest::newGageDroppedOnNo()
{
    QFETCH(bool, fileButton);
    startLoggedIn();
    MainForm->go_to_page(mpEditGage);
    MainForm->findChild<QToolButton *>(QStringLiteral("AddNewGageButton"))->click();
    Dataset &master = DataModule1->MasterTable;
    QVERIFY(master.isEditing());
    QVERIFY(gage_edited);
    messageAnswer_ = 7;
    if (fileButton)
        MainForm->AdvToolBarPager1->fileButton()->click();
    MainForm->go_to_page(mpFindGage);
    MainForm->go_to_page(mpOverdue);
    QCOMPARE(titles().size(), 1);
    QVERIFY(!gage_edited);
    QVERIFY(!master.isEditing());
    QCOMPARE(DataModule1->ADOConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM gagemaster")).toInt(), 5);
    QCOMPARE(master.recordCount(), 5);
}

void StartupTest::refreshKeepsTheRow()
{
    startLoggedIn();
    MainForm->go_to_page(mpFindGage);
    Dataset &master = DataModule1->MasterTable;
    QVERIFY(master.locate(QStringLiteral("gagesn"), {QStringLiteral("A-4")}));
    // Another desktop adds a gage.
    QVERIFY(DataModule1->ADOConnection1.exec(QStringLiteral("INSERT INTO gagemaster (gagesn) VALUES ('B-1')")) == 1);
    MainForm->refresh_grid(mpFindGage, false);
    QCOMPARE(master.recordCount(), 6);
    QCOMPARE(master.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("A-4"));
    QCOMPARE(MainForm->status_text(1), QStringLiteral("6 Gages"));
    QVERIFY(!posting_blocked);
    QVERIFY(!QGuiApplication::overrideCursor());   // the hourglass is gone again
}

void StartupTest::cursorsAreOneSetting()
{
    set_wait_cursor(true);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    set_busy_cursor(true);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    set_wait_cursor(true);
    set_busy_cursor(false);   // one "off" after any number of "on"
    QVERIFY(!QGuiApplication::overrideCursor());
    set_wait_cursor(false);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void StartupTest::f5ByPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("refreshes");
    QTest::newRow("overdue") << 0 << true;
    QTest::newRow("find gage") << 1 << true;
    QTest::newRow("edit gage") << 2 << false;
    QTest::newRow("calibration") << 3 << false;
    QTest::newRow("check-in") << 4 << true;
}

void StartupTest::f5ByPage()
{
    QFETCH(int, page);
    QFETCH(bool, refreshes);
    startLoggedIn();
    MainForm->go_to_page(page);
    // A gage due today that a refresh would show on every page with a grid.
    DataModule1->ADOConnection1.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, duedate, frequency, active, "
                                                    "checkedout) VALUES ('C-1', ?, 12, -1, 1)"),
                                     {QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00")});
    const int overdue = DataModule1->OverDueTable.recordCount();
    const int master = DataModule1->MasterTable.recordCount();
    const int log = DataModule1->GageLogTable.recordCount();
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : MainForm, Qt::Key_F5);
    const int grown = (DataModule1->OverDueTable.recordCount() - overdue) + (DataModule1->MasterTable.recordCount() - master)
        + (DataModule1->GageLogTable.recordCount() - log);
    QCOMPARE(grown, refreshes ? 1 : 0);
}

void StartupTest::missingHelpFile()
{
    startLoggedIn();
    MainForm->show_help();
    QCOMPARE(titles(), QStringList({"Cannot Find Help File"}));
    QCOMPARE(questions_.at(0).body, folder() + QStringLiteral("TarnwickHelp.chm"));
}

void StartupTest::helpHandedToDesktop()
{
    startLoggedIn();
    QFile help(folder() + QStringLiteral("TarnwickHelp.chm"));
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    MainForm->show_help();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(questions_.size(), 0);
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(folder() + QStringLiteral("TarnwickHelp.chm"))}));
}

void StartupTest::overdueRowOpensCalibration()
{
    startLoggedIn();
    emit MainForm->cxOverdueGridDBTableView1->cellDoubleClicked(0, 0);
    QCOMPARE(current_page, int(mpCalibration));
    QCOMPARE(previous_page, int(mpOverdue));
    QCOMPARE(MainForm->CalNav->text(), QStringLiteral("Overdue"));
}

void StartupTest::editOverdueGageLocatesIt()
{
    startLoggedIn();
    DataModule1->MasterTable.first();   // A-1; the Overdue page's second row is A-2
    MainForm->cxOverdueGridDBTableView1->setFocusedSourceRow(1);
    const QString overdueSerial = DataModule1->OverDueTable.fieldByName(QStringLiteral("gagesn")).asString();
    QCOMPARE(overdueSerial, QStringLiteral("A-2"));
    MainForm->findChild<QToolButton *>(QStringLiteral("EditOverdueButton"))->click();
    QCOMPARE(current_page, int(mpEditGage));
    QCOMPARE(previous_page, int(mpOverdue));
    QCOMPARE(MainForm->EditGageNav->text(), QStringLiteral("Gages"));
    QCOMPARE(DataModule1->MasterTable.fieldByName(QStringLiteral("gagesn")).asString(), overdueSerial);
}

void StartupTest::fileButtonOpensSettingsView()
{
    startLoggedIn();
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    RibbonBar *ribbon = MainForm->AdvToolBarPager1;
    QCOMPARE(ribbon->fileButton()->objectName(), QStringLiteral("AdvShapeButton1"));
    ribbon->fileButton()->click();
    QVERIFY(ribbon->isApplicationMenuOpen());
    QVERIFY(MainForm->Frame11->isVisible());
    ribbon->fileButton()->click();
    QVERIFY(!ribbon->isApplicationMenuOpen());
}

void StartupTest::ctrlFShowsScanWindow()
{
    startLoggedIn();
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    QVERIFY(!ScanForm->isVisible());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : MainForm, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(ScanForm->isVisible());
    QVERIFY(!ScanForm->isModal());
}

void StartupTest::permissionsReachNamedControls_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("granted");
    QTest::newRow("every permission") << "tester" << true;
    QTest::newRow("no permission") << "viewer" << false;
}

void StartupTest::permissionsReachNamedControls()
{
    QFETCH(QString, user);
    QFETCH(bool, granted);
    loginUser_ = user;
    startLoggedIn();
    for (const char *name : {"CheckinButton", "CheckOutButton", "EditGageButton", "EditGridButton",
                             "GenerateSerialButton", "AddNewGageButton", "CopytoNewGageButton", "DeleteRowButton",
                             "SaveNewCalibrationButton"}) {
        QToolButton *button = MainForm->findChild<QToolButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QVERIFY2(button->isEnabled() == granted, name);
    }
    // Every command, popup item and settings control of the permission table, as the pages that make them
    // (check-out, calibration, Edit Gage, reports, settings, status list) build them in the real window: each one
    // is there and follows the user.
    const ControlRegistry &controls = SecurityForm->controls();
    for (const char *name : {
             "AddGageFieldButton", "DeleteGageFieldButton", "FindGageCheckInPopup", "FindGageCheckOutPopup",
             "FindGageOutforCalibrationPopup", "OverdueCheckOutPopup", "OverdueOutforCalibrationPopup",
             "FindGageEditGridPopup", "FindGageEditGagePopup", "OverdueEditGagePopup", "InspectorGetFilenamePopup",
             "TestPointAddRowPopup", "FindGageDeleteRowPopup", "TestPointDeleteRowPopup",
             "DeleteRowCalibrationHistoryPopup", "CalibrationHistoryEditGridPopup", "AdministrationButton",
             "AddDatabaseFieldButton", "DeleteDatabaseFieldButton", "CleanDatabaseButton", "AutoLogonCheckbox",
             "SettingsDatabaseSaveButton", "CalibrationSaveButton", "ReportsSaveButton", "LabelsSaveButton",
             "AddCalibrationFieldButton", "DeleteCalibrationFieldButton", "EditOverdueReportButton",
             "EditGageReportButton", "EditCalibrationReportButton", "EditCalibrationHistoryButton",
             "EditCheckoutButton", "ComboBox2"}) {
        const QList<QObject *> found = controls.find(QLatin1String(name));
        QVERIFY2(found.size() == 1, name);
        QVERIFY2(found.first()->property("enabled").toBool() == granted, name);
    }
    for (const char *name : {"SettingsDatabase", "SettingsReports", "SettingsTables", "SettingsLabels",
                             "SettingsCalibration", "SettingsStatus", "SettingsOther"}) {
        auto *item = MainForm->Frame11->findChild<QToolButton *>(QLatin1String(name));
        QVERIFY2(item, name);
        QVERIFY2(item->isHidden() == !granted, name);
    }
    QCOMPARE(calibrate_allowed, granted);
    for (const char *name : {"CalibrationInspectorBar", "cxDBVerticalGrid1"})
        QVERIFY2(controls.find(QLatin1String(name)).value(0)->property("readOnly").toBool() == !granted, name);
    for (const char *name : {"TestPointGrid", "cxFindGageGridDBTableView1", "cxGageFieldsGrid1DBTableView1",
                             "cxCalibrationFieldsDBTableView1"})
        QVERIFY2(controls.find(QLatin1String(name)).value(0)->property("editing").toBool() == granted, name);
}

void StartupTest::editGageCommandChecksThePermission_data()
{
    permissionsReachNamedControls_data();
}

// A disabled button is not the only guard: the command itself refuses a user without "Edit Gage".
void StartupTest::editGageCommandChecksThePermission()
{
    QFETCH(QString, user);
    QFETCH(bool, granted);
    loginUser_ = user;
    startLoggedIn();
    QToolButton *button = MainForm->findChild<QToolButton *>(QStringLiteral("EditGageButton"));
    QVERIFY(button);
    button->setEnabled(true);   // as if the command came some other way than the button
    button->click();
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(granted ? mpEditGage : mpOverdue));
    QCOMPARE(questions_.size(), granted ? 0 : 1);
}

void StartupTest::editGridShowsTheGridsStateFromTheStart_data()
{
    permissionsReachNamedControls_data();
}

// "Edit Grid" (button and popup item) shows whether the Find Gage grid is editable from the first moment: on for a
// user with "Edit Gage", off (and the grid not editable, the Find Gage grid's row keys off) for a user without.
void StartupTest::editGridShowsTheGridsStateFromTheStart()
{
    QFETCH(QString, user);
    QFETCH(bool, granted);
    loginUser_ = user;
    startLoggedIn();
    GridView *grid = MainForm->cxFindGageGridDBTableView1;
    auto *button = MainForm->findChild<QToolButton *>(QStringLiteral("EditGridButton"));
    auto *item = MainForm->findChild<QAction *>(QStringLiteral("FindGageEditGridPopup"));
    QVERIFY(button && item);
    QCOMPARE(grid->isEditingEnabled(), granted);
    QCOMPARE(button->isChecked(), granted);
    QCOMPARE(item->isChecked(), granted);
    QCOMPARE(grid->isDeletingEnabled(), granted);
    QCOMPARE(grid->isInsertingEnabled(), granted);
    QCOMPARE(MainForm->cxCalibrationHistoryGridDBTableView1->isDeletingEnabled(), granted);
    if (granted) {
        button->click();   // the first click switches editing off, and the button shows it
        QVERIFY(!grid->isEditingEnabled());
        QVERIFY(!button->isChecked());
        QVERIFY(!item->isChecked());
    }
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
    QCOMPARE(questions_.at(0).body,
             QStringLiteral("The database file %1 is read-only: changes cannot be saved.")
                 .arg(DataModule1->ADOConnection1.connectionText()));
    QVERIFY(DataModule1->ADOConnection1.connectionText().endsWith(QStringLiteral("gages.mdb"), Qt::CaseInsensitive));
    QVERIFY(master.isEditing());   // nothing lost: the edit stays until the user lets it go
    master.cancel();
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
