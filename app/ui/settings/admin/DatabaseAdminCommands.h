#pragma once

// app/ui/settings/admin: the database administration of the settings frame - displayed fields, adding and
// dropping columns, cleaning and compacting. Part of the settings folder; the Calibration page's editor rows are
// rebuilt through app/ui/PageLinks.h.

#include "app/data/DatabaseAdmin.h"
#include "app/data/SqlDialect.h"

#include <QString>

#include <functional>

class MainWindowServices;

// The administration commands of the settings pages "Settings - Database", "Settings - Calibration" and
// "Settings - Tables": displayed-field rows, adding and dropping a column of the gage or calibration table, "Clean
// Database" and compacting. Every question goes through message_box; a database error is shown, the datasets are
// read again, and the command ends without leaving anything half-changed. The buttons' controls are read by the
// caller and passed in, so the commands run the same from the settings frame and from tests.

// Where other units plug in; an empty hook is skipped. The Edit Gage editor is rebuilt through
// startup_hooks::build_edit_gage_rows.
namespace admin_hooks {
// The field-name drop-downs of the settings frame (set_fieldname_dropdowns on its two displayed-field grids, and the
// field lists of its S/N display).
inline std::function<void()> set_fieldname_dropdowns;
// Closes the settings view, as a click of the File button from the program does.
inline std::function<void()> close_settings_view;
}  // namespace admin_hooks

// What the "Add or Delete Fields" group holds when a button is pressed.
struct FieldRequest
{
    DatabaseAdmin::AdminTable table = DatabaseAdmin::GageTable;   // GageDataTableRadio / CalibrationDataTableRadio
    QString name;                                                 // GageDataFieldName
    SqlDialect::AddedFieldType type = SqlDialect::ftText50;       // the checked type radio
};

// "Add Item" and "Delete Item" of the two displayed-field grids.
void AddGageFieldButtonClick();
void DeleteGageFieldButtonClick();
void AddCalibrationFieldButtonClick();
void DeleteCalibrationFieldButtonClick();

// "Add Field" and "Delete Field".
void AddDatabaseFieldButtonClick(MainWindowServices &form, const FieldRequest &request);
void DeleteDatabaseFieldButtonClick(MainWindowServices &form, const FieldRequest &request);

// "Clean Database": asks, cleans, shows the summary, then offers compacting on a database file.
void CleanDatabaseButtonClick(MainWindowServices &form);
// Connects the commands to the settings frame's buttons (frame_hooks), the frame's controls giving the request.
void install_database_admin(MainWindowServices &form);

// Compacts the open database file (every dataset closed meanwhile, then opened again); errors are shown.
void compact_database_file();
