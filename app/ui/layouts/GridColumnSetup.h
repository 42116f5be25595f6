#pragma once

class GridView;
class MainWindowServices;

// Captions and editors of the main window's grid columns from the displayed-field settings, the status icon
// editors, and the label colours of the Find Gage grid and the Calibration page.

// setup_grid_columns on the Overdue, Find Gage, Check-In and Calibration History views, then setup_icon_columns on
// the Overdue, Find Gage and Check-In views (so a status column ends with the icon editor).
void setup_all_grids(MainWindowServices &form);
// Captions, memo editors and drop-down lists from gagecolumns (calibrationcolumns for the history view).
void setup_grid_columns(MainWindowServices &form, GridView *view);
// The status icon editor on the view's status columns (_ICON in the name, or CHECKEDOUT).
void setup_icon_columns(GridView *view);

// Start year, year colours and cycle length from the settings.
void apply_label_colors(MainWindowServices &form);
// The Find Gage grid's "Label" column, first, when UseColorLabels is on (once per run).
void create_label_column(MainWindowServices &form);
