/*
 * Connects the script engine's hooks to the main window. It installs the calibration script, then
 * fills each startup and script hook that is still empty and leaves any hook already set in place.
 * Each window hook checks MainForm when it is called, so a call made before the window is created
 * or after it is destroyed does nothing.
 */
#include "app/ui/ScriptHostLink.h"

#include "app/scripting/CalibrationScript.h"
#include "app/scripting/ScriptHostHooks.h"
#include "app/ui/MainUnit.h"
#include "app/ui/StartupHooks.h"
#include "platform/grid/GridView.h"

void install_script_host()
{
    CalibrationScript::install_calibration_script();
    if (!startup_hooks::compile_default_script)
        startup_hooks::compile_default_script = [] { CalibrationScript::compile_default_script(); };
    if (!startup_hooks::free_script_engine)
        startup_hooks::free_script_engine = [] { CalibrationScript::free_script_engine(); };
    if (!script_hooks::refresh_page)
        script_hooks::refresh_page = [](int page) {
            if (MainForm)
                MainForm->refresh_grid(page, false);
        };
    if (!script_hooks::go_to_page)
        script_hooks::go_to_page = [](int page) {
            if (MainForm)
                MainForm->go_to_page(page);
        };
    if (!script_hooks::select_grid_row)
        script_hooks::select_grid_row = [](int grid, int row) {
            if (!MainForm)
                return;
            // Grid 1 is the overdue grid, 2 the check-in grid, and any other number the find-gage
            // grid.
            GridView *view = grid == 1   ? MainForm->cxOverdueGridDBTableView1
                             : grid == 2 ? MainForm->cxCheckinGridDBTableView1
                                         : MainForm->cxFindGageGridDBTableView1;
            if (view)
                view->setFocusedSourceRow(row, true);
        };
}
