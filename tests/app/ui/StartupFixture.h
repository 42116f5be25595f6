/*
 * Gives each start-up and main window test a temporary user data folder of its own, a settings
 * file and a fixture SQLite database. It also puts recording callbacks in place of the message
 * box, the login dialog and three after-login steps. setUp must run first: it makes the folder,
 * points TARNWICK_COMMON_DOCUMENTS at it, resets the process-wide globals and installs the
 * answerers. tearDown finishes a started program, clears every hook and removes the folder. start
 * marks the program as started; restart finishes it, resets the globals and starts again on the
 * same folder; startLoggedIn writes settings and database, starts, and checks that nothing was
 * asked.
 */
#pragma once

// What the start-up and main window tests share: a user data folder of their own with settings and a fixture
// database, the seams answering, and the program started in the test process; one start per test.
#include "app/common/SubstitutePath.h"
#include "app/data/DataBaseInit.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/OverdueQuery.h"
#include "app/data/PageOperations.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/settings/AboutUnit.h"
#include "app/ui/dialogs/ActiveUnit.h"
#include "app/ui/dialogs/BlankMemoUnit.h"
#include "app/ui/dialogs/IconUnit.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/MainUnit.h"
#include "app/ui/dialogs/MemoUnit.h"
#include "app/ui/mail/OverdueEmail.h"
#include "app/ui/scan/ScanUnit.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "app/common/SubstitutePath.h"
#include "app/ui/dialogs/SingleImageUnit.h"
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

class StartupFixture
{
protected:
    void setUp();
    void tearDown();
    // Ends in a slash so callers append file names directly; valid only between setUp and
    // tearDown, while dir_ is set.
    QString folder() const { return dir_->path() + QStringLiteral("/Orvane/Tarnwick/"); }
    void writeSettings(const QString &extra = {});
    void makeDatabase();
    StartResult start(const QStringList &arguments = {QStringLiteral("tarnwick")},
                      StartReading reading = StartReading::Everything);
    StartResult startLoggedIn(StartReading reading = StartReading::Everything);
    // The program closed and started again on the same user data folder, as a new process would find it.
    StartResult restart(StartReading reading = StartReading::Everything);
    void resetProcessState();
    QStringList titles() const;

    // Owns the temporary folder; destroying it in tearDown deletes the folder with everything the
    // test wrote.
    std::unique_ptr<QTemporaryDir> dir_;
    // Each question the message seam was asked, in order; titles() and the tests read them after a
    // start.
    QList<seam::Question> questions_;
    // Returned as the answer to every question; setUp puts it back to 1, and a test sets it before
    // the action that asks.
    int messageAnswer_ = 1;
    // Counts how often the login answerer was called.
    int loginCalls_ = 0;
    // When true the login answerer returns false, as a cancelled login.
    bool loginCancels_ = false;
    bool started_ = false;
    // The name the login answerer fills in; the password is always left empty, matching the empty
    // passwords addUser writes.
    QString loginUser_;
    QStringList afterLogin_;   // the steps after the login, as they ran
};

inline void StartupFixture::setUp()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(folder()));
    // Set before anything is started, so the program finds its files under the temporary folder,
    // where folder() puts them.
    qputenv("TARNWICK_COMMON_DOCUMENTS", dir_->path().toLocal8Bit());

    resetProcessState();

    questions_.clear();
    messageAnswer_ = 1;
    loginCalls_ = 0;
    loginCancels_ = false;
    started_ = false;
    loginUser_ = QStringLiteral("tester");
    afterLogin_.clear();
    // Each after-login step only appends its name, so afterLogin_ shows which steps ran and in
    // what order.
    startup_hooks::compile_default_script = [this] { afterLogin_ << QStringLiteral("script"); };
    startup_hooks::load_language = [this] { afterLogin_ << QStringLiteral("language"); };
    startup_hooks::fill_report_list = [this] { afterLogin_ << QStringLiteral("reports"); };
    // The second parameter is ignored; the question is recorded before the answer is given.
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

