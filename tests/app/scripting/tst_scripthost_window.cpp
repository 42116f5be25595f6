// The script host inside the running program: started in-process as main() starts it (logged in, offscreen), the
// default script compiled after the login, the main-window built-ins driving pages and grids, and the window that
// cannot close under a running script.
#include "app/common/ProductCodes.h"
#include "tests/support/TestOutput.h"
#include "app/data/DataUnit1.h"
#include "app/data/ScriptAfterCalibration.h"
#include "app/data/TarnwickTypes.h"
#include "app/scripting/CalibrationScript.h"
#include "app/ui/MainUnit.h"
#include "app/ui/Startup.h"
#include "app/ui/StartupHooks.h"
#include "platform/grid/GridView.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/security/LoginDialog.h"
#include "platform/system/MessageSeam.h"
#include "tests/app/scripting/ScriptRun.h"
#include "tests/app/ui/FixtureDatabase.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace CalibrationScript;
using namespace TarnwickTypes;

// Every test starts the whole program in-process from a fresh temporary folder that holds an ini
// file and a fixture database, then drives it with script text or direct calls. The program-wide
// globals are reset in init, and cleanup closes the window and finishes the program. This way each
// test sees the same start state whatever ran before it.
class TestScriptHostWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    // Every message the program raises through the seam during one test, in the order raised. The
    // answerer installed in init appends to it.
    QList<seam::Question> questions_;
    // Set only once the fixture is in place, so cleanup calls finish_application just for a
    // program that was actually started.
    bool started_ = false;

    // init points TARNWICK_COMMON_DOCUMENTS at the temporary dir. start() writes the ini, the
    // default script and the database into this subfolder of it.
    QString folder() const { return dir_->path() + QStringLiteral("/Orvane/Tarnwick/"); }

    // A failing QVERIFY here returns only from this helper: the failure is recorded, but the
    // caller goes on.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder() + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Logged in with the Overdue page shown: overdue, A-3 due tomorrow, A-4 and A-5 not listed there.
    void start(const QByteArray &calscript = {})
    {
        // The ini names gages.mdb, the same file the fixture creates below, so the start opens the
        // fixture database.
        writeFile(QStringLiteral("Tarnwick.ini"), "[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\nOverDueTime=1\r\n");
        // isNull and not isEmpty: the default argument is a null array and writes no calscript.bas
        // at all. A non-null empty array would still write an empty script file.
        if (!calscript.isNull())
            writeFile(QStringLiteral("calscript.bas"), calscript);
        fixture::Database db;
        QString error;
        QVERIFY2(db.create(folder() + QStringLiteral("gages.mdb"), &error), qPrintable(error));
        QVERIFY(db.addUser(QStringLiteral("tester"), &error));
        QVERIFY(db.addGage(QStringLiteral("A-1"), -3, true, 12, 0, 0, 0, &error));
        QVERIFY(db.addGage(QStringLiteral("A-2"), 0, true, 12, 0, 0, 1, &error));
        QVERIFY(db.addGage(QStringLiteral("A-3"), 1, true, 12, 0, 0, 0, &error));
        QVERIFY(db.addGage(QStringLiteral("A-4"), -3, false, 12, 0, 0, 1, &error));
        QVERIFY(db.addGage(QStringLiteral("A-5"), 5, true, 12, 0, 0, 0, &error));
        // Set before start_application so that cleanup still tears the program down when the start
        // fails the check below.
        started_ = true;
        const StartResult result = start_application({QStringLiteral("tarnwick")});
        // The start must leave the program running rather than reporting that it should quit.
        QVERIFY(!result.quit);
        // Shown so that a later close() has a visible window to act on, as noCloseUnderARun
        // checks.
        MainForm->show();
    }

    // Returns the lines the script printed. For example, "PRINT doevents()" yields {"0"} in
    // setpageAndDoevents.
    static QStringList run(const QString &text) { return scriptrun::run(text); }

    QStringList titles() const
    {
        QStringList list;
        for (const seam::Question &q : questions_)
            list << q.title + QStringLiteral("|") + q.body;
        return list;
    }

