#include "app/ui/ScriptHostLink.h"

#include "app/ui/MainUnit.h"
#include "platform/grid/GridView.h"
#include "script/host/CalibrationScript.h"
#include "script/host/ScriptHostHooks.h"

void install_script_host()
{
    CalibrationScript::install_calibration_script();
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
            GridView *view = grid == 1   ? MainForm->cxOverdueGridDBTableView1
                             : grid == 2 ? MainForm->cxCheckinGridDBTableView1
                                         : MainForm->cxFindGageGridDBTableView1;
            if (view)
                view->setFocusedSourceRow(row, true);
        };
}
