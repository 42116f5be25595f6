// The main window's pages and grids, files, reports, the scan dialog and the beep.
#include "app/scripting/CalibrationScript.h"
#include "app/scripting/HostRoutines.h"
#include "app/scripting/ScriptHostHooks.h"

#include "app/common/ShellOpen.h"
#include "app/data/DataUnit1.h"
#include "app/data/TarnwickTypes.h"

#include <QApplication>
#include <QFileInfo>

namespace CalibrationScript::routines {

namespace {

constexpr int ShellHidden = 0;   // SW_HIDE

// A report template named by a script: a bare name from the user data folder. "" when there is nothing to show.
QString report_file(const QString &name)
{
    if (name.isEmpty())
        return QString();
    const QString path = in_user_data_folder(name);
    return QFileInfo::exists(path) ? path : QString();
}

}  // namespace

double doevents()
{
    QCoreApplication::processEvents();
    return 0;
}

double refresh()
{
    if (script_hooks::refresh_page)
        for (const int page : {mpFindGage, mpOverdue, mpCheckIn})
            script_hooks::refresh_page(page);
    return 0;
}

// The program gets the second argument as its one argument (the quotes only mark where it begins and ends).
double executefile()
{
    const QString parameters = QStringLiteral("\"") + str_arg(2, 2) + QStringLiteral("\"");
    return ShellOpen(str_arg(2, 1), parameters, QString(), ShellHidden) > 32 ? True : False;
}

void scan_s(QString &result)
{
    if (script_hooks::scanned_code)
        result = script_hooks::scanned_code();
}

double setpage()
{
    if (script_hooks::go_to_page)
        script_hooks::go_to_page(int(qBound(qint64(-1), trunc_arg(1, 1), qint64(99))));
    return 0;
}

// Grid 1 the Overdue list, 2 the Check-In list, any other number the gage list. Whole value, case-sensitive.
double locaterow()
{
    if (!DataModule1)
        return False;
    DataModule1->ensure_loaded();
    const qint64 which = trunc_arg(3, 3);
    const int grid = which == 1 || which == 2 ? int(which) : 0;
    DataSource &source = grid == 1   ? DataModule1->OverdueDataSource
                         : grid == 2 ? DataModule1->GageLogDataSource
                                     : DataModule1->MasterDataSource;
    Dataset *data = source.dataset();
    const QString field = str_arg(3, 1);
    if (!data || !data->isActive() || data->fieldIndex(field) < 0)
        return False;
    if (!data->locate(field, {str_arg(3, 2)}))
        return False;
    if (script_hooks::select_grid_row)
        script_hooks::select_grid_row(grid, data->recNo());
    return True;
}

double printreport()
{
    const QString path = report_file(str_arg(1, 1));
    if (!path.isEmpty() && script_hooks::print_report)
        script_hooks::print_report(path);
    return 0;
}

double previewreport()
{
    const QString path = report_file(str_arg(1, 1));
    if (!path.isEmpty() && script_hooks::preview_report)
        script_hooks::preview_report(path);
    return 0;
}

double beep()
{
    QApplication::beep();
    return 0;
}

}  // namespace CalibrationScript::routines
