#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>

// Process-wide state shared by the units of the application. Plain values read and written directly; everything
// runs on the user-interface thread, so nothing is locked.

enum TDatabaseType { dtAccess = 0, dtOdbc = 1, dtUserGroups = 2 };
enum TMainPage { mpOverdue = 0, mpFindGage = 1, mpEditGage = 2, mpCalibration = 3, mpCheckIn = 4 };
enum TSqlDialect { sdAccess = 0, sdMySql = 2, sdSqlServer = 3, sdOracle = 4 };

namespace TarnwickTypes {

inline bool gage_edited = false;                 // the Edit Gage page holds unsaved changes
inline bool calibration_edited = false;          // the calibration editor changed since the last save
inline bool status_edited = false;               // the last Edit Gage change was in the status row
inline bool no_database = false;                 // the connection failed; stays set until the process ends
inline int database_type = dtAccess;             // TDatabaseType, from the settings key DatabaseType
inline bool posting_blocked = false;             // post_if_editing has posted since the last page change
inline bool pages_enabled = false;               // go_to_page may switch pages
inline bool startup_done = false;                // the main window's creation reached the login step
inline bool calibrate_allowed = true;            // permission "Calibrate" as last applied
inline bool report_single_calibration = false;   // the next calibration report covers one calibration
inline bool report_calibration_history = false;  // the next calibration report is the history
inline quint16 start_year = 2011;                // first year of the label-colour cycle (2011..2050)
inline std::array<QColor, 5> year_colors{QColor(Qt::black), QColor(Qt::black), QColor(Qt::black),
                                         QColor(Qt::black), QColor(Qt::black)};
inline int color_cycle_length = 4;               // 5 when the first and fifth year colours differ
inline bool layout_ready = false;                // the main window has been shown once
inline bool status_list_changed = false;         // the settings save must rewrite section Icons
inline bool recompile_default_script = false;    // another script replaced the default one in the engine
inline bool mail_log_enabled = false;            // settings key UseMailLog
inline QDate overdue_horizon;                    // a due date before it is overdue (kept as a date, never as text)
inline QString current_field_name;               // field of the grid cell or editor row last clicked
inline int report_row_index = 0;                 // running row of the report dataset being walked
inline int report_row_count = 0;                 // rows of the grid's filtered view at the report's start
inline int current_page = mpOverdue;             // TMainPage shown (the old one while a change runs)
inline int new_page = mpOverdue;                 // TMainPage just chosen, during a page change
inline int previous_page = mpOverdue;            // TMainPage the user came from
inline int remembered_gage_id = 0;               // gage_id that refresh_grid locates again
inline QString serial_prefix;                    // settings key PrefixString; a final "~" stands for a blank
inline int database_type_at_start = dtAccess;    // database_type when the program started
inline bool use_pictures = false;                // settings key UsePictures (default true once read)
inline QString language_file_at_save;            // language file chosen at the last settings save
inline int sql_dialect = sdAccess;               // TSqlDialect of the connection
inline bool auto_save = false;                   // settings key AutoSave, read at start only

}  // namespace TarnwickTypes
