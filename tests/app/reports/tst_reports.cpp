// The program's reports over its own data: a real SQLite database made from data/schema.sql, the data module's
// datasets, the main window's grids and report buttons; reports printed to PDF (read back with pdftotext) and
// previewed (the prepared text compared line by line).
#include "../../platform/db/TestBackends.h"

#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/Reports.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/GridBinding.h"
#include "app/ui/MainUnit.h"
#include "app/ui/ReportButtons.h"
#include "app/ui/StartupHooks.h"
#include "platform/grid/GridView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QProcess>
#include <QRadioButton>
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

QStringList pdfLines(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    return lines;
}

QStringList preparedLines()
{
    return QString::fromUtf8(report_csv(report_components().frxReport1->prepared())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class TestReports : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<TDataModule1> dm_;
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<testdb::SeamLog> seam_;
    QString pdf_;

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
    void selectHistoryRow(int viewRow)
    {
        QTreeView *tree = form_->cxCalibrationHistoryGridDBTableView1->treeView();
        tree->selectionModel()->select(tree->model()->index(viewRow, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private slots:
    void init()
    {
        ProductCodes::UserDataPath = dir_.path() + QLatin1Char('/');
        const QString db = dir_.filePath(QStringLiteral("gages.mdb"));
        QFile::remove(db);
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
        pdf_ = dir_.filePath(QStringLiteral("out-%1.pdf").arg(QTest::currentTestFunction()));
        QFile::remove(pdf_);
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
        writeFile(dir_.filePath(QStringLiteral("gages.fr3")),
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
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