private slots:
    // Program-wide page flags and the current, new and previous page are reset here because one
    // process runs all tests. Both answerers are replaced so that no dialog waits for input in the
    // offscreen run.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(folder()));
        qputenv("TARNWICK_COMMON_DOCUMENTS", dir_->path().toLocal8Bit());
        pages_enabled = false;
        startup_done = false;
        layout_ready = false;
        no_database = false;
        recompile_default_script = false;
        current_page = new_page = previous_page = mpOverdue;
        questions_.clear();
        // Records each question and answers it with 1, so message boxes return at once.
        seam::setAnswerer([this](const seam::Question &question, QString *) {
            questions_.append(question);
            return 1;
        });
        // Logs in as tester with an empty password, the user start() adds to the fixture.
        LoginDialog::setAnswerer([](QString *user, QString *password) {
            *user = QStringLiteral("tester");
            password->clear();
            return true;
        });
    }
    // The main window is closed before finish_application, and the script engine is freed even
    // when no start took place. The temporary folder goes last, after the program using its files
    // has finished.
    void cleanup()
    {
        if (started_) {
            if (MainForm)
                MainForm->close();
            finish_application();
        }
        started_ = false;
        free_script_engine();
        seam::setAnswerer({});
        LoginDialog::setAnswerer({});
        dir_.reset();
    }

    void defaultScriptAfterLogin_data()
    {
        QTest::addColumn<QByteArray>("calscript");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("recompile");
        QTest::newRow("none") << QByteArray() << QStringList() << false;
        QTest::newRow("compiles") << QByteArray("PRINT 1\r\n") << QStringList() << false;
        QTest::newRow("error on line 3")
            << QByteArray("PRINT 1\r\nPRINT 2\r\nPRINT (\r\n")
            << QStringList({"|ERROR Line 3: Number expected", "Error in default calibration script|Line 3"}) << true;
    }

    // The start's hook compiles calscript.bas after the login; its error is reported and the start goes on.
    void defaultScriptAfterLogin()
    {
        QFETCH(QByteArray, calscript);
        QFETCH(QStringList, messages);
        QFETCH(bool, recompile);
        start(calscript);
        QVERIFY(ScriptEngine);
        // The count must match exactly: the rows without a script or with a compiling script
        // expect no message at all.
        QCOMPARE(titles().size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(titles().at(i).startsWith(messages.at(i).section(u':', 0, 0)), qPrintable(titles().at(i)));
        // Only the row with the compile error leaves the flag set.
        QCOMPARE(recompile_default_script, recompile);
        QVERIFY(pages_enabled);
        // Even after a compile error the pages are enabled and the Overdue page is still the one
        // shown.
        QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpOverdue));
    }

    void shippedDefaultScript_data()
    {
        QTest::addColumn<bool>("blocked");   // lastcalibrations.txt cannot be written (a folder holds its name)
        QTest::newRow("list written") << false;
        QTest::newRow("list cannot be written") << true;
    }

    // The shipped default script: one line per calibration in the user data folder, and nothing changed; when the
    // list cannot be written, each run says so.
    void shippedDefaultScript()
    {
        QFETCH(bool, blocked);
        // The script is read from the source tree via the compile-time TARNWICK_SOURCE_DIR, not
        // from the test folder.
        QFile shipped(QStringLiteral(TARNWICK_SOURCE_DIR "/data/calscript.bas"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        start(shipped.readAll());
        // Compiling the shipped script at the start raises no message.
        QVERIFY(questions_.isEmpty());
        if (blocked)
            QVERIFY(QDir().mkpath(folder() + QStringLiteral("lastcalibrations.txt")));
        // The current MasterTable record is moved to A-3 before the first run and to A-5 before
        // the second. The list is then expected to hold A-3 and then A-5.
        QVERIFY(DataModule1->MasterTable.locate(QStringLiteral("gagesn"), {QStringLiteral("A-3")}));
        // With both arguments empty, the run is expected to report that the default script ran.
        QCOMPARE(ScriptAfterCalibration::run_after_calibration(QString(), QString()), ScriptAfterCalibration::Ran::DefaultScript);
        QVERIFY(DataModule1->MasterTable.locate(QStringLiteral("gagesn"), {QStringLiteral("A-5")}));
        QCOMPARE(ScriptAfterCalibration::run_after_calibration(QString(), QString()), ScriptAfterCalibration::Ran::DefaultScript);
        if (blocked) {
            // One message per run: two runs give two messages.
            QCOMPARE(questions_.size(), 2);
            for (const seam::Question &q : std::as_const(questions_))
                QVERIFY2(q.body.contains(QStringLiteral("lastcalibrations.txt in the user data folder could not be "
                                                        "written")),
                         qPrintable(q.body));
            return;
        }
        QFile log(folder() + QStringLiteral("lastcalibrations.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Lines end in CRLF. SkipEmptyParts drops the empty piece after the last line break.
        const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One header line plus one line for each of the two runs.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("Calibrations recorded since")));
        // The spaces on both sides keep "A-3" from matching inside a longer value.
        QVERIFY2(lines.at(1).contains(QStringLiteral("  A-3  ")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).contains(QStringLiteral("  A-5  ")), qPrintable(lines.at(2)));
        QVERIFY(questions_.isEmpty());
    }

    // A zero-delay timer fires only when events are processed. fired being true after the run
    // shows that doevents() pumps the event loop, and the run prints "0".
    void setpageAndDoevents()
    {
        start();
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        QCOMPARE(run("PRINT doevents()\nsetpage(1)"), QStringList{"0"});
        QVERIFY(fired);
        // setpage(1) moves both the notebook and the toolbar pager to the Find Gage page.
        QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpFindGage));
        QCOMPARE(MainForm->AdvToolBarPager1->currentIndex(), int(mpFindGage));
        run("setpage(4.8)");
        QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpCheckIn));
        // Out-of-range pages 9 and -1 leave the Check-In page from setpage(4.8) in place.
        run("setpage(9)\nsetpage(-1)");
        QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpCheckIn));
    }

    // Another desktop changed the data: refresh reads the three lists again.
    void refreshReadsAgain()
    {
        start();
        // Five gages in all, two of them listed as overdue at the start.
        QCOMPARE(DataModule1->MasterTable.recordCount(), 5);
        QCOMPARE(DataModule1->OverDueTable.recordCount(), 2);
        // The row is written straight through the connection, behind the program's open tables, so
        // only a fresh read can show it.
        DataModule1->ADOConnection1.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, duedate, active, frequency, "
                                                        "checkedout) VALUES ('B-1', '2000-01-01 00:00:00', -1, 12, 1)"));
        run("refresh()");
        // B-1 raises every count by one: the master table, the overdue list, and the Find Gage
        // grid's rows, which shows that refresh reaches the grid model too.
        QCOMPARE(DataModule1->MasterTable.recordCount(), 6);
        QCOMPARE(DataModule1->OverDueTable.recordCount(), 3);
        QCOMPARE(MainForm->cxFindGageGridDBTableView1->model()->rowCount(), 6);
    }

    // "-1" answers a found row and "0" a miss. The match is on the whole value and is case
    // sensitive. Grid 1 is Overdue, 2 is Check-In, and 0 or 7 is the gage list. On a miss, the
    // focused row is A-1.
    void locaterow_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("grid");       // 1 Overdue, 2 Check-In, 0 Find Gage
        QTest::addColumn<QString>("focused");   // gagesn of that grid's focused row afterwards
        QTest::newRow("overdue") << "locaterow(\"gagesn\", \"A-2\", 1)" << "-1" << 1 << "A-2";
        QTest::newRow("whole value") << "locaterow(\"gagesn\", \"A-\", 1)" << "0" << 1 << "A-1";
        QTest::newRow("case counts") << "locaterow(\"gagesn\", \"a-2\", 1)" << "0" << 1 << "A-1";
        QTest::newRow("check-in") << "locaterow(\"gagesn\", \"A-4\", 2)" << "-1" << 2 << "A-4";
        QTest::newRow("grid 7 is the gage list") << "locaterow(\"gagesn\", \"A-3\", 7)" << "-1" << 0 << "A-3";
        QTest::newRow("grid 0 is the gage list") << "locaterow(\"gagesn\", \"A-5\", 0)" << "-1" << 0 << "A-5";
        QTest::newRow("not in that list") << "locaterow(\"gagesn\", \"A-3\", 1)" << "0" << 1 << "A-1";
        QTest::newRow("missing field") << "locaterow(\"nosuch\", \"A-3\", 0)" << "0" << 0 << "A-1";
    }

    void locaterow()
    {
        QFETCH(QString, call);
        QFETCH(QString, answer);
        QFETCH(int, grid);
        QFETCH(QString, focused);
        start();
        // The view for the grid number is chosen here, and the page is shown before the call, as a
        // user would have it.
        GridView *view = grid == 1   ? MainForm->cxOverdueGridDBTableView1
                         : grid == 2 ? MainForm->cxCheckinGridDBTableView1
                                     : MainForm->cxFindGageGridDBTableView1;
        MainForm->go_to_page(grid == 1 ? mpOverdue : grid == 2 ? mpCheckIn : mpFindGage);
        QCOMPARE(run(QStringLiteral("PRINT ") + call), QStringList{answer});
        // A focused row must exist, even for a miss, so that the row can be read back by its
        // gagesn column.
        const int row = view->focusedSourceRow();
        QVERIFY(row >= 0);
        const int column = view->columnOfField(QStringLiteral("gagesn"));
        QCOMPARE(view->model()->index(row, column).data().toString(), focused);
        // The located row is selected as well as focused.
        QVERIFY(view->selectedSourceRows().contains(row));
        // Only the "overdue" row saves a screenshot of the window.
        if (QTest::currentDataTag() == QByteArray("overdue"))
            QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("scripthost-locaterow.png"))));
    }

    // Closing from a message the script lets through is refused until the run ends; then the engine is freed.
    void noCloseUnderARun()
    {
        start();
        // Starts true so that a timer that never fired also fails the check below.
        bool closed = true;
        // The close runs from inside doevents(), that is, while the script is still running.
        QTimer::singleShot(0, [&] { closed = MainForm->close(); });
        QCOMPARE(run("doevents()\nPRINT \"still here\""), QStringList{"still here"});
        QVERIFY(!closed);
        QVERIFY(MainForm->isVisible());
        QVERIFY(ScriptEngine);
        // Once the run has ended, the same close succeeds and frees the script engine.
        QVERIFY(MainForm->close());
        QVERIFY(!ScriptEngine);
    }
};

QTEST_MAIN(TestScriptHostWindow)
#include "tst_scripthost_window.moc"
