#pragma once

#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DatasetReportSource;
class GageLabelReportSource;
class GridWalkReportSource;
class Report;
class TDataModule1;
struct TarnwickSettings;

// The report side of the data module: the report component `frxReport1`, the six report datasets by their user
// names, the file-name rules, and the print, preview and design operations. The views the report datasets walk
// are handed in by the main window (ReportViews), so this unit needs no window.

// The report kinds of the settings frame's pickers and "Edit" buttons (their Tag).
enum TReportKind { rkOverdue = 0, rkGage = 1, rkCalibration = 3, rkCheckOut = 4, rkLabel = 99, rkCalibrationHistory = 103 };

// What the walked report datasets read of the grids: each grid's filtered rows in view order, and the selected
// rows of the calibration history grid (rows of its dataset, in view order).
struct ReportViews
{
    std::function<std::vector<int>()> overdueRows, findGageRows, historyRows, checkInRows;
    std::function<QList<int>()> historySelectedRows;
    std::function<QStringList()> serialLabelFields;   // the serial label's two chosen fields
};
// Set by the main window when it is built; unset functions walk every row of the dataset.
inline ReportViews report_views;

struct ReportComponents
{
    explicit ReportComponents(TDataModule1 &module);
    ~ReportComponents();

    TDataModule1 &module;
    std::unique_ptr<Report> frxReport1;
    std::unique_ptr<GridWalkReportSource> OverDue_Table, Master_Table, Calibration_Header, Gage_Log_Table;
    std::unique_ptr<DatasetReportSource> Test_Points_Results, Icon_Dataset;
    std::unique_ptr<GageLabelReportSource> Gage_Label;   // the colour label of the current gage
    // Fills CompiledTestPoints for one calibration (the calibration page's routine once it is there).
    std::function<void(qint64 calibrationId)> build_compiled_test_points;
    // The calibration of the first selected history row, taken when a ReportScope begins: moving the page's
    // dataset to its first record (print and preview do) moves the grid's selection too. -1: read the grid.
    qint64 selected_calibration = -1;
    qint64 selected_history_calibration() const;
};

// The report components of the data module `DataModule1`, made on first use and gone with that data module.
ReportComponents &report_components();

// UserDataPath + name for a name without a folder part ("/" or "\"), else the name.
QString report_file_path(const QString &name);
// The bare file name when the path's folder (up to and including its last separator) is exactly UserDataPath;
// else the path unchanged. Linux file names are case-sensitive: the folders are compared exactly.
QString relative_report_path(const QString &path);
// The six report settings as the start shows them: a path into the user data folder becomes the bare file name.
void shorten_report_paths(TarnwickSettings &settings);

// Print, preview and design a report by file name (failures are reported to the user). The settings say whether
// the print dialog shows (set_print_dialog reads them).
// PageFirst: the dataset of the page shown goes to its first record before the template loads (the page's buttons);
// AsItStands: every dataset stays on its record (a script's printreport and previewreport).
enum class ReportStart { PageFirst, AsItStands };
// A label prints without a preview of its own (`withPreview` false): the message of a missing printer then
// offers only the print dialog's way to a PDF file.
void print_report(const QString &name, ReportStart start = ReportStart::PageFirst, bool withPreview = true);
void preview_report(const QString &name, ReportStart start = ReportStart::PageFirst);
void design_report(const QString &name);
// The print dialog shows before printing exactly when "Show Printer Dialog Before Printing" is ticked.
void set_print_dialog();
inline std::function<bool()> print_dialog_wanted;   // the settings frame's check box; unset: off
// Where a report file went ("Printed to ...", "Exported to ..."): the main window's status bar.
inline std::function<void(const QString &text)> report_status;
// The message of a print without a printer and without the print dialog: how to get a PDF file instead (through
// the report's Preview only where the report has one).
QString no_printer_message(bool withPreview = true);

// Restores, whatever the report did (also when the engine failed): the report flags, the bookmarks of the master
// dataset and of CalibrationHeaderQuery, and the report component's printer.
class ReportScope
{
public:
    ReportScope();
    ~ReportScope();
    ReportScope(const ReportScope &) = delete;
    ReportScope &operator=(const ReportScope &) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};
