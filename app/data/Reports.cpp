#include "app/data/Reports.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/common/ProductIdentity.h"
#include "app/common/SubstitutePath.h"
#include "app/data/DataUnit1.h"
#include "app/data/PageOperations.h"
#include "app/data/ReportDatasets.h"
#include "app/data/SettingsFile.h"
#include "app/data/TarnwickTypes.h"
#include "app/data/TestPoints.h"
#include "platform/db/DbError.h"
#include "app/data/DataUnit1Security.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/DialogSeam.h"

#include <QApplication>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

namespace {

std::unique_ptr<ReportComponents> &components()
{
    static std::unique_ptr<ReportComponents> instance;
    return instance;
}

// Every visible row of the dataset, when no grid is known.
std::vector<int> allRows(Dataset &dataset)
{
    std::vector<int> rows(size_t(dataset.isActive() ? dataset.recordCount() : 0));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    return rows;
}

qint64 calibrationIdAt(const Dataset &headers, int row)
{
    const int column = headers.fieldIndex(QStringLiteral("calibration_id"));
    return column < 0 ? -1 : headers.valueAt(row, column).toLongLong();
}

}  // namespace

ReportComponents::ReportComponents(TDataModule1 &m) : module(m), frxReport1(std::make_unique<Report>())
{
    auto walk = [this](const QString &name, Dataset *dataset, std::function<std::vector<int>()> ReportViews::*rows) {
        return std::make_unique<GridWalkReportSource>(name, dataset, [this, dataset, rows] {
            return (report_views.*rows) ? (report_views.*rows)() : allRows(*dataset);
        });
    };
    OverDue_Table = walk(QStringLiteral("Overdue"), &m.OverDueTable, &ReportViews::overdueRows);
    Master_Table = walk(QStringLiteral("Master Table"), &m.MasterTable, &ReportViews::findGageRows);
    Calibration_Header = walk(QStringLiteral("Calibration Header"), &m.CalibrationHeaderQuery, &ReportViews::historyRows);
    Gage_Log_Table = walk(QStringLiteral("Gage Log"), &m.GageLogTable, &ReportViews::checkInRows);
    Test_Points_Results = std::make_unique<DatasetReportSource>(QStringLiteral("Test Points Results"), &m.CompiledTestPoints);
    Icon_Dataset = std::make_unique<LinkedReportSource>(QStringLiteral("Status Table"), &m.IconDataset,
                                                        QStringLiteral("CheckedOut"), QStringLiteral("StatusNumber"));
    Gage_Label = std::make_unique<GageLabelReportSource>(&m.MasterTable, [] {
        return report_views.serialLabelFields ? report_views.serialLabelFields() : QStringList();
    });
    build_compiled_test_points = [this](qint64 calibrationId) {
        Dataset &compiled = module.CompiledTestPoints;
        if (!compiled.isActive())
            compiled.open();
        {
            Dataset::UpdateGuard pause(&compiled);
            TestPoints::build_compiled_test_points(module.ADOConnection1, compiled, calibrationId);
        }
        compiled.first();
    };

    // History: each calibration the walk reaches gets its test points for the detail band.
    Calibration_Header->afterMove = [this] {
        if (TarnwickTypes::report_calibration_history)
            build_compiled_test_points(calibrationIdAt(module.CalibrationHeaderQuery, module.CalibrationHeaderQuery.recNo()));
    };
    // Single calibration: the first selected row of the history grid is the calibration shown.
    Calibration_Header->onOpen = [this] {
        if (!TarnwickTypes::report_single_calibration)
            return;
        const qint64 id = selected_calibration >= 0 ? selected_calibration : selected_history_calibration();
        if (id < 0)
            return;
        module.CalibrationHeaderQuery.locate(QStringLiteral("calibration_id"), {id});
        build_compiled_test_points(id);
    };
    Test_Points_Results->afterMove = [] { set_busy_cursor(false); };
    // The report windows save where the custom report list and the pickers look first.
    seam::setSaveFolder([] { return ProductCodes::UserDataPath; });
    // An export from the preview says where the file went.
    QObject::connect(frxReport1.get(), &Report::exported, frxReport1.get(), [](const QString &path) {
        if (report_status)
            report_status(QStringLiteral("Exported to %1").arg(path));
    });
}

ReportComponents::~ReportComponents() = default;

qint64 ReportComponents::selected_history_calibration() const
{
    const QList<int> selected = report_views.historySelectedRows ? report_views.historySelectedRows() : QList<int>();
    if (selected.isEmpty() || !module.CalibrationHeaderQuery.isActive())
        return -1;
    return calibrationIdAt(module.CalibrationHeaderQuery, selected.first());
}

ReportComponents &report_components()
{
    if (!components()) {
        components() = std::make_unique<ReportComponents>(*DataModule1);
        // The components go with their data module (their preview window with them), never after the application.
        QObject::connect(DataModule1, &QObject::destroyed, [] { components().reset(); });
    }
    return *components();
}

QString report_file_path(const QString &name)
{
    return SettingsFilePath(name);
}

