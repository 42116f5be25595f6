// Designing the program's reports: the settings frame's "Edit" handler and the preview's Edit button open the
// designer on the report component with the program's report datasets, only for a user with "Edit Reports", with
// the report flags of the kind set around the design; a missing file opens an empty report.
#include "../../platform/db/TestBackends.h"

#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/Reports.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/reports/ReportDesign.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportDesignTrees.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/security/SecurityManager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Three gages G-01 to G-03 in location Lab; the same %1 fills the serial and the day, so G-02 is
// due 2027-01-02.
QStringList fixtureRows()
{
    QStringList rows;
    for (int i = 1; i <= 3; ++i)
        rows << QStringLiteral("INSERT INTO gagemaster (gagesn, GageLocation, duedate) VALUES ('G-0%1', 'Lab', '2027-01-0%1 00:00:00')").arg(i);
    return rows;
}

// What the designer saw when it ran.
struct Seen
{
    // runs counts designer runs; the other members hold what the last run saw.
    int runs = 0;
    QString fileName;
    bool single = false, history = false, empty = false;
    QStringList dataSets;
    QHash<QString, QStringList> fields;   // of each dataset in the tree
};

}  // namespace

// Before each test init builds a fresh data folder, SQLite database, data module, two users and a
// copy of GageList.fr3. It hooks the designer runner so each run records into seen_ and then calls
// work_. cleanup undoes this in reverse and checks that the report flags are back to false.
class TestReportDesign : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<TDataModule1> dm_;
    std::unique_ptr<testdb::SeamLog> seam_;
    Seen seen_;
    // Set by a test before it triggers an edit; when null the runner only records.
    std::function<void(ReportDesigner &)> work_;   // what the user does in the designer
    // Incremented in each init, so every test and data row gets its own folder, such as
    // "editButtonByKind-3".
    int run_ = 0;

    // UserDataPath ends in "/" after init, so a bare file name is appended directly.
    QString userFile(const QString &name) const { return ProductCodes::UserDataPath + name; }
    // Logging out first lets a data row replace the "designer" login made in init; both users have
    // an empty password.
    void login(const char *user)
    {
        uilSecurityManager1->logout();
        QCOMPARE(uilSecurityManager1->login(QLatin1String(user), QString()), SecurityManager::LoginResult::Success);
    }

