#pragma once

#include <QStringList>

class Dataset;
class GridView;
class MainWindowServices;

// Editors of the two displayed-field grids of the settings frame (over gagecolumns and calibrationcolumns): the
// FieldName column offers the field names it may name, the ListItems column (one drop-down value a line) opens a
// memo editor.

// The fields of a dataset in alphabetical order (without regard to case): the FieldName drop-down's values.
QStringList sorted_field_names(const Dataset &dataset);

// The FieldName drop-downs: the gage dataset's field names for gagecolumns, the calibration history's for
// calibrationcolumns. Run at start and after every column change.
void set_fieldname_dropdowns(GridView *gageFields, GridView *calibrationFields);

// The ListItems column of both grids gets the drop-down memo editor.
void set_list_items_columns(GridView *gageFields, GridView *calibrationFields);

// Both of the above on the settings frame's two grids, once they are bound to the connected database.
void setup_displayed_field_grids(MainWindowServices &form);