QString relative_report_path(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0 || path.left(cut + 1) != ProductCodes::UserDataPath)
        return path;
    return path.mid(cut + 1);
}

void shorten_report_paths(TarnwickSettings &settings)
{
    for (QString *name : {&settings.OverDueReport, &settings.GageReport, &settings.CheckOutReport, &settings.CalibrationReport,
                          &settings.CalibrationHistoryReport, &settings.LabelReport})
        *name = relative_report_path(*name);
}

void set_print_dialog()
{
    report_components().frxReport1->setShowPrintDialog(print_dialog_wanted && print_dialog_wanted());
}

namespace {

// Where a report file is read: a stored Windows path rewritten by path substitution with "\" read as "/", and a
// name in another letter case found when the exact one is missing.
QString report_open_path(const QString &path)
{
    QString local = SubstitutePathPrefix(path);
    if (local.contains(QLatin1Char('\\')) && !QFileInfo::exists(local))
        local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return Connection::findFileWithoutCase(local);
}

// The report datasets by which templates name the program's data.
QList<ReportDataSource *> report_sources()
{
    ReportComponents &rc = report_components();
    return {rc.OverDue_Table.get(), rc.Master_Table.get(), rc.Calibration_Header.get(), rc.Gage_Log_Table.get(),
            rc.Test_Points_Results.get(), rc.Icon_Dataset.get(), rc.Gage_Label.get()};
}

// What a template holds that cannot be shown is said once per file and run: again only when the file's list changes.
void tell_unsupported(const QString &path, const QString &file, const QStringList &parts)
{
    static QSet<QString> told;
    if (parts.isEmpty())
        return;
    const QString key = QFileInfo(file).absoluteFilePath() + QLatin1Char('\n') + parts.join(QLatin1Char('\n'));
    if (told.contains(key))
        return;
    told.insert(key);
    message_box(QStringLiteral("Report parts not shown"),
                QStringLiteral("These parts of %1 cannot be shown; they are kept in the file as they are:\n%2")
                    .arg(path, parts.join(QLatin1Char('\n'))),
                mkInformation);
}

// No report file at all: nothing there, or an empty setting, which names the user data folder itself. Anything
// else that is there is given to the template's reading, which refuses what is no file to read and says why.
bool report_file_missing(const QString &name, const QString &file)
{
    return name.trimmed().isEmpty() || !QFileInfo::exists(file);
}

// Steps 1 to 4 of print and preview: the file, the page's dataset on its first record, the template.
bool load_report(const QString &name, const QString &missingTitle, ReportStart start)
{
    const QString path = report_file_path(name);
    const QString file = report_open_path(path);
    if (report_file_missing(name, file)) {
        message_box(missingTitle, path, mkInformation);
        return false;
    }
    ReportComponents &rc = report_components();
    TDataModule1 &m = rc.module;
    m.ensure_loaded();   // the report datasets walk every page's gages
    Dataset *pageDataset = nullptr;
    switch (TarnwickTypes::current_page) {
    case mpOverdue: pageDataset = &m.OverDueTable; break;
    case mpFindGage: pageDataset = &m.MasterTable; break;
    case mpCalibration: pageDataset = &m.CalibrationHeaderQuery; break;
    case mpCheckIn: pageDataset = &m.GageLogTable; break;
    default: break;
    }
    if (pageDataset && pageDataset->isActive() && start == ReportStart::PageFirst)
        pageDataset->first();
    Report &report = *rc.frxReport1;
    if (!report.loadFromFile(file)) {
        message_box(QStringLiteral("Report File not readable"), report.errorString(), mkInformation);
        return false;
    }
    tell_unsupported(path, file, report.unsupported());
    report.setDataSources(report_sources());
    return true;
}

// Prepares the loaded report; views of the walked datasets pause while it runs. `again`: for the open preview,
// which stays and shows the new pages.
bool prepare_report(bool again = false)
{
    ReportComponents &rc = report_components();
    TDataModule1 &m = rc.module;
    bool prepared = false;
    {
        set_busy_cursor(true);
        Dataset::UpdateGuard overdue(&m.OverDueTable), master(&m.MasterTable), headers(&m.CalibrationHeaderQuery),
            log(&m.GageLogTable);
        try {
            prepared = again ? rc.frxReport1->prepareAgain() : rc.frxReport1->prepare();
        } catch (const DbError &error) {
            set_busy_cursor(false);
            message_box(QStringLiteral("Report not prepared"), error.message(), mkInformation);
            return false;
        }
        set_busy_cursor(false);
    }
    if (!rc.frxReport1->problems().isEmpty())
        message_box(QStringLiteral("Report data not found"), rc.frxReport1->problems().join(QLatin1Char('\n')), mkInformation);
    if (!prepared)
        message_box(QStringLiteral("Report not prepared"), rc.frxReport1->errorString(), mkInformation);
    return prepared;
}

}  // namespace

