#pragma once

#include <QString>

#include <functional>

// What the script host reaches through others: the main window, the report engine and the scan dialog. Each hook is
// empty until the unit that provides it sets it; a built-in whose hook is empty does nothing (and answers 0 or "").
namespace script_hooks {

// The main window: refresh_grid of a page without reopening; go_to_page; focus and select a grid's row after the
// host located it in the grid's dataset (grid 1 Overdue, 2 Check-In, anything else Find Gage; row is the
// dataset's visible position).
inline std::function<void(int page)> refresh_page;
inline std::function<void(int page)> go_to_page;
inline std::function<void(int grid, int row)> select_grid_row;

// The report engine: print (with the print-dialog setting) or preview the report template at `path`. The host
// calls them only for a file that exists.
inline std::function<void(const QString &path)> print_report;
inline std::function<void(const QString &path)> preview_report;

// Before a script runs: what the user typed is stored (false: it could not be, the user was told, and the script
// does not run). Empty: the script runs.
inline std::function<bool()> before_run;

// The scan dialog: the code last scanned (the text of its edit box).
inline std::function<QString()> scanned_code;

}  // namespace script_hooks
