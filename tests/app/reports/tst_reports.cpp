// The program's reports over its own data: a real SQLite database made from data/schema.sql, the data module's
// datasets, the main window's grids and report buttons; reports printed to PDF (read back with pdftotext) and
// previewed (the prepared text compared line by line).
#include "../../platform/db/TestBackends.h"
#include "tests/support/TestOutput.h"

#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/ReportDatasets.h"
#include "app/data/Reports.h"
#include "app/data/TarnwickTypes.h"
#include "app/scripting/ScriptHostHooks.h"
#include "app/ui/layouts/GridBinding.h"
#include "app/ui/MainUnit.h"
#include "app/ui/reports/ReportButtons.h"
#include "app/ui/StartupHooks.h"
#include "platform/grid/GridView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"
#include "tests/support/PdfText.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QMenu>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace {

// Ten gages G-01..G-10 (G-03, G-06 and G-09 checked out); gage 2 has two calibrations with results for its two
// test points, the newer one for one point only.
QStringList fixtureRows()
{
    QStringList rows;
    for (int i = 1; i <= 10; ++i)
        rows << QStringLiteral("INSERT INTO gagemaster (gagesn, GageLocation, duedate, checkedout) VALUES ('G-%1', '%2', "
                               "'2027-01-%3 00:00:00', %4)")
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(i % 2 ? QStringLiteral("Lab") : QStringLiteral("Shop"))
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(i % 3 == 0 ? 1 : 0);
    rows << "INSERT INTO calibrationheader (gage_id, calibrationdate, NumUses) VALUES (2, '2025-03-01 00:00:00', 5)"
         << "INSERT INTO calibrationheader (gage_id, calibrationdate, NumUses) VALUES (2, '2026-03-01 00:00:00', 7)"
         << "INSERT INTO testpoints (gage_id, test_point) VALUES (2, 'zero')"
         << "INSERT INTO testpoints (gage_id, test_point) VALUES (2, 'span 25 mm')"
         << "INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (1, 1, '0.001')"
         << "INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (1, 2, '25.003')"
         << "INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (2, 1, '0.000')";
    return rows;
}

QByteArray memo(const QString &name, double left, const QString &text)
{
    return QStringLiteral("<TfrxMemoView Name=\"%1\" Left=\"%2\" Width=\"200\" Height=\"18\" Memo.UTF8W=\"%3\"/>")
        .arg(name).arg(left).arg(text.toHtmlEscaped()).toUtf8();
}

