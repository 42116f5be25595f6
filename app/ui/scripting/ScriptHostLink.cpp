/*
 * Lends the script engine and the start and close hooks the calibration script's life cycle and
 * the main window's pages, refreshes and grid rows. Each hook is filled only while it is empty, so
 * one set before this call is kept.
 */
#include "app/ui/scripting/ScriptHostLink.h"

#include "app/scripting/CalibrationScript.h"
#include "app/scripting/ScriptHostHooks.h"
#include "app/ui/Commands.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/StartupHooks.h"
#include "platform/grid/GridView.h"

void install_script_host()
{
    CalibrationScript::install_calibration_script();
    if (!startup_hooks::compile_default_script)
        startup_hooks::compile_default_script = [] { CalibrationScript::compile_default_script(); };
    if (!startup_hooks::free_script_engine)
        startup_hooks::free_script_engine = [] { CalibrationScript::free_script_engine(); };
    if (!script_hooks::before_run)
        script_hooks::before_run = [] { return commands::before(QStringLiteral("ScriptRun")); };
    if (!script_hooks::refresh_page)
        script_hooks::refresh_page = [](int page) {
            // Until the main window exists, a refresh asked for by a script does nothing.
            if (MainWindow)
                MainWindow->refresh_grid(page, false);
        };
    if (!script_hooks::go_to_page)
        script_hooks::go_to_page = [](int page) {
            if (MainWindow)
                MainWindow->go_to_page(page);
        };
    if (!script_hooks::select_grid_row)
        script_hooks::select_grid_row = [](int grid, int row) {
            if (!MainWindow)
                return;
            // Grid 1 is the overdue list and 2 the check-in list; any other number, such as 0 or
            // 7, selects the Find Gage grid's row.
            GridView *view = grid == 1   ? MainWindow->cxOverdueGridDBTableView1
                             : grid == 2 ? MainWindow->cxCheckinGridDBTableView1
                                         : MainWindow->cxFindGageGridDBTableView1;
            if (view)
                view->setFocusedSourceRow(row, true);
        };
}
