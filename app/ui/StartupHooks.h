#pragma once

#include <functional>

// Where later parts of the program plug into the main window's start, navigation and close. Each hook is empty
// until the unit that provides it sets it at start; an empty hook is skipped.
namespace startup_hooks {

// After a successful login at start, in this order: create the script engine and compile calscript.bas from the
// user data folder; load the chosen language; list the custom reports.
inline std::function<void()> compile_default_script;
inline std::function<void()> load_language;
inline std::function<void()> fill_report_list;
// The headless "/sendmail" run: send the overdue e-mail; true when it was sent.
inline std::function<bool()> send_overdue_email;

// Unsaved Edit Gage changes: save them, or drop the editor's pending cell edit.
inline std::function<void()> post_edit_gage;
inline std::function<void()> cancel_gage_cell_edit;
// The Edit Gage page is shown, coming from `fromPage`: locate that page's row and show the gage's picture.
inline std::function<void(int fromPage)> show_edit_gage;
// The Edit Gage editor's rows are built again from the displayed-field settings (part of setting up the grids).
inline std::function<void()> build_edit_gage_rows;
// The Calibration page is shown: load test points and calibration headers, show the gage.
inline std::function<void()> show_calibration;
// The grids are bound to the connected database: captions, editors and editor rows from the displayed-field
// settings, label colours.
inline std::function<void()> setup_grids;

// Layouts: the window on first show, the grids and the window when closing.
inline std::function<void()> load_window_layout;
inline std::function<void()> store_grid_layouts;
inline std::function<void()> save_window_layout;

// Closing: free the script engine.
inline std::function<void()> free_script_engine;

}  // namespace startup_hooks