// A template of one master band over `master` showing `fields`, and optionally a detail band over `detail`.
QByteArray listTemplate(const QString &master, const QStringList &fields, const QString &detail = {},
                        const QStringList &detailFields = {}, const QByteArray &title = {})
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport><TfrxReportPage Name=\"Page1\">\n";
    if (!title.isEmpty())
        xml += "<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"20\">" + title + "</TfrxReportTitle>\n";
    xml += "<TfrxMasterData Name=\"M\" Top=\"30\" Height=\"20\" DataSetName=\"" + master.toUtf8() + "\">";
    for (int i = 0; i < fields.size(); ++i)
        xml += memo(QStringLiteral("M%1").arg(i), i * 200, QStringLiteral("[%1.\"%2\"]").arg(master, fields[i]));
    xml += "</TfrxMasterData>\n";
    if (!detail.isEmpty()) {
        xml += "<TfrxDetailData Name=\"D\" Top=\"60\" Height=\"20\" DataSetName=\"" + detail.toUtf8() + "\">";
        for (int i = 0; i < detailFields.size(); ++i)
            xml += memo(QStringLiteral("D%1").arg(i), 20 + i * 200, QStringLiteral("[%1.\"%2\"]").arg(detail, detailFields[i]));
        xml += "</TfrxDetailData>\n";
    }
    return xml + "</TfrxReportPage></TfrxReport>\n";
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList preparedLines()
{
    return QString::fromUtf8(report_csv(report_components().frxReport1->prepared())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

using testfiles::pdfLines;

class TestReports : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<TDataModule1> dm_;
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<testdb::SeamLog> seam_;
    QString pdf_;
    int run_ = 0;

    QString userFile(const QString &name) const { return ProductCodes::UserDataPath + name; }

    void click(const QString &button)
    {
        auto *b = form_->findChild<QAbstractButton *>(button);
        QVERIFY2(b, qPrintable(button));
        b->click();
    }
    QStringList messages() const
    {
        QStringList titles;
        for (const seam::Question &q : seam_->questions)
            titles << q.title;
        return titles;
    }
    // A click on a history row: focused and selected, the dataset on it.
    void selectHistoryRow(int viewRow)
    {
        GridView *view = form_->cxCalibrationHistoryGridDBTableView1;
        view->setFocusedSourceRow(view->visibleSourceRows()[size_t(viewRow)], true);
        QCOMPARE(view->selectedSourceRows().size(), 1);
    }

private slots:
    void init()
    {
        // A user data folder of its own for each test.
        const QString folder = dir_.filePath(QStringLiteral("%1-%2").arg(QTest::currentTestFunction()).arg(++run_));
        QVERIFY(QDir().mkpath(folder));
        ProductCodes::UserDataPath = folder + QLatin1Char('/');
        const QString db = ProductCodes::UserDataPath + QStringLiteral("gages.mdb");
        TarnwickTypes::overdue_horizon = QDate(2027, 1, 6);
        testdb::makeSqliteFile(db, fixtureRows());
        dm_ = std::make_unique<TDataModule1>();
        DataModule1 = dm_.get();
        QString error;
        QVERIFY2(dm_->ADOConnection1.openSqliteFile(db, &error), qPrintable(error));
        dm_->open_all_datasets();
        dm_->CalibrationHeaderQuery.setSql(QStringLiteral("select * from calibrationheader where gage_id = 2 order by calibrationdate desc"));
        dm_->CalibrationHeaderQuery.open();
        form_ = std::make_unique<TMainForm>();
        bind_grid(form_->cxFindGageGridDBTableView1, &dm_->MasterDataSource);
        bind_grid(form_->cxOverdueGridDBTableView1, &dm_->OverdueDataSource);
        bind_grid(form_->cxCalibrationHistoryGridDBTableView1, &dm_->CalibrationHeaderDataSource);
        bind_grid(form_->cxCheckinGridDBTableView1, &dm_->GageLogDataSource);
        form_->resize(1000, 700);
        form_->show();
        seam_ = std::make_unique<testdb::SeamLog>();
        pdf_ = ProductCodes::UserDataPath + QStringLiteral("printed.pdf");
        report_components().frxReport1->setPrintOutputFile(pdf_);
        TarnwickTypes::current_page = mpFindGage;
    }

    void cleanup()
    {
        seam_.reset();
        form_.reset();
        DataModule1 = nullptr;
        dm_.reset();
        QCOMPARE(TarnwickTypes::report_single_calibration, false);
        QCOMPARE(TarnwickTypes::report_calibration_history, false);
    }

    // The Find Gage report gets exactly the rows the grid shows, in its order, printed and previewed alike.
    void gageReportWalksTheGridsFilteredRows_data()
    {
        QTest::addColumn<QStringList>("filters");   // "field=typed" in the filter row
        QTest::addColumn<bool>("descending");       // sorted by serial, last first
        QTest::addColumn<QStringList>("serials");
        QTest::newRow("no filter") << QStringList{} << false
                                   << QStringList{"G-01", "G-02", "G-03", "G-04", "G-05", "G-06", "G-07", "G-08", "G-09", "G-10"};
        QTest::newRow("filter leaves none") << QStringList{"gagesn=X"} << false << QStringList{};
        QTest::newRow("three of ten, view order")
            << QStringList{"GageLocation=Shop", "duedate=<2027-01-09", "checkedout=0"} << true
            << QStringList{"G-08", "G-04", "G-02"};
    }
    void gageReportWalksTheGridsFilteredRows()
    {
        QFETCH(QStringList, filters);
        QFETCH(bool, descending);
        QFETCH(QStringList, serials);
        writeFile(userFile(QStringLiteral("gages.fr3")),
                  listTemplate(QStringLiteral("Master Table"), {QStringLiteral("gagesn")}, {}, {}, memo("T", 0, "Gages")));
        form_->Settings.GageReport = QStringLiteral("gages.fr3");
        GridView *view = form_->cxFindGageGridDBTableView1;
        for (const QString &f : filters)
            view->setColumnFilter(view->columnOfField(f.section(QLatin1Char('='), 0, 0)), f.section(QLatin1Char('='), 1));
        if (descending)
            view->sortByColumn(view->columnOfField(QStringLiteral("gagesn")), Qt::DescendingOrder);
        dm_->MasterTable.moveTo(6);   // the walk does not start from the current record

        click(QStringLiteral("PreviewGageButton"));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
        QCOMPARE(preparedLines(), QStringList{QStringLiteral("Gages")} + serials);
        QVERIFY(report_components().frxReport1->preview()->isVisible());
        report_components().frxReport1->preview()->close();

        click(QStringLiteral("PrintGageButton"));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
        const QStringList lines = pdfLines(pdf_);
        QCOMPARE(lines, QStringList{QStringLiteral("Gages")} + serials);
        QCOMPARE(dm_->MasterTable.recordCount(), 10);
    }

    // A band over one walked dataset with a detail band over another: each keeps its own place.
    void twoWalkedDatasetsAtOnce()
    {
        writeFile(userFile(QStringLiteral("both.fr3")),
                  listTemplate(QStringLiteral("Overdue"), {QStringLiteral("gagesn")}, QStringLiteral("Gage Log"), {QStringLiteral("gagesn")}));
        form_->Settings.OverDueReport = QStringLiteral("both.fr3");
        GridView *overdue = form_->cxOverdueGridDBTableView1;
        QVERIFY(overdue->visibleRowCount() > 0);
        overdue->setColumnFilter(overdue->columnOfField(QStringLiteral("GageLocation")), QStringLiteral("Lab"));
        overdue->setColumnFilter(overdue->columnOfField(QStringLiteral("duedate")), QStringLiteral("<2027-01-04"));
        TarnwickTypes::current_page = mpOverdue;
        click(QStringLiteral("PreviewOverdueButton"));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
        // Overdue rows G-01 and G-03, each followed by the three checked-out gages.
        QCOMPARE(preparedLines(), (QStringList{"G-01", "G-03", "G-06", "G-09", "G-03", "G-03", "G-06", "G-09"}));
    }

    // The status entry of each walked gage (the status list follows the gage the walk is on).
    void statusTableFollowsTheWalkedGage()
    {
        Dataset &icons = dm_->IconDataset;
        icons.open();
        for (auto [number, text] : {std::pair{0, "Available"}, std::pair{1, "Checked Out"}}) {
            icons.append();
            icons.fieldByName(QStringLiteral("id")).setValue(number + 1);
            icons.fieldByName(QStringLiteral("StatusNumber")).setValue(number);
            icons.fieldByName(QStringLiteral("Description")).setValue(QString::fromLatin1(text));
            icons.post();
        }
        writeFile(userFile(QStringLiteral("status.fr3")),
                  listTemplate(QStringLiteral("Master Table"), {QStringLiteral("gagesn")}).replace(
                      "</TfrxMasterData>", memo("S", 300, "[Status Table.\"Description\"]") + "</TfrxMasterData>"));
        form_->Settings.GageReport = QStringLiteral("status.fr3");
        GridView *view = form_->cxFindGageGridDBTableView1;
        view->setColumnFilter(view->columnOfField(QStringLiteral("duedate")), QStringLiteral("<2027-01-05"));
        click(QStringLiteral("PreviewGageButton"));
        QCOMPARE(preparedLines(), (QStringList{"G-01;Available", "G-02;Available", "G-03;Checked Out", "G-04;Available"}));
    }

    // Calibration reports: "Single" needs a selected history row and shows that calibration with its test points;
    // "History" walks every calibration the grid shows, each with its own test points.
    void calibrationReports_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<int>("selectedRow");   // view row of the history grid, -1 none
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("single, none selected") << false << -1 << QStringList{} << "No calibration history row selected";
        QTest::newRow("single, the older one") << false << 1
                                               << QStringList{"Calibration 1 of G-02", "zero;0.001", "span 25 mm;25.003"} << "";
        QTest::newRow("single, the newer one") << false << 0
                                               << QStringList{"Calibration 2 of G-02", "zero;0.000", "span 25 mm;"} << "";
        QTest::newRow("history, none selected")
            << true << -1
            << QStringList{"2;2026-03-01 00:00:00", "zero;0.000", "span 25 mm;", "1;2025-03-01 00:00:00", "zero;0.001", "span 25 mm;25.003"} << "";
    }
    void calibrationReports()
    {
        QFETCH(bool, history);
        QFETCH(int, selectedRow);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        const QByteArray title = memo("T", 0, "Calibration [Calibration Header.\"calibration_id\"] of [Master Table.\"gagesn\"]");
        writeFile(userFile(QStringLiteral("single.fr3")),
                  listTemplate(QStringLiteral("Test Points Results"), {QStringLiteral("testpoint"), QStringLiteral("result")}, {}, {}, title));
        writeFile(userFile(QStringLiteral("history.fr3")),
                  listTemplate(QStringLiteral("Calibration Header"), {QStringLiteral("calibration_id"), QStringLiteral("calibrationdate")},
                               QStringLiteral("Test Points Results"), {QStringLiteral("testpoint"), QStringLiteral("result")}));
        form_->Settings.CalibrationReport = QStringLiteral("single.fr3");
        form_->Settings.CalibrationHistoryReport = QStringLiteral("history.fr3");
        form_->findChild<QRadioButton *>(history ? QStringLiteral("HistoryPrintRadio") : QStringLiteral("SinglePrintRadio"))->setChecked(true);
        TarnwickTypes::current_page = mpCalibration;
        dm_->MasterTable.moveTo(4);   // G-05: the print leaves the gage list where it was
        if (selectedRow >= 0)
            selectHistoryRow(selectedRow);
        else
            form_->cxCalibrationHistoryGridDBTableView1->clearSelection();
        const int headerRow = dm_->CalibrationHeaderQuery.recNo();
        report_components().frxReport1->setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));

        click(QStringLiteral("PrintCalibrationButton"));
        if (!message.isEmpty()) {
            QCOMPARE(messages(), QStringList{message});
            QVERIFY(!QFile::exists(pdf_));
            return;
        }
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
        QCOMPARE(dm_->MasterTable.recNo(), 4);
        QCOMPARE(dm_->CalibrationHeaderQuery.recNo(), headerRow);
        if (!history)   // the print does not move the gage list, so the title shows G-05 there
            QVERIFY(pdfLines(pdf_).first().startsWith(QLatin1String("Calibration")));

        // The preview moves the gage list to the calibration's gage.
        click(QStringLiteral("PreviewCalibrationButton"));
        QCOMPARE(preparedLines().mid(0, lines.size()), lines);
        QCOMPARE(dm_->MasterTable.findField(QStringLiteral("gagesn")).asString(), QStringLiteral("G-02"));

        // Its page setup lays the same calibration out again, whatever was chosen on the page since.
        ReportPreview *preview = report_components().frxReport1->preview();
        QVERIFY(preview);
        form_->cxCalibrationHistoryGridDBTableView1->clearSelection();
        form_->findChild<QRadioButton *>(history ? QStringLiteral("SinglePrintRadio") : QStringLiteral("HistoryPrintRadio"))->setChecked(true);
        ReportPreview::setPageSetupAsker([](ReportPageSetup &setup, QWidget *) {
            setup.paper = QSizeF(297, 210);
            setup.landscape = true;
            return true;
        });
        preview->findChild<QAction *>(QStringLiteral("PageSetupAction"))->trigger();
        ReportPreview::setPageSetupAsker([](ReportPageSetup &, QWidget *) { return false; });
        QCOMPARE(report_components().frxReport1->preview(), preview);
        QCOMPARE(report_components().frxReport1->prepared().pages.front().size.width(), mm_to_px(297));
        QCOMPARE(preparedLines().mid(0, lines.size()), lines);
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
    }

    void customReportsFromTheUserDataFolder()
    {
        writeFile(userFile(QStringLiteral("b-list.fr3")), listTemplate(QStringLiteral("Gage Log"), {QStringLiteral("gagesn")}));
        writeFile(userFile(QStringLiteral("a-other.fr3")), listTemplate(QStringLiteral("Overdue"), {QStringLiteral("gagesn")}));
        writeFile(userFile(QStringLiteral("notes.txt")), "not a report");
        QVERIFY(startup_hooks::fill_report_list);   // the start calls it after the login
        fill_report_list(*form_);
        auto *dropdown = form_->findChild<QToolButton *>(QStringLiteral("ReportsDropdown"));
        QStringList listed;
        for (QAction *action : dropdown->menu()->actions())
            listed << action->text();
        QCOMPARE(listed, (QStringList{"a-other.fr3", "b-list.fr3"}));

        TarnwickTypes::current_page = mpCheckIn;
        click(QStringLiteral("CustReportPrint"));
        QCOMPARE(messages(), QStringList{"Need Report Filename"});
        select_report(*form_, QStringLiteral("b-list.fr3"));
        QCOMPARE(selected_report(*form_), QStringLiteral("b-list.fr3"));
        QCOMPARE(dropdown->text(), QStringLiteral("b-list.fr3"));
        click(QStringLiteral("CustReportPrint"));
        QCOMPARE(messages(), QStringList{"Need Report Filename"});
        QCOMPARE(pdfLines(pdf_), (QStringList{"G-03", "G-06", "G-09"}));
    }

    // A missing or broken file is reported and prints nothing; the flags and the printer come back even so.
    void missingFilesAndTheScopeGuard_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("content");   // written to the file when not empty
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");         // after the user data folder, or the start of the message
        QTest::newRow("print") << "PrintGageButton" << "nothing.fr3" << QByteArray() << "Report File not found" << "nothing.fr3";
        QTest::newRow("preview") << "PreviewGageButton" << "nothing.fr3" << QByteArray() << "File not found" << "nothing.fr3";
        QTest::newRow("empty setting") << "PrintGageButton" << "" << QByteArray() << "Report File not found" << "";
        QTest::newRow("label") << "PrintLabelButton" << "nothing.fr3" << QByteArray() << "Report File not found" << "nothing.fr3";
        QTest::newRow("history") << "PrintCalibrationButton" << "nothing.fr3" << QByteArray() << "Report File not found" << "nothing.fr3";
        QTest::newRow("broken label") << "PrintLabelButton" << "broken.fr3" << QByteArray("<TfrxReport><Tfrx") << "Report File not readable"
                                      << "The report file is not readable";
    }
    void missingFilesAndTheScopeGuard()
    {
        QFETCH(QString, button);
        QFETCH(QString, setting);
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(QString, body);
        if (!content.isEmpty())
            writeFile(userFile(setting), content);
        form_->Settings.GageReport = form_->Settings.LabelReport = form_->Settings.CalibrationHistoryReport = setting;
        form_->Settings.LabelPrinter = QStringLiteral("Label Printer 1");
        form_->findChild<QRadioButton *>(QStringLiteral("HistoryPrintRadio"))->setChecked(true);
        report_components().frxReport1->setPrinterName(QStringLiteral("Office"));
        click(button);
        QCOMPARE(seam_->questions.size(), 1);
        QCOMPARE(seam_->questions.first().title, title);
        const QString shown = seam_->questions.first().body;
        QVERIFY2(shown == ProductCodes::UserDataPath + body || (!content.isEmpty() && shown.startsWith(body)), qPrintable(shown));
        QVERIFY(!QFile::exists(pdf_));
        QCOMPARE(report_components().frxReport1->printerName(), QStringLiteral("Office"));
    }

    // What the engine does not draw is said once per template and run, whichever button loads it; a changed file
    // with another list is said again.
    void partsNotShownAreSaidOncePerFile()
    {
        const QByteArray parts =
            "<TfrxReport><TfrxReportPage Name=\"Page1\" Columns=\"2\" ColumnWidth=\"95\">\n"
            "<TfrxGroupHeader Name=\"G\" Top=\"0\" Height=\"20\" Condition=\"Master Table.&quot;GageLocation&quot;\" "
            "ReprintOnNewPage=\"True\"/>\n"
            "<TfrxMasterData Name=\"M\" Top=\"30\" Height=\"20\" DataSetName=\"Master Table\" Columns=\"3\">"
            "<TfrxMemoView Name=\"M0\" Width=\"200\" Height=\"18\" Memo.UTF8W=\"[Master Table.&quot;gagesn&quot;]\" "
            "Highlight.Condition=\"Value = 'G-01'\"/>"
            "<TfrxMemoView Name=\"M1\" Left=\"200\" Width=\"200\" Height=\"18\" Memo.UTF8W=\"x\">"
            "<Highlights><item Condition=\"&lt;Line&gt; mod 2 = 0\"/></Highlights></TfrxMemoView>"
            "</TfrxMasterData>\n</TfrxReportPage></TfrxReport>\n";
        writeFile(userFile(QStringLiteral("parts.fr3")), parts);
        form_->Settings.GageReport = QStringLiteral("parts.fr3");
        click(QStringLiteral("PrintGageButton"));
        click(QStringLiteral("PrintGageButton"));
        click(QStringLiteral("PreviewGageButton"));
        QCOMPARE(messages(), QStringList{"Report parts not shown"});
        const QString body = seam_->questions.first().body;
        for (const char *part : {"Page1: columns (Columns=2, ColumnWidth=95)", "G: ReprintOnNewPage",
                                 "M: columns (Columns=3)", "M0: highlight condition Value = 'G-01'",
                                 "M1: highlight condition <Line> mod 2 = 0"})
            QVERIFY2(body.contains(QLatin1String(part)), qPrintable(body));
        QCOMPARE(preparedLines().first(), QStringLiteral("G-01;x"));

        QByteArray changed = parts;
        changed.replace("Columns=\"3\"", "Columns=\"4\"");
        writeFile(userFile(QStringLiteral("parts.fr3")), changed);
        click(QStringLiteral("PrintGageButton"));
        click(QStringLiteral("PrintGageButton"));
        QCOMPARE(messages(), (QStringList{"Report parts not shown", "Report parts not shown"}));
        QVERIFY(seam_->questions.last().body.contains(QLatin1String("M: columns (Columns=4)")));
    }

    void reportFilePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("resolved");
        const QString u = QDir::tempPath() + QStringLiteral("/Users Data/");
        QTest::newRow("bare name") << "list.fr3" << "list.fr3" << u + "list.fr3";
        QTest::newRow("in the folder") << u + "list.fr3" << "list.fr3" << u + "list.fr3";
        QTest::newRow("other letter case") << QDir::tempPath() + "/users data/list.fr3" << QDir::tempPath() + "/users data/list.fr3"
                                           << QDir::tempPath() + "/users data/list.fr3";
        QTest::newRow("a sub-folder") << u + "old/list.fr3" << u + "old/list.fr3" << u + "old/list.fr3";
        QTest::newRow("a relative sub-folder") << "old/list.fr3" << "old/list.fr3" << u + "old/list.fr3";
        QTest::newRow("elsewhere") << "/srv/reports/list.fr3" << "/srv/reports/list.fr3" << "/srv/reports/list.fr3";
        QTest::newRow("a Windows path") << "C:\\Reports\\list.fr3" << "C:\\Reports\\list.fr3" << "C:\\Reports\\list.fr3";
        QTest::newRow("empty") << "" << "" << u;
    }
    void reportFilePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, relative);
        QFETCH(QString, resolved);
        ProductCodes::UserDataPath = QDir::tempPath() + QStringLiteral("/Users Data/");
        QCOMPARE(relative_report_path(path), relative);
        QCOMPARE(report_file_path(relative_report_path(path)), resolved);
    }

    // "Show Printer Dialog Before Printing" decides whether the print dialog comes first; a cancel prints nothing.
    void printDialogFollowsTheSetting_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("printed");
        QTest::newRow("off") << false << false << 0 << true;
        QTest::newRow("on, OK") << true << true << 1 << true;
        QTest::newRow("on, Cancel") << true << false << 1 << false;
    }
    void printDialogFollowsTheSetting()
    {
        QFETCH(bool, setting);
        QFETCH(bool, answer);
        QFETCH(int, asked);
        QFETCH(bool, printed);
        writeFile(userFile(QStringLiteral("log.fr3")), listTemplate(QStringLiteral("Gage Log"), {QStringLiteral("gagesn")}));
        form_->Settings.CheckOutReport = QStringLiteral("log.fr3");
        form_->Settings.UsePrintDialog = setting;
        int dialogs = 0;
        Report::setPrintDialogRunner([&](QPrinter &, QWidget *) { ++dialogs; return answer; });
        TarnwickTypes::current_page = mpCheckIn;
        click(QStringLiteral("CheckinPrintButton"));
        QCOMPARE(dialogs, asked);
        QCOMPARE(QFile::exists(pdf_), printed);
        QVERIFY(messages().isEmpty());   // a cancel is no failure to report
    }

    // No printer installed: with "Show Printer Dialog Before Printing" the dialog still comes, set to print to a PDF
    // file, and the status bar says where the file went; without the dialog the message says how to get a PDF.
    void printWithoutAPrinter_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("button");
        QTest::newRow("report, dialog on") << true << "CheckinPrintButton";
        QTest::newRow("report, dialog off") << false << "CheckinPrintButton";
        QTest::newRow("label, dialog on") << true << "PrintLabelButton";
        QTest::newRow("label, dialog off") << false << "PrintLabelButton";
    }
    void printWithoutAPrinter()
    {
        QFETCH(bool, setting);
        QFETCH(QString, button);
        writeFile(userFile(QStringLiteral("log.fr3")), listTemplate(QStringLiteral("Gage Log"), {QStringLiteral("gagesn")}));
        QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/data/GageLabel.fr3"), userFile(QStringLiteral("GageLabel.fr3"))));
        form_->Settings.CheckOutReport = QStringLiteral("log.fr3");
        form_->Settings.LabelReport = QStringLiteral("GageLabel.fr3");
        form_->Settings.UsePrintDialog = setting;
        TarnwickTypes::current_page = button == QLatin1String("PrintLabelButton") ? mpCalibration : mpCheckIn;
        if (TarnwickTypes::current_page == mpCalibration)
            selectHistoryRow(1);
        report_components().frxReport1->setPrintOutputFile(QString());
        Report::setPrinterNames([] { return QStringList(); });
        int dialogs = 0;
        QString offered;
        Report::setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
            ++dialogs;
            if (printer.outputFormat() == QPrinter::PdfFormat)
                offered = printer.outputFileName();
            printer.setOutputFileName(pdf_);   // the user names the file
            return true;
        });
        click(button);
        Report::setPrinterNames([] { return QPrinterInfo::availablePrinterNames(); });
        QCOMPARE(dialogs, setting ? 1 : 0);
        QCOMPARE(QFile::exists(pdf_), setting);
        if (setting) {
            QVERIFY2(offered.endsWith(QLatin1String(".pdf")), qPrintable(offered));   // the dialog came on "Print to File (PDF)"
            QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
            QCOMPARE(form_->status_text(1), QStringLiteral("Printed to %1").arg(QFileInfo(pdf_).absoluteFilePath()));
        } else {
            QCOMPARE(messages(), QStringList{QStringLiteral("Report not printed")});
            const QString body = seam_->questions.first().body;
            for (const char *part : {"No printer is installed", "Show Printer Dialog Before Printing", "Print to File (PDF)"})
                QVERIFY2(body.contains(QLatin1String(part)), qPrintable(body));
            // A label has no Preview to export from: only a report's message sends the user there.
            const bool label = button == QLatin1String("PrintLabelButton");
            for (const char *part : {"Preview", "Export - PDF File"})
                QVERIFY2(body.contains(QLatin1String(part)) != label, qPrintable(body));
        }
    }

    // The preview's Print follows "Show Printer Dialog Before Printing" as well: without a printer its dialog prints
    // to a PDF file, and the preview says where the file went.
    void previewPrintsToAFileWithoutAPrinter()
    {
        writeFile(userFile(QStringLiteral("log.fr3")), listTemplate(QStringLiteral("Gage Log"), {QStringLiteral("gagesn")}));
        form_->Settings.CheckOutReport = QStringLiteral("log.fr3");
        form_->Settings.UsePrintDialog = true;
        TarnwickTypes::current_page = mpCheckIn;
        click(QStringLiteral("CheckinPreviewButton"));
        ReportPreview *preview = report_components().frxReport1->preview();
        QVERIFY(preview);
        report_components().frxReport1->setPrintOutputFile(QString());
        Report::setPrinterNames([] { return QStringList(); });
        int dialogs = 0;
        Report::setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
            ++dialogs;
            printer.setOutputFileName(pdf_);
            return true;
        });
        preview->printReport();
        Report::setPrinterNames([] { return QPrinterInfo::availablePrinterNames(); });
        QCOMPARE(dialogs, 1);
        QVERIFY(QFile::exists(pdf_));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
        QCOMPARE(preview->statusBar()->currentMessage(), QStringLiteral("Printed to %1").arg(QFileInfo(pdf_).absoluteFilePath()));
        preview->close();
    }

    // An export from the preview says where the file went: on the preview's own status bar and the main window's.
    void exportSaysWhereTheFileWent_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("PDF") << "PDF File..." << "out.pdf";
        QTest::newRow("CSV") << "CSV File..." << "out.csv";
        QTest::newRow("HTML") << "HTML File..." << "out.html";
    }
    void exportSaysWhereTheFileWent()
    {
        QFETCH(QString, action);
        QFETCH(QString, file);
        writeFile(userFile(QStringLiteral("log.fr3")), listTemplate(QStringLiteral("Gage Log"), {QStringLiteral("gagesn")}));
        form_->Settings.CheckOutReport = QStringLiteral("log.fr3");
        TarnwickTypes::current_page = mpCheckIn;
        click(QStringLiteral("CheckinPreviewButton"));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
        ReportPreview *preview = report_components().frxReport1->preview();
        QVERIFY(preview);
        const QString path = userFile(file);
        ReportPreview::setSaveFileAsker([&](QWidget *, const seam::SaveFileQuestion &) { return path; });
        QAction *chosen = nullptr;
        for (QToolButton *button : preview->findChildren<QToolButton *>())
            if (button->menu())
                for (QAction *a : button->menu()->actions())
                    if (a->text() == action)
                        chosen = a;
        QVERIFY(chosen);
        chosen->trigger();
        QVERIFY(QFile::exists(path));
        const QString said = QStringLiteral("Exported to %1").arg(QFileInfo(path).absoluteFilePath());
        QCOMPARE(preview->statusBar()->currentMessage(), said);
        QCOMPARE(form_->status_text(1), said);
        preview->close();
    }

    // Print Label: the shipped label template for the selected calibration, on the label printer, the colour label
    // of the gage's due year; the printer and the flag come back afterwards.
    void printLabelWithTheColourOfTheDueYear_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        // Start year 2020, five colours: 2027 is year 3 of the cycle (2027 - 2020 = 7, 7 mod 5 = 2).
        QTest::newRow("due in 2027") << "2027-06-30 00:00:00" << 12 << "2027" << "#0000ff";
        QTest::newRow("never due again") << "2027-06-30 00:00:00" << 0 << "0" << "#ff0000";
        QTest::newRow("overdue") << "2020-01-01 00:00:00" << 12 << "--" << "#c0c0c0";
    }
    void printLabelWithTheColourOfTheDueYear()
    {
        QFETCH(QString, due);
        QFETCH(int, frequency);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/data/GageLabel.fr3"), userFile(QStringLiteral("GageLabel.fr3"))));
        dm_->ADOConnection1.exec(QStringLiteral("UPDATE gagemaster SET duedate = ?, frequency = ?, GageLocation = 'B7' WHERE gage_id = 2"),
                                 {due, frequency});
        dm_->MasterTable.refresh();
        QVERIFY(dm_->MasterTable.locate(QStringLiteral("gage_id"), {2}));
        form_->Settings.LabelReport = QStringLiteral("GageLabel.fr3");
        form_->Settings.LabelPrinter = QStringLiteral("Zebra Label Printer");
        form_->Settings.SNItem2Field = QStringLiteral("GageLocation");
        TarnwickTypes::start_year = 2020;
        TarnwickTypes::color_cycle_length = 5;
        TarnwickTypes::year_colors = {QColor(Qt::yellow), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::white), QColor(Qt::magenta)};
        report_components().frxReport1->setPrinterName(QStringLiteral("Office"));
        TarnwickTypes::current_page = mpCalibration;
        selectHistoryRow(1);   // calibration 1, 2025-03-01

        const ReportDataSource &label = *report_components().Gage_Label;
        QCOMPARE(label.value(QStringLiteral("LabelText")).toString(), text);
        QCOMPARE(label.value(QStringLiteral("LabelColor")).toString(), colour);
        QCOMPARE(label.value(QStringLiteral("SerialText")).toString(), QStringLiteral("G-02-B7"));
        QImage swatch;
        QVERIFY(swatch.loadFromData(label.value(QStringLiteral("LabelSwatch")).toByteArray()));
        QCOMPARE(swatch.pixelColor(swatch.width() / 8, swatch.height() / 2).name(), colour);

        Report::setPrintDialogRunner([&](QPrinter &, QWidget *) { return true; });
        form_->Settings.UsePrintDialog = false;
        click(QStringLiteral("PrintLabelButton"));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
        const QStringList lines = pdfLines(pdf_);
        const QString all = lines.join(QLatin1Char(' '));
        // The label writes the calibration date as the history grid shows it: the user's short date format.
        GridView *history = form_->cxCalibrationHistoryGridDBTableView1;
        const QString shown = history->cellText(history->visibleSourceRows()[1], history->columnOfField(QStringLiteral("calibrationdate")));
        QCOMPARE(shown, QLocale().toString(QDate(2025, 3, 1), QLocale::ShortFormat));
        QVERIFY2(all.contains(QStringLiteral("G-02-B7")) && all.contains(shown), qPrintable(all + QLatin1String(" / ") + shown));
        QCOMPARE(report_components().frxReport1->printerName(), QStringLiteral("Office"));
        if (QTest::currentDataTag() == QLatin1String("due in 2027")) {
            const QString png = testoutput::path(QStringLiteral("label-printed"));
            QDir().mkpath(QFileInfo(png).absolutePath());
            QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
                                                                     QStringLiteral("-singlefile"), pdf_, png}), 0);
        }
    }

    // The shipped gage register previewed from the Find Gage page, grouped by location.
    void previewOfTheShippedGageRegister()
    {
        QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/data/GageList.fr3"), userFile(QStringLiteral("GageList.fr3"))));
        form_->Settings.GageReport = QStringLiteral("GageList.fr3");
        GridView *view = form_->cxFindGageGridDBTableView1;
        view->sortByColumn(view->columnOfField(QStringLiteral("GageLocation")), Qt::AscendingOrder);
        click(QStringLiteral("PreviewGageButton"));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
        ReportPreview *preview = report_components().frxReport1->preview();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        const QStringList lines = preparedLines();
        QCOMPARE(lines.filter(QStringLiteral("Location:")), (QStringList{"Location: Lab", "Location: Shop"}));
        QVERIFY(lines.contains(QStringLiteral("G-09;;;;12;") + QLocale().toString(QDate(2027, 1, 9), QLocale::ShortFormat)));
        preview->setZoom(0.75);
        const QString shot = testoutput::path(QStringLiteral("app-preview-gage-register.png"));
        QVERIFY(preview->grab().save(shot));
        preview->close();
    }

    // The shipped gage register prints each location once whatever the grid's order: the rows go by location,
    // and within a location in the grid's order.
    void gageRegisterPrintsEachLocationOnce_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("serials");   // in print order
        const auto serials = [](std::initializer_list<int> numbers) {
            QStringList list;
            for (int n : numbers)
                list << QStringLiteral("G-%1").arg(n, 2, 10, QLatin1Char('0'));
            return list;
        };
        QTest::newRow("by serial") << "gagesn" << false << serials({1, 3, 5, 7, 9, 2, 4, 6, 8, 10});
        QTest::newRow("by serial, descending") << "gagesn" << true << serials({9, 7, 5, 3, 1, 10, 8, 6, 4, 2});
        QTest::newRow("by due date, descending") << "duedate" << true << serials({9, 7, 5, 3, 1, 10, 8, 6, 4, 2});
    }
    void gageRegisterPrintsEachLocationOnce()
    {
        QFETCH(QString, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, serials);
        QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/data/GageList.fr3"), userFile(QStringLiteral("GageList.fr3"))));
        form_->Settings.GageReport = QStringLiteral("GageList.fr3");
        GridView *view = form_->cxFindGageGridDBTableView1;
        view->sortByColumn(view->columnOfField(column), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        click(QStringLiteral("PrintGageButton"));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
        const QStringList lines = preparedLines();
        QCOMPARE(lines.filter(QStringLiteral("Location:")), (QStringList{"Location: Lab", "Location: Shop"}));
        QStringList printed;
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String("G-")))
                printed << line.section(QLatin1Char(';'), 0, 0);
        QCOMPARE(printed, serials);
        // The grid keeps its own order.
        QCOMPARE(view->visibleSourceRows().front(), descending ? 9 : 0);
        if (QTest::currentDataTag() == QLatin1String("by serial")) {
            const QString png = testoutput::path(QStringLiteral("gage-register-printed"));
            QDir().mkpath(QFileInfo(png).absolutePath());
            QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                                     QStringLiteral("-singlefile"), pdf_, png}), 0);
        }
    }

    // Before the template loads, the dataset of the page shown goes to its first record; the Edit Gage page moves none.
    void printMovesThePagesDatasetToItsFirstRecord_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("moved");   // index into the four datasets below, -1 none
        QTest::newRow("Overdue") << int(mpOverdue) << 0;
        QTest::newRow("Find Gage") << int(mpFindGage) << 1;
        QTest::newRow("Edit Gage") << int(mpEditGage) << -1;
        QTest::newRow("Calibration") << int(mpCalibration) << 2;
        QTest::newRow("Check-In") << int(mpCheckIn) << 3;
    }
    void printMovesThePagesDatasetToItsFirstRecord()
    {
        QFETCH(int, page);
        QFETCH(int, moved);
        writeFile(userFile(QStringLiteral("plain.fr3")),
                  "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"20\">"
                      + memo("T1", 0, "Plain") + "</TfrxReportTitle></TfrxReportPage></TfrxReport>\n");
        Dataset *datasets[] = {&dm_->OverDueTable, &dm_->MasterTable, &dm_->CalibrationHeaderQuery, &dm_->GageLogTable};
        for (Dataset *d : datasets) {
            QVERIFY(d->recordCount() > 1);
            d->moveTo(1);
        }
        TarnwickTypes::current_page = page;
        print_report(QStringLiteral("plain.fr3"));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
        QCOMPARE(pdfLines(pdf_), QStringList{QStringLiteral("Plain")});
        for (int i = 0; i < 4; ++i)
            QCOMPARE(datasets[i]->recNo(), i == moved ? 0 : 1);
    }

    // The preview window stays open beside the main window; a report printed from a page meanwhile replaces the
    // component's pages, so the preview of the earlier report closes instead of showing (and printing) the new one.
    void anotherReportClosesTheOpenPreview()
    {
        QByteArray tall = listTemplate(QStringLiteral("Master Table"), {QStringLiteral("gagesn")});
        writeFile(userFile(QStringLiteral("tall.fr3")), tall.replace("Top=\"30\" Height=\"20\"", "Top=\"30\" Height=\"400\""));
        writeFile(userFile(QStringLiteral("log.fr3")), listTemplate(QStringLiteral("Gage Log"), {QStringLiteral("gagesn")}));
        form_->Settings.GageReport = QStringLiteral("tall.fr3");
        form_->Settings.CheckOutReport = QStringLiteral("log.fr3");
        click(QStringLiteral("PreviewGageButton"));
        QPointer<ReportPreview> preview = report_components().frxReport1->preview();
        QVERIFY(preview && preview->isVisible());
        QVERIFY(preview->pageCount() > 2);
        preview->setCurrentPage(preview->pageCount() - 1);

        TarnwickTypes::current_page = mpCheckIn;
        click(QStringLiteral("CheckinPrintButton"));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(", ")));
        QCOMPARE(pdfLines(pdf_), (QStringList{"G-03", "G-06", "G-09"}));
        QVERIFY(!preview || !preview->isVisible());
    }

    // A script's printreport and previewreport reach the same operations (the host hands over a full path).
    void scriptsPrintAndPreview()
    {
        writeFile(userFile(QStringLiteral("script.fr3")), listTemplate(QStringLiteral("Gage Log"), {QStringLiteral("gagesn")}));
        QVERIFY(script_hooks::print_report && script_hooks::preview_report);
        TarnwickTypes::current_page = mpCheckIn;
        script_hooks::print_report(userFile(QStringLiteral("script.fr3")));
        QCOMPARE(pdfLines(pdf_), (QStringList{"G-03", "G-06", "G-09"}));
        script_hooks::preview_report(userFile(QStringLiteral("script.fr3")));
        QVERIFY(report_components().frxReport1->preview()->isVisible());
        QVERIFY(messages().isEmpty());
    }
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