void print_report(const QString &name, ReportStart start, bool withPreview)
{
    if (!load_report(name, QStringLiteral("Report File not found"), start) || !prepare_report())
        return;
    set_print_dialog();
    Report &report = *report_components().frxReport1;
    if (report.print()) {
        if (!report.printedFile().isEmpty() && report_status)
            report_status(QStringLiteral("Printed to %1").arg(report.printedFile()));
    } else if (report.errorString() == Report::NoPrinterText) {
        message_box(QStringLiteral("Report not printed"), no_printer_message(withPreview), mkInformation);
    } else if (report.errorString() != QLatin1String("Printing cancelled")) {
        message_box(QStringLiteral("Report not printed"), report.errorString(), mkInformation);
    }
}

QString no_printer_message(bool withPreview)
{
    const QString dialog = QStringLiteral("tick \"Show Printer Dialog Before Printing\" (Settings - Other) and print to"
                                          " a file with the print dialog's \"Print to File (PDF)\".");
    if (!withPreview)
        return Report::NoPrinterText + QStringLiteral(" To get a PDF file instead, ") + dialog;
    return Report::NoPrinterText
           + QStringLiteral(" To get a PDF file instead, open the report's Preview and choose Export - PDF File..., or ")
           + dialog;
}

void preview_report(const QString &name, ReportStart start)
{
    if (!load_report(name, QStringLiteral("File not found"), start) || !prepare_report())
        return;
    // The preview's page setup prepares again as this preview did: with the report flags and the calibration of
    // now, whatever the program does before the user asks for it.
    ReportComponents &rc = report_components();
    const bool single = TarnwickTypes::report_single_calibration, history = TarnwickTypes::report_calibration_history;
    const qint64 calibration = rc.selected_calibration;
    rc.frxReport1->setPreparer([single, history, calibration] {
        ReportScope scope;
        TarnwickTypes::report_single_calibration = single;
        TarnwickTypes::report_calibration_history = history;
        report_components().selected_calibration = calibration;
        return prepare_report(true);
    });
    set_print_dialog();   // the preview's Print follows "Show Printer Dialog Before Printing" too
    ReportPreview *preview = rc.frxReport1->showPreview();
    // Its Edit button: the preview goes (the designer reloads the component's template) and the designer opens.
    preview->setEditable(true);
    QObject::connect(preview, &ReportPreview::editRequested, preview, [preview, name] {
        if (!require_permission(pmEditReports))
            return;
        preview->close();
        QTimer::singleShot(0, [name] { design_report(name); });
    });
}

// A missing file leaves an empty report without a file name, and the designer opens on it (Save then asks where).
void design_report(const QString &name)
{
    const QString file = report_open_path(report_file_path(name));
    Report &report = *report_components().frxReport1;
    if (ReportPreview *preview = report.preview())   // its pages go with the template it shows
        preview->close();
    // A page setup made in the preview of this file stays with the template, for the designer's Save to keep.
    const bool keep = report.pageSetupChanged() && !report.reportTemplate().isEmpty()
                      && QFileInfo(report.fileName()) == QFileInfo(file);
    const bool loaded = keep || report.loadFromFile(file);
    if (!loaded && !report_file_missing(name, file)) {
        message_box(QStringLiteral("Report File not readable"), report.errorString(), mkInformation);
        return;
    }
    // The designer lists every dataset's fields from the start: the in-memory ones are opened (empty) for their
    // fields when no report has filled them yet.
    ReportComponents &rc = report_components();
    for (Dataset *memory : {&rc.module.CompiledTestPoints, &rc.module.IconDataset})
        if (!memory->isActive())
            memory->open();
    report.setDataSources(report_sources());
    ReportDesigner designer(report, loaded ? file : QString(), QApplication::activeWindow());
    designer.run();
}

struct ReportScope::Saved
{
    bool single = false, history = false;
    qint64 calibration = -1;
    QString printer;
    Dataset::Bookmark master, headers;
};

ReportScope::ReportScope() : saved_(std::make_unique<Saved>())
{
    ReportComponents &rc = report_components();
    saved_->single = TarnwickTypes::report_single_calibration;
    saved_->history = TarnwickTypes::report_calibration_history;
    saved_->printer = rc.frxReport1->printerName();
    saved_->calibration = rc.selected_calibration;
    rc.selected_calibration = rc.selected_history_calibration();
    saved_->master = rc.module.MasterTable.bookmark();
    saved_->headers = rc.module.CalibrationHeaderQuery.bookmark();
}

ReportScope::~ReportScope()
{
    ReportComponents &rc = report_components();
    TarnwickTypes::report_single_calibration = saved_->single;
    TarnwickTypes::report_calibration_history = saved_->history;
    rc.frxReport1->setPrinterName(saved_->printer);
    rc.selected_calibration = saved_->calibration;
    for (auto [dataset, mark] : {std::pair{&rc.module.MasterTable, saved_->master},
                                 std::pair{&rc.module.CalibrationHeaderQuery, saved_->headers}}) {
        try {
            if (dataset->isActive() && dataset->bookmarkValid(mark))
                dataset->gotoBookmark(mark);
        } catch (const DbError &) {
            // The record is gone or cannot be left; the dataset stays where the report left it.
        }
    }
}
