// The scan window in the running program: started in-process on a temporary user data folder (settings, gage
// database, scan scripts), with the message seam and the login answering and the beep counted.
#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/ScriptAfterCalibration.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/calibration/CalibrationPage.h"
#include "app/ui/editgage/EditGagePage.h"
#include "app/ui/MainUnit.h"
#include "app/ui/scan/ScanUnit.h"
#include "app/ui/Startup.h"
#include "app/ui/StartupHooks.h"
#include "platform/db/Connection.h"
#include "platform/grid/GridView.h"
#include "platform/grid/InspectorBar.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/security/LoginDialog.h"
#include "platform/system/MessageSeam.h"
#include "tests/app/ui/FixtureDatabase.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace TarnwickTypes;

namespace {

QString not_found(const QString &code)
{
    return QStringLiteral("\n") + code + QStringLiteral(" Not Found");
}

}  // namespace

class TestScanWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    QList<seam::Question> questions_;
    bool started_ = false;
    int beeps_ = 0;

    QString folder() const { return dir_->path() + QStringLiteral("/Orvane/Tarnwick/"); }
    QStringList said() const
    {
        QStringList list;
        for (const seam::Question &q : questions_)
            list << (q.title.isEmpty() ? q.body : q.title);
        return list;
    }
    QVariant column(const QString &serial, const char *name)
    {
        return DataModule1->ADOConnection1.scalar(
            QStringLiteral("SELECT %1 FROM gagemaster WHERE gagesn = ?").arg(QLatin1String(name)), {serial});
    }
    int status(const QString &serial) { return column(serial, "checkedout").toInt(); }
    static QString serial_of(Dataset &dataset)
    {
        return dataset.isEmpty() ? QString() : dataset.fieldByName(QStringLiteral("gagesn")).asString();
    }
    // The dataset the page shows; its current record is what the page's commands act on.
    static Dataset &dataset_of(int page)
    {
        return page == mpOverdue ? DataModule1->OverDueTable
               : page == mpCheckIn ? DataModule1->GageLogTable : DataModule1->MasterTable;
    }

    // Gages: one in (ZZ-0, the master's first record), one in with calibrations (AB12), one checked out, a
    // permanent machine, two overdue. `grants`: the permissions of the user, all when empty.
    void start(const QStringList &grants = {}, const QString &settings = {})
    {
        testfiles::writeFile(folder() + QStringLiteral("Tarnwick.ini"),
                             (QStringLiteral("[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\nOverDueTime=1\r\n")
                              + settings).toUtf8());
        fixture::Database db;
        QString error;
        QVERIFY2(db.create(folder() + QStringLiteral("gages.mdb"), &error), qPrintable(error));
        if (grants.isEmpty()) {
            QVERIFY2(db.addUser(QStringLiteral("tester"), &error), qPrintable(error));
        } else {
            QVERIFY(db.addUser(QStringLiteral("tester"), &error, false));
            for (const QString &permission : grants)
                QVERIFY(db.run(QStringLiteral("INSERT INTO useraccess (username, permission) VALUES ('tester', '%1')")
                                   .arg(permission).toUtf8(), &error));
        }
        QVERIFY(db.addGage(QStringLiteral("ZZ-0"), 30, true, 12, 4, 0, 0, &error));
        QVERIFY(db.addGage(QStringLiteral("AB12"), 30, true, 12, 4, 0, 0, &error));
        QVERIFY(db.addGage(QStringLiteral("OUT-7"), 30, true, 12, 4, 0, 1, &error));
        QVERIFY(db.addGage(QStringLiteral("PM-9"), 30, true, 12, 4, 0, 28, &error));
        QVERIFY(db.addGage(QStringLiteral("OV-3"), -5, true, 12, 4, 0, 0, &error));
        QVERIFY(db.addGage(QStringLiteral("OV-4"), -8, true, 12, 4, 0, 0, &error));
        QVERIFY(db.run("INSERT INTO calibrationheader (gage_id, calibrationdate) SELECT gage_id, '2026-01-05 00:00:00' "
                       "FROM gagemaster WHERE gagesn = 'AB12';"
                       "INSERT INTO calibrationheader (gage_id, calibrationdate) SELECT gage_id, '2026-06-05 00:00:00' "
                       "FROM gagemaster WHERE gagesn = 'AB12';",
                       &error));
        started_ = true;
        const StartResult result = start_application({QStringLiteral("tarnwick")});
        QVERIFY(!result.quit);
        QCOMPARE(said(), QStringList());
        QVERIFY(ScanForm);
        ScanForm->beep = [this] { ++beeps_; };
        ScanForm->show_scan();
        QVERIFY(QTest::qWaitForWindowActive(ScanForm));
    }
    static QRadioButton *radio(int mode, TScanForm *form = ScanForm)
    {
        const QHash<int, const char *> names{{smCheckIn, "ScanCheckin"}, {smCheckOut, "ScanCheckout"},
                                             {smCalibrate, "ScanCalibrate"}, {smEdit, "ScanEdit"}, {smFind, "ScanFind"}};
        return form->findChild<QRadioButton *>(QLatin1String(names.value(mode)));
    }
    // What a scanner does: the characters, then Enter, each to the control that has the focus.
    void scan(const QString &code, QWidget *focus = nullptr)
    {
        if (!focus)
            focus = ScanForm->Edit1;
        focus->setFocus();
        for (const QChar c : code) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : focus;
            QTest::keyClick(target, c.toLatin1());
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focus, Qt::Key_Return);
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }
    void writeScript(const QString &name, const QByteArray &text)
    {
        testfiles::writeFile(folder() + name, text);
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(folder()));
        qputenv("TARNWICK_COMMON_DOCUMENTS", dir_->path().toLocal8Bit());
        no_database = false;
        database_type = dtAccess;
        pages_enabled = startup_done = layout_ready = gage_edited = false;
        recompile_default_script = false;
        current_page = new_page = previous_page = mpOverdue;
        questions_.clear();
        beeps_ = 0;
        started_ = false;
        seam::setAnswerer([this](const seam::Question &q, QString *) {
            questions_.append(q);
            return 1;
        });
        LoginDialog::setAnswerer([](QString *user, QString *password) {
            *user = QStringLiteral("tester");
            password->clear();
            return true;
        });
    }
    void cleanup()
    {
        if (started_)
            finish_application();
        startup_hooks::post_edit_gage = {};
        seam::setAnswerer({});
        LoginDialog::setAnswerer({});
        dir_.reset();
    }

    // The window as designed: caption, always on top, not modal, Find checked, the edit box active.
    void windowAsDesigned()
    {
        start();
        QCOMPARE(ScanForm->windowTitle(), QStringLiteral("Scan Barcode"));
        QVERIFY(ScanForm->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!ScanForm->isModal());
        QCOMPARE(ScanForm->size(), QSize(363, 135));
        QVERIFY(ScanForm->ScanFind->isChecked());
        QCOMPARE(ScanForm->scan_mode(), int(smFind));
        QVERIFY(ScanForm->BitBtn3->isDefault());
        QVERIFY(!ScanForm->ScriptMemo->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(ScanForm));
        QCOMPARE(QApplication::focusWidget(), ScanForm->Edit1);
        // Exit hides it and keeps its state; the main window's Scan button shows it again.
        ScanForm->ScanCalibrate->setChecked(true);
        ScanForm->Edit1->setText(QStringLiteral("half"));
        ScanForm->BitBtn2->click();
        QVERIFY(!ScanForm->isVisible());
        MainForm->findChild<QToolButton *>(QStringLiteral("AdvToolBarButton1"))->click();
        QVERIFY(ScanForm->isVisible());
        QCOMPARE(ScanForm->scan_mode(), int(smCalibrate));
        QCOMPARE(ScanForm->Edit1->text(), QStringLiteral("half"));
        QCOMPARE(ScanForm->Edit1->cursorPosition(), 4);
        ScanForm->BitBtn1->click();   // Clear
        QCOMPARE(ScanForm->Edit1->text(), QString());
        // Ctrl+F anywhere in the main window shows it too.
        ScanForm->hide();
        MainForm->FormKeyDown(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(ScanForm->isVisible());
    }

    // The radio buttons give their modes, tested in the order Find, Check-In, Check-Out, Edit, Calibrate; none
    // checked gives 0. The script names of the modes.
    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("script");
        QTest::newRow("check-in") << int(smCheckIn) << "scancheckin.bas";
        QTest::newRow("check-out") << int(smCheckOut) << "scancheckout.bas";
        QTest::newRow("calibrate") << int(smCalibrate) << "scancalibration.bas";
        QTest::newRow("edit") << int(smEdit) << "scanedit.bas";
        QTest::newRow("find") << int(smFind) << "scanfind.bas";
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, script);
        TScanForm form;
        radio(mode, &form)->setChecked(true);
        QCOMPARE(form.scan_mode(), mode);
        QCOMPARE(TScanForm::scan_script_name(mode), script);
        radio(mode, &form)->setAutoExclusive(false);
        radio(mode, &form)->setChecked(false);
        QCOMPARE(form.scan_mode(), 0);
        QCOMPARE(TScanForm::scan_script_name(3), QString());
        QCOMPARE(TScanForm::scan_script_name(4), QString());
    }

    // Every mode on every kind of code, from the page shown: found, not found, a different case, no partial match,
    // a permanent machine. `current` is the serial at the current record of the dataset the page after the scan
    // shows ("=" for the one current before the scan); `history` the calibrations the Calibration page lists
    // (-1: not looked at).
    void scanTable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("pageAfter");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("gage");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("history");
        QTest::addColumn<int>("beeps");
        const QString ok;
        // Find: searches the list of the page shown and stays on it.
        QTest::newRow("find, gage list, other case") << int(smFind) << int(mpFindGage) << "ab12" << ok << int(mpFindGage) << "AB12" << "AB12" << 0 << -1 << 1;
        QTest::newRow("find, gage list, part of a serial") << int(smFind) << int(mpFindGage) << "AB1" << not_found("AB1") << int(mpFindGage) << "=" << "AB12" << 0 << -1 << 0;
        QTest::newRow("find, gage list, not trimmed") << int(smFind) << int(mpFindGage) << "AB12 " << not_found("AB12 ") << int(mpFindGage) << "=" << "AB12" << 0 << -1 << 0;
        QTest::newRow("find, gage list, quote") << int(smFind) << int(mpFindGage) << "x' or 'a'='a" << not_found("x' or 'a'='a") << int(mpFindGage) << "=" << "AB12" << 0 << -1 << 0;
        QTest::newRow("find, overdue list") << int(smFind) << int(mpOverdue) << "ov-3" << ok << int(mpOverdue) << "OV-3" << "OV-3" << 0 << -1 << 1;
        QTest::newRow("find, overdue list, not overdue") << int(smFind) << int(mpOverdue) << "AB12" << not_found("AB12") << int(mpOverdue) << "=" << "AB12" << 0 << -1 << 0;
        QTest::newRow("find, edit gage page") << int(smFind) << int(mpEditGage) << "Ov-4" << ok << int(mpEditGage) << "OV-4" << "OV-4" << 0 << -1 << 1;
        QTest::newRow("find, calibration page") << int(smFind) << int(mpCalibration) << "ab12" << ok << int(mpCalibration) << "AB12" << "AB12" << 0 << 2 << 1;
        QTest::newRow("find, calibration page, unknown") << int(smFind) << int(mpCalibration) << "none" << not_found("none") << int(mpCalibration) << "=" << "AB12" << 0 << -1 << 0;
        QTest::newRow("find, check-in list") << int(smFind) << int(mpCheckIn) << "out-7" << ok << int(mpCheckIn) << "OUT-7" << "OUT-7" << 1 << -1 << 1;
        QTest::newRow("find, check-in list, permanent machine") << int(smFind) << int(mpCheckIn) << "pm-9" << ok << int(mpCheckIn) << "PM-9" << "PM-9" << 28 << -1 << 1;
        QTest::newRow("find, check-in list, gage in") << int(smFind) << int(mpCheckIn) << "AB12" << not_found("AB12") << int(mpCheckIn) << "=" << "AB12" << 0 << -1 << 0;
        // Check-in: only gages of the Check-In list; the Check-In page shows afterwards.
        QTest::newRow("check-in, other case") << int(smCheckIn) << int(mpOverdue) << "Out-7" << ok << int(mpCheckIn) << "PM-9" << "OUT-7" << 0 << -1 << 1;
        QTest::newRow("check-in, gage in") << int(smCheckIn) << int(mpFindGage) << "ab12" << not_found("ab12") << int(mpFindGage) << "=" << "AB12" << 0 << -1 << 0;
        // A permanent machine is in the Check-In list, and a check-in scan puts it in like any gage.
        QTest::newRow("check-in, permanent machine") << int(smCheckIn) << int(mpFindGage) << "PM-9" << ok << int(mpCheckIn) << "OUT-7" << "PM-9" << 0 << -1 << 1;
        // Check-out: any gage of the gage list; the Find Gage page shows afterwards.
        QTest::newRow("check-out, other case") << int(smCheckOut) << int(mpOverdue) << "ab12" << ok << int(mpFindGage) << "AB12" << "AB12" << 1 << -1 << 1;
        QTest::newRow("check-out, permanent machine") << int(smCheckOut) << int(mpCheckIn) << "pm-9" << ok << int(mpFindGage) << "PM-9" << "PM-9" << 1 << -1 << 1;
        QTest::newRow("check-out, unknown") << int(smCheckOut) << int(mpFindGage) << "AB-12" << not_found("AB-12") << int(mpFindGage) << "=" << "AB12" << 0 << -1 << 0;
        // Edit and Calibrate: the page opens on the scanned gage, not on the row current in the list left.
        QTest::newRow("edit from overdue") << int(smEdit) << int(mpOverdue) << "ab12" << ok << int(mpEditGage) << "AB12" << "AB12" << 0 << -1 << 1;
        QTest::newRow("edit from check-in") << int(smEdit) << int(mpCheckIn) << "ov-4" << ok << int(mpEditGage) << "OV-4" << "OV-4" << 0 << -1 << 1;
        QTest::newRow("edit, unknown") << int(smEdit) << int(mpOverdue) << "zz" << not_found("zz") << int(mpOverdue) << "=" << "AB12" << 0 << -1 << 0;
        QTest::newRow("calibrate from overdue") << int(smCalibrate) << int(mpOverdue) << "AB12" << ok << int(mpCalibration) << "AB12" << "AB12" << 0 << 2 << 1;
        QTest::newRow("calibrate from check-in") << int(smCalibrate) << int(mpCheckIn) << "ov-3" << ok << int(mpCalibration) << "OV-3" << "OV-3" << 0 << 0 << 1;
        QTest::newRow("calibrate on its page") << int(smCalibrate) << int(mpCalibration) << "ab12" << ok << int(mpCalibration) << "AB12" << "AB12" << 0 << 2 << 1;
        QTest::newRow("calibrate, permanent machine") << int(smCalibrate) << int(mpFindGage) << "pm-9" << ok << int(mpCalibration) << "PM-9" << "PM-9" << 28 << 0 << 1;
        QTest::newRow("calibrate, unknown") << int(smCalibrate) << int(mpFindGage) << "OV" << not_found("OV") << int(mpFindGage) << "=" << "AB12" << 0 << -1 << 0;
    }
    void scanTable()
    {
        QFETCH(int, mode);
        QFETCH(int, page);
        QFETCH(QString, code);
        QFETCH(QString, result);
        QFETCH(int, pageAfter);
        QFETCH(QString, current);
        QFETCH(QString, gage);
        QFETCH(int, status);
        QFETCH(int, history);
        QFETCH(int, beeps);
        start();
        MainForm->go_to_page(page);
        QCOMPARE(MainForm->AdvToolBarPager1->currentIndex(), page);
        if (page == mpCalibration || page == mpEditGage)
            QVERIFY(DataModule1->MasterTable.locate(QStringLiteral("gagesn"), {QStringLiteral("ZZ-0")}));
        const QString before = serial_of(dataset_of(pageAfter));

        radio(mode)->setChecked(true);
        scan(code);

        QCOMPARE(said(), QStringList());
        QCOMPARE(ScanForm->Label2->text(), result);
        QCOMPARE(MainForm->AdvToolBarPager1->currentIndex(), pageAfter);
        QCOMPARE(MainForm->Notebook1->currentIndex(), pageAfter);
        QCOMPARE(serial_of(dataset_of(pageAfter)), current == QLatin1String("=") ? before : current);
        QCOMPARE(this->status(gage), status);
        QCOMPARE(beeps_, beeps);
        // After every Enter the edit box is empty and has the focus.
        QCOMPARE(ScanForm->Edit1->text(), QString());
        QCOMPARE(QApplication::focusWidget(), ScanForm->Edit1);
        if (pageAfter == mpCalibration && history >= 0) {
            QCOMPARE(DataModule1->CalibrationHeaderQuery.recordCount(), history);
            QVERIFY2(CalibrationPage->Label2->text().contains(current), qPrintable(CalibrationPage->Label2->text()));
        }
        if (pageAfter == mpEditGage) {   // the editor shows the gage
            InspectorBar *editor = EditGagePage->cxDBVerticalGrid1;
            QCOMPARE(editor->text(editor->rowOfField(QStringLiteral("gagesn"))), current);
        }
        // The grid of the list shows the record found, selected.
        if (!result.isEmpty() || mode != smFind || pageAfter == mpEditGage || pageAfter == mpCalibration)
            return;
        GridView *view = pageAfter == mpOverdue   ? MainForm->cxOverdueGridDBTableView1
                         : pageAfter == mpCheckIn ? MainForm->cxCheckinGridDBTableView1
                                                  : MainForm->cxFindGageGridDBTableView1;
        QCOMPARE(view->focusedSourceRow(), dataset_of(pageAfter).recNo());
        QVERIFY(view->selectedSourceRows().contains(dataset_of(pageAfter).recNo()));
    }

    // The scan's check-out and check-in write the status alone: no date, use count, kit, user or log row, even with
    // the log on; the lists and the count follow at once.
    void checkOutWritesStatusOnly()
    {
        QFile schema(QStringLiteral(TARNWICK_SOURCE_DIR "/data/checkout-schema.sql"));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        {
            sqlite3 *db = nullptr;
            QVERIFY(sqlite3_open((folder() + QStringLiteral("CheckedOut.mdb")).toUtf8().constData(), &db) == SQLITE_OK);
            QVERIFY(sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr) == SQLITE_OK);
            sqlite3_close(db);
        }
        start({}, QStringLiteral("UseCheckOutLog=1\r\n"));
        QVERIFY(DataModule1->ADOConnection1.exec(QStringLiteral(
            "UPDATE gagemaster SET GageUser = 'ann', checkedoutkit = 3 WHERE gagesn = 'AB12'")));
        const QVariant date = column(QStringLiteral("AB12"), "checkedoutdate");
        ScanForm->ScanCheckout->setChecked(true);
        scan(QStringLiteral("ab12"));
        QCOMPARE(status(QStringLiteral("AB12")), 1);
        QCOMPARE(column(QStringLiteral("AB12"), "UsesSinceCalibration").toInt(), 4);
        QCOMPARE(column(QStringLiteral("AB12"), "checkedoutdate"), date);
        QCOMPARE(MainForm->status_text(1), QStringLiteral("3 Gages Checked Out"));
        QCOMPARE(DataModule1->GageLogTable.recordCount(), 3);   // the Check-In list holds it at once
        ScanForm->ScanCheckin->setChecked(true);
        scan(QStringLiteral("AB12"));
        QCOMPARE(status(QStringLiteral("AB12")), 0);
        QCOMPARE(column(QStringLiteral("AB12"), "GageUser").toString(), QStringLiteral("ann"));
        QCOMPARE(column(QStringLiteral("AB12"), "checkedoutkit").toInt(), 3);
        QCOMPARE(DataModule1->GageLogTable.recordCount(), 2);
        Connection log;
        QVERIFY(log.openSqliteFile(folder() + QStringLiteral("CheckedOut.mdb")));
        QCOMPARE(log.scalar(QStringLiteral("SELECT COUNT(*) FROM GageCheckOut")).toInt(), 0);
        QCOMPARE(beeps_, 2);
        QCOMPARE(said(), QStringList());
    }

    // Find on the Check-In page selects only a row the list holds: a gage another desk checked out after the list
    // was read is not found (the row selected is never another gage's).
    void findOnCheckInListReadBefore()
    {
        start();
        Connection other;
        QVERIFY(other.openSqliteFile(folder() + QStringLiteral("gages.mdb")));
        QVERIFY(other.exec(QStringLiteral("UPDATE gagemaster SET checkedout = 1 WHERE gagesn = 'AB12'")));
        other.close();
        MainForm->go_to_page(mpCheckIn);
        GridView *view = MainForm->cxCheckinGridDBTableView1;
        const int focused = view->focusedSourceRow();
        ScanForm->ScanFind->setChecked(true);
        scan(QStringLiteral("ab12"));
        QCOMPARE(ScanForm->Label2->text(), not_found(QStringLiteral("ab12")));
        QCOMPARE(view->focusedSourceRow(), focused);
        QCOMPARE(beeps_, 0);
        MainForm->findChild<QToolButton *>(QStringLiteral("CheckinRefreshButton"))->click();
        scan(QStringLiteral("ab12"));
        QCOMPARE(ScanForm->Label2->text(), QString());
        QCOMPARE(serial_of(DataModule1->GageLogTable), QStringLiteral("AB12"));
        QCOMPARE(beeps_, 1);
    }

    // Unsaved Edit Gage changes are settled (the question of leaving the page) before a scan moves the gage list,
    // never for a code that is not found.
    void unsavedGageEditsSettledFirst()
    {
        start();
        int saved = 0;
        startup_hooks::post_edit_gage = [&saved] {
            ++saved;
            gage_edited = false;
        };
        MainForm->go_to_page(mpEditGage);
        gage_edited = true;
        ScanForm->ScanFind->setChecked(true);
        scan(QStringLiteral("nothing"));
        QCOMPARE(said(), QStringList());
        scan(QStringLiteral("ab12"));
        QCOMPARE(said(), QStringList{QStringLiteral("Changes have not been saved")});
        QCOMPARE(saved, 1);
        QCOMPARE(serial_of(DataModule1->MasterTable), QStringLiteral("AB12"));
    }

    // A scan script stores what was typed before it runs: the typed Edit Gage rows get the plain scan's question
    // first, never stored without it.
    void scanScriptAsksAboutGageEdits_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("rows typed") << true;
        QTest::newRow("nothing typed") << false;
    }

    void scanScriptAsksAboutGageEdits()
    {
        QFETCH(bool, edited);
        start();
        const QString mark = folder() + QStringLiteral("ran.txt");
        writeScript(QStringLiteral("scanfind.bas"),
                    QStringLiteral("a$ = savetext$(\"%1\", scan$())\r\n").arg(mark).toUtf8());
        int saved = 0;
        startup_hooks::post_edit_gage = [&saved] {
            ++saved;
            gage_edited = false;
        };
        MainForm->go_to_page(mpEditGage);
        gage_edited = edited;
        ScanForm->ScanFind->setChecked(true);
        scan(QStringLiteral("ab12"));
        QCOMPARE(said(), edited ? QStringList{QStringLiteral("Changes have not been saved")} : QStringList());
        QCOMPARE(saved, edited ? 1 : 0);
        QCOMPARE(contents(mark).trimmed(), QByteArray("ab12"));   // the script ran after the question
        QFile::remove(folder() + QStringLiteral("scanfind.bas"));
    }

    // Check-in and check-out need their permission, whatever the code: the message names it, nothing changes,
    // the page stays, no beep. Find, Edit and Calibrate only show gages.
    void permissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("gage");
        QTest::addColumn<int>("status");
        QTest::newRow("check-in") << int(smCheckIn) << "OUT-7" << "Check In" << "OUT-7" << 1;
        QTest::newRow("check-in, unknown code") << int(smCheckIn) << "nothing" << "Check In" << "OUT-7" << 1;
        QTest::newRow("check-out") << int(smCheckOut) << "AB12" << "Check Out" << "AB12" << 0;
    }
    void permissions()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, permission);
        QFETCH(QString, gage);
        QFETCH(int, status);
        start({QStringLiteral("Calibrate")});
        MainForm->go_to_page(mpOverdue);
        const QString master = serial_of(DataModule1->MasterTable);
        radio(mode)->setChecked(true);
        scan(code);
        QCOMPARE(questions_.size(), 1);
        QVERIFY2(questions_.at(0).body.contains(permission), qPrintable(questions_.at(0).body));
        QCOMPARE(this->status(gage), status);
        QCOMPARE(MainForm->AdvToolBarPager1->currentIndex(), int(mpOverdue));
        QCOMPARE(serial_of(DataModule1->MasterTable), master);
        QCOMPARE(ScanForm->Label2->text(), QString());
        QCOMPARE(beeps_, 0);
    }

    // A scanner types into whatever control has the focus: the characters go to the edit box, the mode does not
    // change, and Enter scans because "Enter" is the default button.
    void typedAnywhere_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *name : {"ScanCheckout", "ScanFind", "ScanCalibrate", "BitBtn1", "BitBtn2", "BitBtn3"})
            QTest::newRow(name) << name;
    }
    void typedAnywhere()
    {
        QFETCH(QString, control);
        start();
        ScanForm->ScanCheckout->setChecked(true);
        QWidget *focus = ScanForm->findChild<QWidget *>(control);
        QVERIFY(focus);
        QVERIFY(QTest::qWaitForWindowActive(ScanForm));
        focus->setFocus();
        QCOMPARE(QApplication::focusWidget(), focus);
        // The first character moves the focus to the edit box; a blank clicks no button.
        QTest::keyClick(focus, ' ');
        QCOMPARE(QApplication::focusWidget(), ScanForm->Edit1);
        QCOMPARE(ScanForm->Edit1->text(), QStringLiteral(" "));
        QVERIFY(ScanForm->ScanCheckout->isChecked());
        QVERIFY(ScanForm->isVisible());
        scan(QStringLiteral("a1"), focus);
        QCOMPARE(ScanForm->Label2->text(), not_found(QStringLiteral(" a1")));
        QVERIFY(ScanForm->ScanCheckout->isChecked());
        QVERIFY(ScanForm->isVisible());
        scan(QStringLiteral("ab12"), focus);
        QCOMPARE(ScanForm->Label2->text(), QString());
        QCOMPARE(status(QStringLiteral("AB12")), 1);
        QCOMPARE(beeps_, 1);
        QVERIFY(ScanForm->ScanCheckout->isChecked());
        QCOMPARE(QApplication::focusWidget(), ScanForm->Edit1);
    }

    // The window has no Escape key: Escape, wherever the focus is, leaves it open with its text and mode.
    void escapeKeepsWindow_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *name : {"Edit1", "ScanCheckout", "BitBtn1", "BitBtn3"})
            QTest::newRow(name) << name;
    }
    void escapeKeepsWindow()
    {
        QFETCH(QString, control);
        start();
        ScanForm->ScanCheckout->setChecked(true);
        ScanForm->Edit1->setText(QStringLiteral("AB"));
        QWidget *focus = ScanForm->findChild<QWidget *>(control);
        QVERIFY(focus);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(ScanForm->isVisible());
        QCOMPARE(ScanForm->Edit1->text(), QStringLiteral("AB"));
        QVERIFY(ScanForm->ScanCheckout->isChecked());
        QCOMPARE(beeps_, 0);
        // "E&xit" still closes it.
        ScanForm->BitBtn2->click();
        QVERIFY(!ScanForm->isVisible());
    }

    // A scan script replaces the built-in action: it runs at every scan, read again each time, reads the code with
    // scan$, while the built-in action does not run and nothing beeps; other modes keep their action.
    void scanScriptReplacesBuiltin()
    {
        start();
        const QString mark = folder() + QStringLiteral("ran.txt");
        writeScript(QStringLiteral("scancheckout.bas"),
                    QStringLiteral("a$ = savetext$(\"%1\", \"first \" + scan$())\r\n").arg(mark).toUtf8());
        ScanForm->ScanCheckout->setChecked(true);
        scan(QStringLiteral("ab12"));
        QCOMPARE(said(), QStringList());
        QCOMPARE(ScanForm->Label2->text(), QString());
        QCOMPARE(status(QStringLiteral("AB12")), 0);
        QCOMPARE(beeps_, 0);
        QCOMPARE(contents(mark).trimmed(), QByteArray("first ab12"));
        QVERIFY(ScanForm->ScriptMemo->toPlainText().contains(QStringLiteral("savetext$")));
        QCOMPARE(ScanForm->Edit1->text(), QString());

        // Read again at the next scan; found without regard to the case of its name.
        QFile::remove(folder() + QStringLiteral("scancheckout.bas"));
        writeScript(QStringLiteral("ScanCheckOut.BAS"),
                    QStringLiteral("a$ = savetext$(\"%1\", \"second \" + scan$())\r\n").arg(mark).toUtf8());
        scan(QStringLiteral("OUT-7"));
        QCOMPARE(contents(mark).trimmed(), QByteArray("second OUT-7"));
        QCOMPARE(status(QStringLiteral("AB12")), 0);
        ScanForm->ScanFind->setChecked(true);
        MainForm->go_to_page(mpFindGage);
        scan(QStringLiteral("ab12"));
        QCOMPARE(serial_of(DataModule1->MasterTable), QStringLiteral("AB12"));
        QCOMPARE(beeps_, 1);
    }

    // The scan script takes the one engine: the next calibration of a gage without a script of its own compiles
    // the default calibration script again and runs it, not the scan script.
    void defaultScriptAfterScanScript()
    {
        const QString mark = folder() + QStringLiteral("ran.txt");
        writeScript(QStringLiteral("calscript.bas"),
                    QStringLiteral("a$ = savetext$(\"%1\", \"default\")\r\n").arg(mark).toUtf8());
        writeScript(QStringLiteral("scanedit.bas"), QStringLiteral("a$ = savetext$(\"%1\", \"scan\")\r\n").arg(mark).toUtf8());
        start();
        QVERIFY(!recompile_default_script);
        ScanForm->ScanEdit->setChecked(true);
        scan(QStringLiteral("ab12"));
        QCOMPARE(contents(mark).trimmed(), QByteArray("scan"));
        QVERIFY(recompile_default_script);
        QCOMPARE(ScriptAfterCalibration::run_after_calibration(QString(), QString()),
                 ScriptAfterCalibration::Ran::DefaultScript);
        QCOMPARE(contents(mark).trimmed(), QByteArray("default"));
        QVERIFY(!recompile_default_script);
        QCOMPARE(said(), QStringList());
    }

    // A scan script that does not compile: the engine says why, the red line names the script, and nothing runs in
    // its place: not the built-in action (neither once nor twice), not the program the engine held before.
    void scanScriptDoesNotCompile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("gage");
        QTest::addColumn<int>("status");
        QTest::newRow("check-out") << int(smCheckOut) << "scancheckout.bas" << "ab12" << "AB12" << 0;
        QTest::newRow("check-in") << int(smCheckIn) << "scancheckin.bas" << "out-7" << "OUT-7" << 1;
        QTest::newRow("find") << int(smFind) << "scanfind.bas" << "ab12" << "AB12" << 0;
        QTest::newRow("calibrate") << int(smCalibrate) << "scancalibration.bas" << "ab12" << "AB12" << 0;
    }
    void scanScriptDoesNotCompile()
    {
        QFETCH(int, mode);
        QFETCH(QString, file);
        QFETCH(QString, code);
        QFETCH(QString, gage);
        QFETCH(int, status);
        start();
        // The engine holds a program that leaves a mark when it runs.
        const QString mark = folder() + QStringLiteral("ran.txt");
        writeScript(file, QStringLiteral("a$ = savetext$(\"%1\", \"ran\")\r\n").arg(mark).toUtf8());
        radio(mode)->setChecked(true);
        scan(QStringLiteral("first"));
        QVERIFY(QFile::remove(mark));

        writeScript(file, "if then else\r\nfor\r\n");
        MainForm->go_to_page(mpFindGage);
        QVERIFY(DataModule1->MasterTable.locate(QStringLiteral("gagesn"), {QStringLiteral("ZZ-0")}));
        recompile_default_script = false;
        scan(code);
        QCOMPARE(questions_.size(), 1);
        QVERIFY2(questions_.at(0).body.startsWith(QStringLiteral("ERROR Line 1")), qPrintable(questions_.at(0).body));
        QCOMPARE(ScanForm->Label2->text(), QStringLiteral("Could not compile script \n") + folder() + file);
        QVERIFY(!QFile::exists(mark));
        QCOMPARE(this->status(gage), status);
        QCOMPARE(serial_of(DataModule1->MasterTable), QStringLiteral("ZZ-0"));
        QCOMPARE(MainForm->AdvToolBarPager1->currentIndex(), int(mpFindGage));
        QCOMPARE(beeps_, 0);
        QVERIFY(recompile_default_script);
        QCOMPARE(ScanForm->Edit1->text(), QString());
    }

    // The window after a failed scan, for review.
    void screenshot()
    {
        start();
        const QString out = qEnvironmentVariable("TARNWICK_SHOTS");
        ScanForm->ScanCheckin->setChecked(true);
        scan(QStringLiteral("AB12"));
        QCOMPARE(ScanForm->Label2->text(), not_found(QStringLiteral("AB12")));
        if (out.isEmpty())
            QSKIP("set TARNWICK_SHOTS to a folder to save the pictures");
        QTest::qWait(50);
        QVERIFY(ScanForm->grab().save(out + QStringLiteral("/scan-not-found.png")));
        writeScript(QStringLiteral("scanfind.bas"), "for\r\n");
        ScanForm->ScanFind->setChecked(true);
        scan(QStringLiteral("AB12"));
        QTest::qWait(50);
        QVERIFY(ScanForm->grab().save(out + QStringLiteral("/scan-no-compile.png")));
    }
};

QTEST_MAIN(TestScanWindow)
#include "tst_scan_window.moc"
