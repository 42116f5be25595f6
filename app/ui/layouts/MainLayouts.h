#pragma once

// app/ui/layouts: shared by every page - the per-user layouts of the window and its grids, the page splitters, how
// a grid is bound to its data and how its columns are set up, the guard that keeps reads open. Uses the top of
// app/ui and the other shared folders, never a page.

#include <QSize>
#include <QString>

class GridView;
class MainWindowServices;

// The main window's side of the layouts: each user's grids, window size and splitter bars, read after login and at
// every show, written at closing; and the bounds that keep the three bars on their pages.

// Where a bar may stand, given where it was asked to go. Positions are in the splitter's own coordinates.
// Edit Gage bar: at least 279, but never in the last 30 pixels of the page (that bound wins).
int edit_gage_splitter_bound(int x, int clientWidth);
// Calibration upright bar: at least 229, but never in the last 30 pixels of the page panel (that bound wins).
int calibration_left_right_bound(int x, int panelWidth);
// Calibration level bar: at most the notebook's height - 120, then at least 279 (the floor wins).
int calibration_up_down_bound(int y, int notebookHeight);
// The stored window size, no larger than the screen's available area (a size of a larger screen, or of a hostile
// file, would make a window nothing can paint).
QSize window_size_on_screen(QSize stored, QSize available);
// A row caption (Edit Gage editor, calibration inspector) between kMinCaptionWidth and the width less 100.
int caption_width_bound(int captionWidth, int width);
// The inspector keeps at least 100 pixels for its values: a caption wider than that leaves is narrowed.
int inspector_caption_width(int captionWidth, int inspectorWidth);

// Sets the bounds on the three bars, connects the login, show and close hooks, the resize handling and the
// "Custom Reports" toolbar's width rule. Called once, after the window is built.
void install_layouts(MainWindowServices &form);

// The logged-in user's name as the layout files spell it ("" when nobody is logged in).
QString layout_user_name();

// The logged-in user's grid layouts on the views bound now; each view not bound yet gets its design taken and the
// user's layout once grid_view_bound says it is.
void restore_grid_layouts(MainWindowServices &form);
// The view is bound to its open dataset and its columns are set up (captions, editors, the label column).
void grid_view_bound(MainWindowServices &form, GridView *view);
bool store_grid_layouts(MainWindowServices &form);
void load_window_layout(MainWindowServices &form);
void load_splitters(MainWindowServices &form);
bool save_window_layout(MainWindowServices &form);
// The resize handling, once, as if the window had been resized: every bar is brought back into range.
void resize_main_form(MainWindowServices &form);
void adjust_edit_gage_items_splitter(MainWindowServices &form, int x);
void adjust_calibration_left_right_splitter(MainWindowServices &form, int x);
void adjust_calibration_up_down_splitter(MainWindowServices &form, int y);
