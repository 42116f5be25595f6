#include "app/ui/reports/ReportButtons.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/Reports.h"
#include "app/data/TarnwickTypes.h"
#include "app/scripting/ScriptHostHooks.h"
#include "app/ui/Commands.h"
#include "app/ui/FrameHooks.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/PendingEdits.h"
#include "app/ui/reports/ReportDesign.h"
#include "app/ui/StartupHooks.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridView.h"
#include "platform/report/Report.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>

namespace {

void set_icon_master(DataSource *source)
{
    DataModule1->IconDataset.setMasterSource(source, QStringLiteral("CheckedOut"), QStringLiteral("StatusNumber"));
}

// The grids the report datasets walk.
ReportViews views_of(MainWindowServices &form)
{
    // The window may go before the data module: a grid that is gone walks nothing.
    auto rows = [](GridView *grid) {
        return [view = QPointer<GridView>(grid)] { return view ? view->visibleSourceRows() : std::vector<int>(); };
    };
    ReportViews views;
    views.overdueRows = rows(form.cxOverdueGridDBTableView1);
    views.findGageRows = rows(form.cxFindGageGridDBTableView1);
    views.historyRows = rows(form.cxCalibrationHistoryGridDBTableView1);
    views.checkInRows = rows(form.cxCheckinGridDBTableView1);
    QPointer<GridView> history = form.cxCalibrationHistoryGridDBTableView1;
    views.historySelectedRows = [history] { return history ? history->selectedSourceRows() : QList<int>(); };
    views.serialLabelFields = [window = QPointer<MainWindowServices>(&form)] {
        return window ? QStringList{window->Settings.SNItem1Field, window->Settings.SNItem2Field} : QStringList();
    };
    return views;
}

QToolButton *reports_dropdown(const MainWindowServices &form)
{
    return form.findChild<QToolButton *>(QStringLiteral("ReportsDropdown"));
}

// Handlers run from the event loop: a database error is shown, never thrown through the loop.
void guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const DbError &error) {
        message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
    }
}

// Every dataset a report walks comes back to the record it stood on (a script goes on from there).
class KeepRecords
{
public:
    KeepRecords()
    {
        TDataModule1 &m = *DataModule1;
        for (Dataset *dataset : {&m.MasterTable, &m.OverDueTable, &m.GageLogTable, &m.CalibrationHeaderQuery})
            if (dataset->isActive())
                marks_.append({dataset, dataset->bookmark()});
    }
    ~KeepRecords()
    {
        for (const auto &[dataset, mark] : marks_) {
            try {
                if (dataset->isActive() && dataset->bookmarkValid(mark))
                    dataset->gotoBookmark(mark);
            } catch (const DbError &) {
                // a record that cannot be reached again is left where the report left it
            }
        }
    }
    KeepRecords(const KeepRecords &) = delete;
    KeepRecords &operator=(const KeepRecords &) = delete;

private:
    QList<std::pair<Dataset *, Dataset::Bookmark>> marks_;
};

// A script's print or preview: what was typed is stored first; the datasets stay where the script put them.
void script_report(const QString &path, bool preview)
{
    guarded([&] {
        if (!DataModule1 || !pending_edits::store_edits())
            return;
        KeepRecords keep;
        ReportScope scope;
        preview ? preview_report(path, ReportStart::AsItStands) : print_report(path, ReportStart::AsItStands);
    });
}

void calibration_report(MainWindowServices &form, bool preview)
{
    const auto *historyRadio = form.findChild<QRadioButton *>(QStringLiteral("HistoryPrintRadio"));
    const bool history = historyRadio && historyRadio->isChecked();
    GridView *view = form.cxCalibrationHistoryGridDBTableView1;
    if (!history && (!view || view->selectedSourceRows().isEmpty())) {
        message_box(QStringLiteral("No calibration history row selected"), QString(), mkInformation);
        return;
    }
    TDataModule1 &m = *DataModule1;
    // The preview shows the gage of the calibration: the Find Gage dataset moves to it (and is not moved back).
    if (preview && m.CalibrationHeaderQuery.isActive() && !m.CalibrationHeaderQuery.isEmpty() && m.MasterTable.isActive())
        m.MasterTable.locate(QStringLiteral("gage_id"), {m.CalibrationHeaderQuery.fieldByName(QStringLiteral("gage_id")).value()});
    ReportScope scope;   // flags and bookmarks come back whatever the report does
    const QString name = history ? form.Settings.CalibrationHistoryReport : form.Settings.CalibrationReport;
    (history ? TarnwickTypes::report_calibration_history : TarnwickTypes::report_single_calibration) = true;
    preview ? preview_report(name) : print_report(name);
}

// The list reports of the Overdue, Find Gage and Check-In pages: the status list follows the page's gages.
void page_report(MainWindowServices &form, int page, bool preview)
{
    TDataModule1 &m = *DataModule1;
    const bool overdue = page == mpOverdue, gages = page == mpFindGage;
    set_icon_master(overdue ? &m.OverdueDataSource : gages ? &m.MasterDataSource : &m.GageLogDataSource);
    const QString name = overdue ? form.Settings.OverDueReport
                         : gages ? form.Settings.GageReport
                                 : form.Settings.CheckOutReport;
    preview ? preview_report(name) : print_report(name);
}

void custom_report(MainWindowServices &form, bool preview)
{
    const QString name = selected_report(form);
    if (name.isEmpty()) {
        message_box(QStringLiteral("Need Report Filename"), QString(), mkInformation);
        return;
    }
    preview ? preview_report(name) : print_report(name);
}

}  // namespace