private slots:
    void init()
    {
        const QString folder = dir_.filePath(QStringLiteral("%1-%2").arg(QTest::currentTestFunction()).arg(++run_));
        QVERIFY(QDir().mkpath(folder));
        // Redirects the program's user data path, so the database, the templates and every saved
        // file stay inside this test's folder.
        ProductCodes::UserDataPath = folder + QLatin1Char('/');
        const QString db = userFile(QStringLiteral("gages.mdb"));
        testdb::makeSqliteFile(db, fixtureRows());
        dm_ = std::make_unique<TDataModule1>();
        // The global module pointer must be set before the connection and datasets are used;
        // cleanup clears it before the module is freed.
        DataModule1 = dm_.get();
        QString error;
        QVERIFY2(dm_->ADOConnection1.openSqliteFile(db, &error), qPrintable(error));
        dm_->open_all_datasets();
        // "designer" is granted pmEditReports and "viewer" is added without it; the permission
        // tests rely on that difference.
        create_security_components(dm_.get());
        uilSecurityManager1->addUser(QStringLiteral("designer"), QStringLiteral("Designer"), QString(), true);
        uilSecurityManager1->grantUser(QStringLiteral("designer"), permission_name(pmEditReports));
        uilSecurityManager1->addUser(QStringLiteral("viewer"), QStringLiteral("Viewer"), QString(), true);
        login("designer");
        // A copy of the template from the source tree, so tests that save overwrite only the copy.
        QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/data/GageList.fr3"), userFile(QStringLiteral("GageList.fr3"))));
        seam_ = std::make_unique<testdb::SeamLog>();
        seen_ = {};
        work_ = nullptr;
        // The flags are read while the designer runs, so the tests see them set around the design,
        // while cleanup sees them reset afterwards.
        ReportDesigner::setRunner([this](ReportDesigner &designer) {
            ++seen_.runs;
            seen_.fileName = designer.fileName();
            seen_.single = TarnwickTypes::report_single_calibration;
            seen_.history = TarnwickTypes::report_calibration_history;
            // A first page without bands is how an empty report shows, as for a missing file.
            seen_.empty = designer.document()->page()->bands.isEmpty();
            seen_.dataSets = designer.dataTree()->dataSetNames();
            // Top-level items of the data tree are datasets and their children are fields,
            // collected under the dataset's text.
            for (int i = 0; i < designer.dataTree()->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *set = designer.dataTree()->topLevelItem(i);
                for (int j = 0; j < set->childCount(); ++j)
                    seen_.fields[set->text(0)].append(set->child(j)->text(0));
            }
            if (work_)
                work_(designer);
        });
    }

    void cleanup()
    {
        // Unhooks the runner first, because its lambda captures this test object.
        ReportDesigner::setRunner({});
        seam_.reset();
        free_security_components();
        DataModule1 = nullptr;
        dm_.reset();
        // After every test, whether the designer ran or not, both report flags must be false
        // again.
        QCOMPARE(TarnwickTypes::report_single_calibration, false);
        QCOMPARE(TarnwickTypes::report_calibration_history, false);
    }

    // Each kind opens the designer on its file with its flags; without the permission nothing opens.
    void editButtonByKind_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("history");
        // Calibration and label kinds set the single-calibration flag, history sets the history
        // flag, gage and overdue set neither; all rows use one file, so only the flags vary.
        QTest::newRow("gage list") << "designer" << int(rkGage) << "GageList.fr3" << true << false << false;
        QTest::newRow("overdue") << "designer" << int(rkOverdue) << "GageList.fr3" << true << false << false;
        QTest::newRow("single calibration") << "designer" << int(rkCalibration) << "GageList.fr3" << true << true << false;
        QTest::newRow("label") << "designer" << int(rkLabel) << "GageList.fr3" << true << true << false;
        QTest::newRow("history") << "designer" << int(rkCalibrationHistory) << "GageList.fr3" << true << false << true;
        QTest::newRow("no permission") << "viewer" << int(rkGage) << "GageList.fr3" << false << false << false;
    }
    void editButtonByKind()
    {
        QFETCH(QString, user);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QFETCH(bool, single);
        QFETCH(bool, history);
        login(user.toLatin1().constData());
        EditOverdueReportButtonClick(kind, name);
        QCOMPARE(seen_.runs, opens ? 1 : 0);
        if (!opens) {
            // Without the permission the designer never runs and exactly one question carries this
            // text.
            QCOMPARE(seam_->questions.size(), 1);
            QCOMPARE(seam_->questions.first().body, QStringLiteral("You do not have the permission \"Edit Reports\"."));
            return;
        }
        QVERIFY(seam_->questions.isEmpty());
        QCOMPARE(seen_.fileName, userFile(name));
        QCOMPARE(seen_.single, single);
        QCOMPARE(seen_.history, history);
        QVERIFY(!seen_.empty);
        QVERIFY(seen_.dataSets.contains(QStringLiteral("Master Table")));
        QVERIFY(seen_.dataSets.contains(QStringLiteral("Test Points Results")));
        // Every report dataset with its fields, also before any calibration was printed.
        QCOMPARE(seen_.fields.value(QStringLiteral("Test Points Results")),
                 (QStringList{"id", "testpoint", "result", "calibration_id"}));
        for (const char *set : {"Overdue", "Master Table", "Calibration Header", "Gage Log", "Status Table", "Gage Label"})
            QVERIFY2(!seen_.fields.value(QLatin1String(set)).isEmpty(), set);
    }

    // A missing file opens an empty report without a file name; a file that is no template is not opened (a save
    // would replace it).
    void missingAndBrokenFiles()
    {
        // A missing file still runs the designer once, on an empty report with an empty file name
        // and no question.
        EditOverdueReportButtonClick(rkGage, QStringLiteral("nothing.fr3"));
        QCOMPARE(seen_.runs, 1);
        QVERIFY(seen_.empty);
        QCOMPARE(seen_.fileName, QString());
        QVERIFY(seam_->questions.isEmpty());

        // A truncated template. runs stays 1 from the call above, so opening this file must not
        // start the designer; it must raise a single "not readable" question.
        QFile broken(userFile(QStringLiteral("broken.fr3")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<TfrxReport><Tfrx");
        broken.close();
        EditOverdueReportButtonClick(rkGage, QStringLiteral("broken.fr3"));
        QCOMPARE(seen_.runs, 1);
        QCOMPARE(seam_->questions.size(), 1);
        QCOMPARE(seam_->questions.first().title, QStringLiteral("Report File not readable"));
    }

    // The designer previews on the program's data and saves to the setting's file.
    void designPreviewAndSave()
    {
        // Inside the designer, change Memo25, preview, find the new text and fixture row G-03 in
        // the preview, then save.
        work_ = [](ReportDesigner &designer) {
            designer.document()->setObjectText(QStringLiteral("Memo25"), QStringLiteral("Register of Gages"));
            ReportPreview *preview = designer.showPreview();
            QVERIFY(preview);
            QVERIFY(preview->findNext(QStringLiteral("Register of Gages")));
            QVERIFY(preview->findNext(QStringLiteral("G-03")));
            QVERIFY(designer.save());
        };
        EditOverdueReportButtonClick(rkGage, QStringLiteral("GageList.fr3"));
        QCOMPARE(seen_.runs, 1);
        ReportTemplate saved;
        QVERIFY(saved.load(userFile(QStringLiteral("GageList.fr3"))));
        // The new text must be in the saved file, as object 1 of the first band of the first page.
        QCOMPARE(saved.pages().first().bands.first().objects.value(1).text, QStringLiteral("Register of Gages"));
    }

    // The settings' Edit while a preview of the component is open: the preview goes with the pages it showed.
    void editClosesAnOpenPreview()
    {
        TarnwickTypes::current_page = mpFindGage;
        preview_report(QStringLiteral("GageList.fr3"));
        // The QPointer turns null when the preview is deleted; QTRY_VERIFY keeps the event loop
        // running, so a deferred deletion is also seen.
        QPointer<ReportPreview> preview = report_components().frxReport1->preview();
        QVERIFY(preview);
        EditOverdueReportButtonClick(rkGage, QStringLiteral("GageList.fr3"));
        QCOMPARE(seen_.runs, 1);
        QTRY_VERIFY(!preview);
    }

    // A page setup made in the preview applies to its pages and goes with the template into the designer its Edit
    // button opens, whose Save writes it.
    void previewPageSetupIsKeptByTheDesignersSave()
    {
        TarnwickTypes::current_page = mpFindGage;
        preview_report(QStringLiteral("GageList.fr3"));
        QPointer<ReportPreview> preview = report_components().frxReport1->preview();
        QVERIFY(preview);
        // The stubbed dialog answers A4 landscape, 297 × 210 mm with paper size 9, as if accepted;
        // after the trigger it is replaced by one that refuses.
        ReportPreview::setPageSetupAsker([](ReportPageSetup &setup, QWidget *) {
            setup.paper = QSizeF(297, 210);
            setup.landscape = true;
            setup.paperSize = 9;
            return true;
        });
        preview->findChild<QAction *>(QStringLiteral("PageSetupAction"))->trigger();
        ReportPreview::setPageSetupAsker([](ReportPageSetup &, QWidget *) { return false; });
        QVERIFY(preview);
        const PreparedReport &pages = report_components().frxReport1->prepared();
        // The setup must apply to the pages already prepared, resized through mm_to_px to 297 ×
        // 210 mm.
        QCOMPARE(pages.pages.front().size, QSizeF(mm_to_px(297), mm_to_px(210)));
        QVERIFY(preview->findNext(QStringLiteral("G-03")));   // the program's rows, walked again
        QVERIFY(seam_->questions.isEmpty());

        QString orientation;
        // Captured by reference so the orientation the designer's page node holds can be checked
        // after the run.
        work_ = [&orientation](ReportDesigner &designer) {
            orientation = designer.document()->page()->node->attribute(QStringLiteral("Orientation"));
            QVERIFY(designer.save());
        };
        preview->findChild<QAction *>(QStringLiteral("EditAction"))->trigger();
        // The run is awaited with the event loop turning, since the preview's Edit action is
        // triggered from inside the preview.
        QTRY_COMPARE(seen_.runs, 1);
        QCOMPARE(orientation, QStringLiteral("poLandscape"));
        ReportTemplate saved;
        QVERIFY(saved.load(userFile(QStringLiteral("GageList.fr3"))));
        QVERIFY(saved.pageSetup().landscape);
        QCOMPARE(saved.pages().first().paper, QSizeF(297, 210));
    }

    // The preview's Edit button: the preview goes and the designer opens on the same file, with the permission.
    void previewEditButton_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("runs");
        QTest::newRow("with the permission") << "designer" << 1;
        QTest::newRow("without") << "viewer" << 0;
    }
    void previewEditButton()
    {
        QFETCH(QString, user);
        QFETCH(int, runs);
        login(user.toLatin1().constData());
        TarnwickTypes::current_page = mpFindGage;
        preview_report(QStringLiteral("GageList.fr3"));
        QPointer<ReportPreview> preview = report_components().frxReport1->preview();
        QVERIFY(preview);
        QAction *edit = preview->findChild<QAction *>(QStringLiteral("EditAction"));
        QVERIFY(edit && edit->isVisible());
        // Cleared before the trigger so only questions from the Edit action are counted.
        seam_->questions.clear();
        edit->trigger();
        if (runs) {
            QTRY_COMPARE(seen_.runs, 1);
            QVERIFY(!preview);
            QCOMPARE(seen_.fileName, userFile(QStringLiteral("GageList.fr3")));
        } else {
            // For a user without the permission nothing should open: after a short wait there is
            // still no run, the preview stays open and one question was asked, so the test deletes
            // the preview itself.
            QTest::qWait(20);
            QCOMPARE(seen_.runs, 0);
            QVERIFY(preview);
            QCOMPARE(seam_->questions.size(), 1);
            delete preview;
        }
    }
};

QTEST_MAIN(TestReportDesign)
#include "tst_report_design.moc"
