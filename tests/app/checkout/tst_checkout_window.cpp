// The check-out, check-in and status commands in the running program: started in-process on a temporary user
// data folder (settings, gage database, check-out log, icons), with the message seam and the login answering.
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/StatusList.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/checkout/CheckOutCommands.h"
#include "app/ui/dialogs/IconUnit.h"
#include "app/ui/MainUnit.h"
#include "app/ui/Startup.h"
#include "app/ui/settings/StatusListPage.h"
#include "platform/db/Connection.h"
#include "platform/grid/GridView.h"
#include "platform/security/LoginDialog.h"
#include "platform/system/MessageSeam.h"
#include "tests/app/ui/FixtureDatabase.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace TarnwickTypes;

// Runs the program in-process for each test, on a user data folder that init makes afresh under a
// temporary directory, and drives its check-out, check-in and status commands through the real
// buttons, popups and command methods. init resets the program's page and database globals and
// installs answerers: every message question is recorded in questions_ and answered 1, and the
// login is answered with user_ and an empty password. start writes the settings file and a fixture
// database of five gages, then starts the application; cleanup finishes it only if start got that
// far, and puts the icon dialog hook and the answerers back. The helpers read what was stored
// (status, uses, the check-out log) and what the grids show, so each test compares the screen with
// the database.
class TestCheckOutWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    // Every question the message seam asked since init, in order; titles() and the tests read it
    // to see which messages a command showed, an empty list meaning none.
    QList<seam::Question> questions_;
    // Set just before start_application, so cleanup calls finish_application for a test that
    // started the program, even one whose start then failed a check.
    bool started_ = false;
    // The login name the login answerer gives and the one start puts in the users table; the log
    // rows expect it as GageUser.
    QString user_ = QStringLiteral("tester");

    // init points TARNWICK_COMMON_DOCUMENTS at the temporary directory; the settings file,
    // gages.mdb, CheckedOut.mdb and the icons folder are all put in this folder under it, and the
    // trailing slash lets file names be appended directly.
    QString folder() const { return dir_->path() + QStringLiteral("/Orvane/Tarnwick/"); }
    QStringList titles() const
    {
        QStringList list;
        for (const seam::Question &q : questions_)
            list << q.title;
        return list;
    }
    CheckOutCommands *commands() const { return MainForm->findChild<CheckOutCommands *>(); }
    int status(const QString &serial)
    {
        // Read through the program's own connection, so it gives what the commands stored rather
        // than what a grid shows.
        return DataModule1->ADOConnection1.scalar(QStringLiteral("SELECT checkedout FROM gagemaster WHERE gagesn = ?"),
                                                  {serial}).toInt();
    }
    int uses(const QString &serial)
    {
        return DataModule1->ADOConnection1
            .scalar(QStringLiteral("SELECT UsesSinceCalibration FROM gagemaster WHERE gagesn = ?"), {serial}).toInt();
    }
    // What the grid shows in the row of `serial`, column `field`.
    QString shown(GridView *view, const QString &serial, const QString &field)
    {
        // Columns are looked up by field name, so the helper holds whatever order the grid gives
        // its columns; the serial is matched on the displayed text, but the value returned is the
        // model's edit-role data, such as "1" for the status column.
        const int sn = view->columnOfField(QStringLiteral("gagesn")), column = view->columnOfField(field);
        for (int row : view->visibleSourceRows())
            if (view->cellText(row, sn) == serial)
                return view->model()->index(row, column).data(Qt::EditRole).toString();
        // A serial that is not among the visible rows gives this text, so a comparison fails
        // showing the row was missing rather than an empty value.
        return QStringLiteral("(not shown)");
    }
    void select(GridView *view, const QStringList &serials)
    {
        view->clearSelection();
        const int column = view->columnOfField(QStringLiteral("gagesn"));
        QTreeView *tree = view->treeView();
        // Each entry maps a view row, in display order, to its source row; the serial is read from
        // the source row, but the selection is made on the view row.
        const std::vector<int> &rows = view->visibleSourceRows();
        for (int viewRow = 0; viewRow < int(rows.size()); ++viewRow)
            if (serials.contains(view->cellText(rows[size_t(viewRow)], column)))
                tree->selectionModel()->select(tree->model()->index(viewRow, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Every serial asked for must be visible and selected; a serial the grid does not show
        // makes the counts differ.
        QCOMPARE(view->selectedSourceRows().size(), serials.size());
    }
    void start(const QString &settings = {}, const QStringList &grantsOnly = {})
    {
        // The [Tarnwick] section comes first and `settings` is appended after it, so a caller can
        // add keys to that section or open another one, as the [Icons] of the screenshots test
        // does.
        testfiles::writeFile(folder() + QStringLiteral("Tarnwick.ini"),
                             (QStringLiteral("[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\n") + settings).toUtf8());
        fixture::Database db;
        QString error;
        QVERIFY2(db.create(folder() + QStringLiteral("gages.mdb"), &error), qPrintable(error));
        // With no grants given, the fixture's addUser makes the login; otherwise the user is
        // inserted by hand, with enabled set to -1 and an empty password to match the login
        // answerer, and holds only the permissions listed.
        if (grantsOnly.isEmpty()) {
            QVERIFY2(db.addUser(user_, &error), qPrintable(error));
        } else {
            QVERIFY(db.run(QStringLiteral("INSERT INTO users (loginname, fullname, password, enabled) VALUES ('%1', '%1', '', -1)")
                               .arg(user_).toUtf8(), &error));
            for (const QString &permission : grantsOnly)
                QVERIFY(db.run(QStringLiteral("INSERT INTO useraccess (username, permission) VALUES ('%1', '%2')")
                                   .arg(user_, permission).toUtf8(), &error));
        }
        // Two gages in, two out, one permanent machine.
        QVERIFY(db.addGage(QStringLiteral("A-1"), -3, true, 12, 4, 0, 0, &error));
        // The last argument is the status the tests read back: A-1 and A-3 start at 0, A-2 and A-4
        // at 1, M-5 at 28; every gage starts with 4 uses, which is why one check-out reads 5.
        QVERIFY(db.addGage(QStringLiteral("A-2"), 30, true, 12, 4, 0, 1, &error));
        QVERIFY(db.addGage(QStringLiteral("A-3"), 30, true, 12, 4, 0, 0, &error));
        QVERIFY(db.addGage(QStringLiteral("A-4"), 30, true, 12, 4, 0, 1, &error));
        QVERIFY(db.addGage(QStringLiteral("M-5"), 30, true, 12, 4, 0, 28, &error));
        started_ = true;
        const StartResult result = start_application({QStringLiteral("tarnwick")});
        // A start that asked to quit, or asked any question on the way, fails here, so the test's
        // own commands begin with no messages.
        QVERIFY(!result.quit);
        QCOMPARE(titles(), QStringList());
    }
    // The check-out log beside the database, made as tools/make-database makes it.
    void makeLog(const QString &extra = {})
    {
        QFile schema(QStringLiteral(TARNWICK_SOURCE_DIR "/data/checkout-schema.sql"));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        QVERIFY(sqlite3_open((folder() + QStringLiteral("CheckedOut.mdb")).toUtf8().constData(), &logDb_) == SQLITE_OK);
        // `extra` runs after the schema in the same exec, so it can add objects to the tables just
        // made, such as the refusing trigger of failureShownAndCounted.
        QVERIFY(sqlite3_exec(logDb_, (schema.readAll() + extra.toUtf8()).constData(), nullptr, nullptr, nullptr) == SQLITE_OK);
        sqlite3_close(logDb_);
        logDb_ = nullptr;
    }
    QStringList logRows()
    {
        Connection log;
        QStringList rows;
        // An empty list when the log file cannot be opened, so a test without a log compares as
        // having no rows.
        if (!log.openSqliteFile(folder() + QStringLiteral("CheckedOut.mdb")))
            return rows;
        // Rows come in id order, and a row whose CheckOutTime is null is reported as "in".
        QSqlQuery q = log.select(QStringLiteral("SELECT SerialNumber, GageUser, CheckOutTime IS NOT NULL FROM GageCheckOut"
                                                " JOIN (SELECT 1) ORDER BY id"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString()
                        + (q.value(2).toBool() ? QStringLiteral("|out") : QStringLiteral("|in"));
        return rows;
    }
    // Holds the log file's SQLite handle while makeLog writes the schema; makeLog closes it and
    // sets it back to null.
    sqlite3 *logDb_ = nullptr;

private slots:
    void init()
    {
        // A fresh directory for every test, so no settings, database or log carries over from the
        // test before; cleanup deletes it.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(folder()));
        qputenv("TARNWICK_COMMON_DOCUMENTS", dir_->path().toLocal8Bit());
        // The program's globals outlive one test's start and finish, so they are set back here
        // before the next start.
        no_database = false;
        database_type = dtAccess;
        pages_enabled = startup_done = layout_ready = false;
        current_page = new_page = previous_page = mpOverdue;
        questions_.clear();
        started_ = false;
        user_ = QStringLiteral("tester");
        // Every question is recorded and answered 1 without showing a dialog; the string argument
        // is left untouched.
        seam::setAnswerer([this](const seam::Question &q, QString *) {
            questions_.append(q);
            return 1;
        });
        // The login dialog is accepted at once with user_ and an empty password.
        LoginDialog::setAnswerer([this](QString *user, QString *password) {
            *user = user_;
            password->clear();
            return true;
        });
    }
    void cleanup()
    {
        // Runs after each test, failed ones too; the program is finished only if it was started.
        if (started_)
            finish_application();
        // iconDialogAndRemove replaces the hook with a scripted dialog; this puts back the one
        // that runs the form modally, before any later test can reach it.
        run_icon_dialog = [](TIconForm &form) { return form.exec(); };
        seam::setAnswerer({});
        LoginDialog::setAnswerer({});
        // The directory is deleted only after the program has been finished.
        dir_.reset();
    }

    // Every command with no row selected: "No Record Selected" and nothing changed.
    void noSelection_data()
    {
        QTest::addColumn<QString>("item");
        for (const char *name : {"CheckOutButton", "CheckinButton", "FindGageCheckOutPopup", "FindGageCheckInPopup",
                                 "FindGageOutforCalibrationPopup", "OverdueCheckOutPopup",
                                 "OverdueOutforCalibrationPopup", "CheckoutItem3", "FindGagePermanentMachinePopup"})
            QTest::newRow(name) << name;
    }
    void noSelection()
    {
        QFETCH(QString, item);
        start();
        // All three grids are cleared, since each command may read the selection of its own grid.
        for (GridView *view : {MainForm->cxOverdueGridDBTableView1, MainForm->cxFindGageGridDBTableView1,
                               MainForm->cxCheckinGridDBTableView1})
            view->clearSelection();
        // Names that are not tool buttons are triggered as actions.
        if (auto *button = MainForm->findChild<QToolButton *>(item))
            button->click();
        else
            MainForm->findChild<QAction *>(item)->trigger();
        QCOMPARE(titles(), QStringList{QStringLiteral("No Record Selected")});
        // One message with a title only; A-1 and A-3, both in, keep status 0 and A-1 keeps its 4
        // uses, so nothing was written.
        QCOMPARE(questions_.at(0).body, QString());
        for (const char *serial : {"A-1", "A-3"})
            QCOMPARE(status(QLatin1String(serial)), 0);
        QCOMPARE(uses(QStringLiteral("A-1")), 4);
    }

    // The Check-In button on two of the three gages out: the page and its count follow at once.
    void checkInButtonCountsWhatIsLeft()
    {
        start();
        MainForm->go_to_page(mpCheckIn);
        // A-2, A-4 and M-5 are out at start; checking in A-2 and A-4 leaves only M-5, hence 1.
        QCOMPARE(MainForm->status_text(1), QStringLiteral("3 Gages Checked Out"));
        select(MainForm->cxCheckinGridDBTableView1, {QStringLiteral("A-2"), QStringLiteral("A-4")});
        MainForm->findChild<QToolButton *>(QStringLiteral("CheckinButton"))->click();
        QCOMPARE(titles(), QStringList());
        QCOMPARE(MainForm->status_text(1), QStringLiteral("1 Gages Checked Out"));
        QCOMPARE(status(QStringLiteral("A-2")), 0);
        QCOMPARE(status(QStringLiteral("A-4")), 0);
        QCOMPARE(MainForm->cxCheckinGridDBTableView1->visibleRowCount(), 1);   // the permanent machine
        // The Find Gage grid shows the same gages and reflects the check-in without being reopened
        // here.
        QCOMPARE(shown(MainForm->cxFindGageGridDBTableView1, QStringLiteral("A-2"), QStringLiteral("checkedout")),
                 QStringLiteral("0"));
    }

    // Check-out from the Find Gage page with the log on: every selected gage counted and logged under the login
    // name, the grid shows the change, and the master ends on the first selected gage.
    void checkOutWithLog()
    {
        makeLog();
        start(QStringLiteral("UseCheckOutLog=1\r\n"));
        MainForm->go_to_page(mpFindGage);
        select(MainForm->cxFindGageGridDBTableView1, {QStringLiteral("A-1"), QStringLiteral("A-3"), QStringLiteral("M-5")});
        MainForm->findChild<QToolButton *>(QStringLiteral("CheckOutButton"))->click();
        QCOMPARE(titles(), QStringList());
        QCOMPARE(status(QStringLiteral("A-1")), 1);
        // M-5 is a permanent machine: it keeps status 28 but still counts the use, 4 to 5.
        QCOMPARE(status(QStringLiteral("M-5")), 28);
        QCOMPARE(uses(QStringLiteral("M-5")), 5);
        // All three get a row under the login name, which in id order is M-5, A-3, A-1.
        QCOMPARE(logRows(), QStringList({"M-5|tester|out", "A-3|tester|out", "A-1|tester|out"}));
        QCOMPARE(shown(MainForm->cxFindGageGridDBTableView1, QStringLiteral("A-3"), QStringLiteral("checkedout")),
                 QStringLiteral("1"));
        QCOMPARE(shown(MainForm->cxFindGageGridDBTableView1, QStringLiteral("A-3"), QStringLiteral("UsesSinceCalibration")),
                 QStringLiteral("5"));
        QCOMPARE(DataModule1->MasterTable.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("A-1"));
        // A-1 and A-3 join A-2, A-4 and M-5 as out, making 5, and the Check In grid lists all
        // five.
        QCOMPARE(MainForm->status_text(1), QStringLiteral("5 Gages Checked Out"));
        QCOMPARE(MainForm->cxCheckinGridDBTableView1->visibleRowCount(), 5);
    }

    // The Overdue grid's popup: check-out of its one selected row, and the Calibration page on its current gage.
    void overduePopup()
    {
        start();
        GridView *overdue = MainForm->cxOverdueGridDBTableView1;
        QCOMPARE(overdue->visibleRowCount(), 1);   // A-1, due three days ago
        select(overdue, {QStringLiteral("A-1")});
        commands()->OverdueCheckOutPopup->trigger();
        QCOMPARE(titles(), QStringList());
        QCOMPARE(status(QStringLiteral("A-1")), 1);
        // The popup counts the use as the button does, 4 to 5.
        QCOMPARE(uses(QStringLiteral("A-1")), 5);
        QCOMPARE(shown(overdue, QStringLiteral("A-1"), QStringLiteral("checkedout")), QStringLiteral("1"));
        // Out for Calibration sets status 2 on the same selected row.
        commands()->OverdueOutforCalibrationPopup->trigger();
        QCOMPARE(status(QStringLiteral("A-1")), 2);
        // The master cursor is moved off A-1 first, so ending on A-1 shows that the Calibration
        // item moved it to the grid's gage.
        DataModule1->MasterTable.last();
        commands()->OverdueCalibrationPopup->trigger();
        QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpCalibration));
        QCOMPARE(DataModule1->MasterTable.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("A-1"));
    }

    // The Overdue popup's Calibration item while the gage list holds an edit that can no longer be posted (another
    // desk changed the same field): the error is shown, the cursor comes back, the page stays, the edit is kept.
    void overdueCalibrationWithFailedPost()
    {
        start();
        Dataset &master = DataModule1->MasterTable;
        QVERIFY(master.locate(QStringLiteral("gagesn"), {QStringLiteral("A-3")}));
        // The edit stays unposted on A-3 while the Overdue grid's selection is A-1, so the pending
        // edit belongs to a gage other than the one the popup acts on.
        master.edit();
        master.fieldByName(QStringLiteral("GageUser")).setValue(QStringLiteral("mine"));
        Connection other;
        QVERIFY(other.openSqliteFile(folder() + QStringLiteral("gages.mdb")));
        QVERIFY(other.exec(QStringLiteral("UPDATE gagemaster SET GageUser = 'theirs' WHERE gagesn = 'A-3'")));
        other.close();
        select(MainForm->cxOverdueGridDBTableView1, {QStringLiteral("A-1")});
        commands()->OverdueCalibrationPopup->trigger();
        QCOMPARE(titles(), QStringList{QStringLiteral("Database Error")});
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpOverdue));
        QVERIFY(master.isEditing());
        QCOMPARE(master.fieldByName(QStringLiteral("GageUser")).asString(), QStringLiteral("mine"));
    }

    // Another desk checks the gage out after this window read it: both uses count.
    void staleWindowCountsTwice()
    {
        start();
        Connection other;
        QVERIFY(other.openSqliteFile(folder() + QStringLiteral("gages.mdb")));
        StatusCommandRun run;
        run.command = TStatusCommand::CheckOut;
        // Only the command and the gage id are set on this run; the id is read by serial through
        // the program's connection.
        run.gageIds = {DataModule1->ADOConnection1.scalar(QStringLiteral("SELECT gage_id FROM gagemaster WHERE gagesn = 'A-3'"))};
        // The other desk counts A-3's use, 4 to 5, after this window's grid had read 4.
        QVERIFY(!run_status_command(other, run).failed);
        other.close();
        select(MainForm->cxFindGageGridDBTableView1, {QStringLiteral("A-3")});
        QVERIFY(commands()->check_out_selected(MainForm->cxFindGageGridDBTableView1));
        // Stored 4, plus 1 from the other desk, plus 1 from this window makes 6; counting from the
        // 4 the grid had read would give 5. The grid is refreshed to the stored 6.
        QCOMPARE(uses(QStringLiteral("A-3")), 6);
        QCOMPARE(shown(MainForm->cxFindGageGridDBTableView1, QStringLiteral("A-3"), QStringLiteral("UsesSinceCalibration")),
                 QStringLiteral("6"));
    }

    // A command reached without its permission (a disabled item, a script) is refused when it runs.
    void permissionCheckedWhenRun()
    {
        start({}, {QStringLiteral("Check In")});
        // Only Check In is granted, so the check-out button and the permanent-machine popup start
        // disabled.
        QVERIFY(!MainForm->findChild<QToolButton *>(QStringLiteral("CheckOutButton"))->isEnabled());
        QVERIFY(!commands()->FindGagePermanentMachinePopup->isEnabled());
        select(MainForm->cxFindGageGridDBTableView1, {QStringLiteral("A-1")});
        // Called directly, past the disabled items: each of the three calls is refused and asks
        // one question.
        QVERIFY(!commands()->check_out_selected(MainForm->cxFindGageGridDBTableView1));
        QVERIFY(!commands()->set_status_selected(3));
        QVERIFY(!commands()->FindGagePermanentMachinePopupClick());
        QCOMPARE(questions_.size(), 3);
        // The refusal names the missing permission in its title or its body.
        QVERIFY(questions_.at(0).body.contains(QStringLiteral("Check Out")) || questions_.at(0).title.contains(QStringLiteral("Check Out")));
        QCOMPARE(status(QStringLiteral("A-1")), 0);
        // The granted command still runs on the same selection; A-1 is already in.
        QVERIFY(commands()->check_in_selected(MainForm->cxFindGageGridDBTableView1));
    }

    // The status menu: its captions come from the status list; an item sets its status on the selected gages,
    // a permanent machine excepted, and nothing else.
    void statusMenu()
    {
        start();
        QStringList captions;
        for (QAction *item : commands()->CheckOutPopup->actions())
            captions << item->text();
        // One item per status 0 to 9; an entry not in use shows its number alone.
        QCOMPARE(captions, QStringList({"In", "1, Out", "2, Calibration", "3, Other", "4", "5", "6", "7", "8", "9"}));
        QVERIFY(!commands()->statusItems[3]->icon().isNull());
        select(MainForm->cxFindGageGridDBTableView1, {QStringLiteral("A-2"), QStringLiteral("M-5")});
        // Status 3 is set on A-2 but not on the permanent M-5, and setting a status counts no use:
        // A-2 stays at 4.
        commands()->statusItems[3]->trigger();
        QCOMPARE(status(QStringLiteral("A-2")), 3);
        QCOMPARE(status(QStringLiteral("M-5")), 28);
        QCOMPARE(uses(QStringLiteral("A-2")), 4);
        // Item 0 is In and puts A-2 back to 0.
        commands()->statusItems[0]->trigger();
        QCOMPARE(status(QStringLiteral("A-2")), 0);
        // The grids draw the statuses from the list: the status column is an image column of an empty item and
        // the four entries in use.
        GridView *find = MainForm->cxFindGageGridDBTableView1;
        const GridColumn &column = find->gridColumn(find->columnOfField(QStringLiteral("checkedout")));
        // With the empty item first, indexes 1 to 4 hold statuses 0 to 3, so index 3 is status 2,
        // Calibration.
        QCOMPARE(column.imageItems.size(), 5);
        QCOMPARE(column.imageItems[3].value, QVariant(2));
        QCOMPARE(column.imageItems[3].description, QStringLiteral("Calibration"));
        QVERIFY(!column.imageItems[3].icon.isNull());
    }

    // A gage whose log row cannot be stored stops the command there; the gage before it stays done and the
    // status bar says how many changed.
    void failureShownAndCounted()
    {
        // The trigger aborts only A-1's log insert, so the command gets through A-3 and stops at
        // A-1.
        makeLog(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON GageCheckOut WHEN NEW.SerialNumber = 'A-1' "
                               "BEGIN SELECT RAISE(ABORT, 'refused by the log'); END;"));
        start(QStringLiteral("UseCheckOutLog=1\r\n"));
        select(MainForm->cxFindGageGridDBTableView1, {QStringLiteral("A-1"), QStringLiteral("A-3")});
        QVERIFY(!commands()->check_out_selected(MainForm->cxFindGageGridDBTableView1));
        QCOMPARE(titles(), QStringList{QStringLiteral("Gage Status Not Changed")});
        // The message carries the log's own error text.
        QVERIFY(questions_.at(0).body.contains(QStringLiteral("refused by the log")));
        QCOMPARE(status(QStringLiteral("A-3")), 1);
        QCOMPARE(status(QStringLiteral("A-1")), 0);
        // Counts the gages changed before the stop, here A-3 only.
        QCOMPARE(MainForm->status_text(1), QStringLiteral("1 Gages Changed"));
    }

    // The log cannot be committed (another desk holds it open for reading): nothing is changed, the message says
    // why without naming a gage, and the status bar says that no gage changed.
    void logCommitRefusedChangesNothing()
    {
        makeLog();
        start(QStringLiteral("UseCheckOutLog=1\r\n"));
        // A second handle on the log begins a read transaction and keeps it open while the command
        // runs, so the command's write to the log cannot be committed.
        sqlite3 *reader = nullptr;
        QCOMPARE(sqlite3_open((folder() + QStringLiteral("CheckedOut.mdb")).toUtf8().constData(), &reader), SQLITE_OK);
        QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM GageCheckOut;", nullptr, nullptr, nullptr), SQLITE_OK);
        select(MainForm->cxFindGageGridDBTableView1, {QStringLiteral("A-1"), QStringLiteral("A-3")});
        const bool done = commands()->check_out_selected(MainForm->cxFindGageGridDBTableView1);
        // Ended only after the command returns, and before logRows opens the log.
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
        QVERIFY(!done);
        QCOMPARE(titles(), QStringList{QStringLiteral("Gage Status Not Changed")});
        // A body beginning "Gage " would name one gage, but this failure is not tied to either of
        // them.
        QVERIFY2(!questions_.at(0).body.startsWith(QStringLiteral("Gage ")), qPrintable(questions_.at(0).body));
        QCOMPARE(status(QStringLiteral("A-1")), 0);
        QCOMPARE(status(QStringLiteral("A-3")), 0);
        // Neither gage changed and the log is empty; the status bar and the grid agree at 0.
        QCOMPARE(logRows(), QStringList());
        QCOMPARE(MainForm->status_text(1), QStringLiteral("0 Gages Changed"));
        QCOMPARE(shown(MainForm->cxFindGageGridDBTableView1, QStringLiteral("A-3"), QStringLiteral("checkedout")),
                 QStringLiteral("0"));
    }

    // The icon dialog from the Status page: a picture of the icons folder with its description; a description with
    // a comma is refused; Remove takes the entry out of use.
    void iconDialogAndRemove()
    {
        // The picture is saved before start, so the icons folder already holds it when the program
        // starts.
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(QDir().mkpath(folder() + QStringLiteral("icons")));
        QVERIFY(image.save(folder() + QStringLiteral("icons/Repair.png")));
        start();
        auto *page = MainForm->findChild<TStatusListPage *>();
        QVERIFY(page);
        // Ten entries, one for each status 0 to 9; an entry not in use is shown as "#" and its
        // number.
        QCOMPARE(page->AdvSmoothListBox1->count(), 10);
        QCOMPARE(page->AdvSmoothListBox1->item(4)->text(), QStringLiteral("#4"));
        QString description = QStringLiteral("Repair, long");
        // The hook fills in the dialog as a user would: it activates the form, picks the first
        // file, types `description` and accepts. `description` is captured by reference, so the
        // second double-click uses the new text.
        run_icon_dialog = [&description](TIconForm &form) {
            form.FormActivate();
            form.FileListBox1->setCurrentRow(0);
            form.DescriptionEdit->setText(description);
            return int(QDialog::Accepted);
        };
        page->AdvSmoothListBox1->setCurrentRow(4);
        page->AdvSmoothListBox1DblClick();
        // The comma is refused with one message, and entry 4 is left as it was.
        QCOMPARE(titles(), QStringList{QStringLiteral("Description Not Changed")});
        QCOMPARE(page->AdvSmoothListBox1->item(4)->text(), QStringLiteral("#4"));
        description = QStringLiteral("Repair");
        page->AdvSmoothListBox1DblClick();
        // An entry in use reads number, description and file name; the dialog was given entry 4,
        // and item 4 of the status menu follows.
        QCOMPARE(page->AdvSmoothListBox1->item(4)->text(), QStringLiteral("4, Repair, Repair.png"));
        QCOMPARE(IconForm->Label3->text(), QStringLiteral("4"));
        QCOMPARE(commands()->statusItems[4]->text(), QStringLiteral("4, Repair"));
        QCOMPARE(DataModule1->IconDataset.isActive(), true);
        QVERIFY(status_list_changed);

        page->AdvSmoothListBox1->setCurrentRow(1);
        // Remove puts entry 1 back to unused in the list, and its menu item keeps its number with
        // an empty description.
        page->BitBtn1Click();
        QCOMPARE(page->AdvSmoothListBox1->item(1)->text(), QStringLiteral("#1"));
        QCOMPARE(commands()->statusItems[1]->text(), QStringLiteral("1, "));
        page->AdvSmoothListBox1->setCurrentRow(-1);
        page->AdvSmoothListBox1DblClick();   // no entry: nothing
        // Still only the comma refusal: a double-click with no current row asks nothing.
        QCOMPARE(questions_.size(), 1);
    }

    // Pictures for review: the Find Gage page with its status column, the status menu and the Status page.
    void screenshots()
    {
        QVERIFY(QDir().mkpath(folder() + QStringLiteral("icons")));
        QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/data/icons/status-out.png"), folder() + QStringLiteral("icons/out.png"));
        testfiles::writeFile(folder() + QStringLiteral("Tarnwick.ini"), {});
        // The [Icons] section after [Tarnwick] gives status 5 a description and a picture for the
        // screenshots.
        start(QStringLiteral("[Icons]\r\nICON_5=5, Repair, OUT.png\r\n"));
        const QString out = qEnvironmentVariable("TARNWICK_SHOTS");
        // The program is started before this skip, so even without the variable the test still
        // checks that it starts.
        if (out.isEmpty())
            QSKIP("set TARNWICK_SHOTS to a folder to save the pictures");
        MainForm->resize(900, 600);
        MainForm->show();
        MainForm->go_to_page(mpFindGage);
        // Short waits let the event loop lay out and paint before each grab.
        QTest::qWait(50);
        QVERIFY(MainForm->grab().save(out + QStringLiteral("/findgage.png")));
        commands()->CheckOutPopup->popup(QPoint(0, 0));
        QTest::qWait(50);
        QVERIFY(commands()->CheckOutPopup->grab().save(out + QStringLiteral("/statusmenu.png")));
        commands()->CheckOutPopup->hide();
        auto *page = MainForm->findChild<TStatusListPage *>();
        QWidget *frame = page->parentWidget();
        // Taken from its frame to be shown as a top-level window, then put back so the main window
        // owns it again.
        page->setParent(nullptr);   // shown on its own, as the settings view would show it
        page->resize(320, 300);
        page->show();
        QTest::qWait(50);
        QVERIFY(page->grab().save(out + QStringLiteral("/statuspage.png")));
        page->setParent(frame);
        IconForm->Label3->setText(QStringLiteral("4"));
        IconForm->show();
        IconForm->FileListBox1->setCurrentRow(0);
        QTest::qWait(50);
        QVERIFY(IconForm->grab().save(out + QStringLiteral("/icondialog.png")));
        IconForm->hide();
    }
};

// QTEST_MAIN makes a full application object, as the shown windows and their grabs need.
QTEST_MAIN(TestCheckOutWindow)
#include "tst_checkout_window.moc"