// Every process starts with these values; each test is one start, or a program closed and started again.
inline void StartupFixture::resetProcessState()
{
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
    // The window's start reads one overdue row before the first paint: the fixture's two overdue gages are then
    // read in part, as many gages are.
    overdue_rows_before_paint = 1;
}

inline StartResult StartupFixture::restart(StartReading reading)
{
    // The running program is finished before the globals are reset, so nothing left running sees
    // the reset values.
    finish_application();
    started_ = false;
    resetProcessState();
    return start({QStringLiteral("tarnwick")}, reading);
}

inline void StartupFixture::tearDown()
{
    // finish_application runs only after a start, once for each start.
    if (started_)
        finish_application();
    // Every hook is cleared, including those set by the tests themselves, so no lambda that
    // captured a finished test's locals or this fixture is called later.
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

inline void StartupFixture::writeSettings(const QString &extra)
{
    QFile file(folder() + QStringLiteral("Tarnwick.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Lines end in CRLF; `extra` is appended inside the same [Tarnwick] section, e.g. "X=1\r\n"
    // adds key X. Database names the file makeDatabase creates.
    file.write(QStringLiteral("[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\nOverDueTime=1\r\n%1").arg(extra).toUtf8());
}

inline void StartupFixture::makeDatabase()
{
    // Closed by its destructor when makeDatabase returns, before start opens the file.
    fixture::Database db;
    QString error;
    // A failing QVERIFY2 here returns from makeDatabase only; the test is marked failed but its
    // own code goes on.
    QVERIFY2(db.create(folder() + QStringLiteral("gages.mdb"), &error), qPrintable(error));
    // tester gets every permission in the permissions table, viewer none.
    QVERIFY2(db.addUser(QStringLiteral("tester"), &error), qPrintable(error));
    QVERIFY2(db.addUser(QStringLiteral("viewer"), &error, false), qPrintable(error));
    // Two overdue with one day, one due tomorrow, one inactive, one with frequency 0; two checked out.
    QVERIFY(db.addGage(QStringLiteral("A-1"), -3, true, 12, 0, 0, 0, &error));
    QVERIFY(db.addGage(QStringLiteral("A-2"), 0, true, 12, 0, 0, 1, &error));
    QVERIFY(db.addGage(QStringLiteral("A-3"), 1, true, 12, 0, 0, 0, &error));
    QVERIFY(db.addGage(QStringLiteral("A-4"), -3, false, 12, 0, 0, 1, &error));
    QVERIFY(db.addGage(QStringLiteral("A-5"), -3, true, 0, 0, 0, 0, &error));
    // gage_id 1 is taken to be the first gage inserted, A-1; no other gage has a calibration row.
    QVERIFY(db.run("INSERT INTO calibrationheader (gage_id, calibrationdate) VALUES (1, '2024-01-01 00:00:00')", &error));
}

inline StartResult StartupFixture::start(const QStringList &arguments, StartReading reading)
{
    // Set before the start, so a start that quits or fails is still finished in tearDown.
    started_ = true;
    return start_application(arguments, reading);
}

inline StartResult StartupFixture::startLoggedIn(StartReading reading)
{
    writeSettings();
    makeDatabase();
    const StartResult result = start({QStringLiteral("tarnwick")}, reading);
    // The checks run in a lambda because QVERIFY and QCOMPARE return void, which a function
    // returning StartResult cannot do; a failure leaves only the lambda, and the result is
    // returned anyway.
    [&] {
        QVERIFY(!result.quit);
        QVERIFY(MainForm);
        QCOMPARE(questions_.size(), 0);
    }();
    return result;
}

inline QStringList StartupFixture::titles() const
{
    // Titles are taken from the recorded questions in order, so the comparisons check both which
    // questions were asked and their order.
    return testseam::titles(questions_);
}
