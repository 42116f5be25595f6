#pragma once

#include <QString>

#include <functional>

// Where the units behind the settings frame's buttons plug in. Each hook is empty until the unit that provides it
// sets it; a button whose hook is empty does nothing, a text hook that is empty leaves the text as it is.
namespace frame_hooks {

// Database administration: the displayed-field rows, the columns of the gage and calibration tables, cleaning and
// compacting the database.
inline std::function<void()> AddGageFieldButtonClick;
inline std::function<void()> DeleteGageFieldButtonClick;
inline std::function<void()> AddCalibrationFieldButtonClick;
inline std::function<void()> DeleteCalibrationFieldButtonClick;
inline std::function<void()> AddDatabaseFieldButtonClick;
inline std::function<void()> DeleteDatabaseFieldButtonClick;
inline std::function<void()> CleanDatabaseButtonClick;

// The report designer for an "Edit" button: `kind` is the button's Tag (the report kind: 0 overdue, 1 gage,
// 3 calibration, 4 check-out, 99 label, 103 calibration history), `name` the text of the report's edit.
inline std::function<void(int kind, const QString &name)> edit_report;

}  // namespace frame_hooks