void PrintOverdueButtonClick(MainWindowServices &form) { page_report(form, mpOverdue, false); }
void PreviewOverdueButtonClick(MainWindowServices &form) { page_report(form, mpOverdue, true); }
void PrintGageButtonClick(MainWindowServices &form) { page_report(form, mpFindGage, false); }
void PreviewGageButtonClick(MainWindowServices &form) { page_report(form, mpFindGage, true); }
void PrintCalibrationButtonClick(MainWindowServices &form) { calibration_report(form, false); }
void PreviewCalibrationButtonClick(MainWindowServices &form) { calibration_report(form, true); }
void CheckinPrintButtonClick(MainWindowServices &form) { page_report(form, mpCheckIn, false); }
void CheckinPreviewButtonClick(MainWindowServices &form) { page_report(form, mpCheckIn, true); }
void CustReportPrintClick(MainWindowServices &form) { custom_report(form, false); }
void CustReportPreviewClick(MainWindowServices &form) { custom_report(form, true); }

void PrintLabelButtonClick(MainWindowServices &form)
{
    const QString name = form.Settings.LabelReport;
    if (name.isEmpty())
        return;
    ReportScope scope;   // flags, bookmarks and the printer come back whatever the report does
    TarnwickTypes::report_single_calibration = true;
    // The settings frame's choice, which its controls keep in the window's settings.
    if (!form.Settings.LabelPrinter.isEmpty())
        report_components().frxReport1->setPrinterName(form.Settings.LabelPrinter);
    print_report(name, ReportStart::PageFirst, false);
}

void fill_report_list(MainWindowServices &form)
{
    QToolButton *dropdown = reports_dropdown(form);
    if (!dropdown)
        return;
    delete dropdown->menu();
    auto *menu = new QMenu(dropdown);
    menu->setObjectName(QStringLiteral("ReportsMenu"));
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    const QStringList files = QDir(ProductCodes::UserDataPath)
                                  .entryList({QStringLiteral("*.fr3")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &file : files) {
        QAction *action = menu->addAction(file);
        action->setCheckable(true);
        group->addAction(action);
        action->setObjectName(QStringLiteral("ReportsMenuItem"));
        commands::connect(action, dropdown, [dropdown, file] { dropdown->setText(file); });
    }
    dropdown->setMenu(menu);
    dropdown->setPopupMode(QToolButton::InstantPopup);
    dropdown->setText(QStringLiteral("Reports"));
}

QString selected_report(const MainWindowServices &form)
{
    const QToolButton *dropdown = reports_dropdown(form);
    if (!dropdown || !dropdown->menu())
        return {};
    for (const QAction *action : dropdown->menu()->actions())
        if (action->isChecked())
            return action->text();
    return {};
}

void select_report(MainWindowServices &form, const QString &name)
{
    QToolButton *dropdown = reports_dropdown(form);
    if (!dropdown || !dropdown->menu())
        return;
    for (QAction *action : dropdown->menu()->actions())
        if (action->text() == name)
            action->trigger();
}

void install_report_buttons(MainWindowServices &form)
{
    report_views = views_of(form);
    print_dialog_wanted = [window = QPointer<MainWindowServices>(&form)] {
        return window && window->Settings.UsePrintDialog;   // "Show Printer Dialog Before Printing", as it stands
    };
    report_status = [window = QPointer<MainWindowServices>(&form)](const QString &text) {
        if (window)
            window->set_status_text(1, text);
    };
    const std::pair<const char *, void (*)(MainWindowServices &)> buttons[] = {
        {"PrintOverdueButton", PrintOverdueButtonClick},     {"PreviewOverdueButton", PreviewOverdueButtonClick},
        {"PrintGageButton", PrintGageButtonClick},           {"PreviewGageButton", PreviewGageButtonClick},
        {"PrintCalibrationButton", PrintCalibrationButtonClick}, {"PreviewCalibrationButton", PreviewCalibrationButtonClick},
        {"CheckinPrintButton", CheckinPrintButtonClick},     {"CheckinPreviewButton", CheckinPreviewButtonClick},
        {"CustReportPrint", CustReportPrintClick},           {"CustReportPreview", CustReportPreviewClick},
        {"PrintLabelButton", PrintLabelButtonClick},
    };
    for (const auto &[name, handler] : buttons)
        if (auto *button = form.findChild<QAbstractButton *>(QLatin1String(name)))
            // The report shows what was typed, stored: the command table stores it first.
            commands::connect(button, &form, [&form, handler = handler] { guarded([&] { handler(form); }); });
    // Scripts print and preview through the same operations, and every dataset stays on its record (the script
    // goes on with it); hooks set already (tests) stay.
    if (!script_hooks::print_report)
        script_hooks::print_report = [](const QString &path) { script_report(path, false); };
    if (!script_hooks::preview_report)
        script_hooks::preview_report = [](const QString &path) { script_report(path, true); };
    // The settings frame's "Edit" buttons; a hook set already (tests) stays.
    if (!frame_hooks::edit_report)
        frame_hooks::edit_report = [](int kind, const QString &name) {
            guarded([&] { EditOverdueReportButtonClick(kind, name); });
        };
    // The list of the program's one main window; a hook set already (tests) stays.
    if (!startup_hooks::fill_report_list)
        startup_hooks::fill_report_list = [] {
            if (MainWindow)
                fill_report_list(*MainWindow);
        };
}
