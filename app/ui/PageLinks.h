#pragma once

#include "app/data/CheckOutOperations.h"
#include "app/data/DataUnit1Security.h"

#include <QVariantList>

#include <functional>

// Where one page of the window asks another for something. Pages never include each other: the page that asks calls
// a hook here, and the window, which builds the pages, fills the hooks with the page that answers. A hook that is
// empty (no window built yet) answers as an absent page does.
namespace page_links {

// Edit Gage: hands its typed rows over to their records (false when one was refused), and whether rows are typed.
inline std::function<bool()> hand_over_gage_rows;
inline std::function<bool()> gage_rows_typed;

inline bool gage_rows_handed_over() { return !hand_over_gage_rows || hand_over_gage_rows(); }
inline bool has_typed_gage_rows() { return gage_rows_typed && gage_rows_typed(); }

// Calibration: the popup's "Delete Row" of the history grid, and the editor rows read again after the calibration
// columns changed.
inline std::function<void()> delete_calibration_history_row;
inline std::function<void()> calibration_columns_changed;
// Calibration: its editor's unsaved input settled before something empties or reloads it (false: the command stops).
inline std::function<bool()> settle_calibration;

inline bool calibration_settled() { return !settle_calibration || settle_calibration(); }

// Check-out: the status command on gages given by key, as the check-out commands run it (false when not every gage
// was done or there are no commands).
inline std::function<bool(const QVariantList &keys, TStatusCommand command, int status, TPermission permission)>
    run_status_command_on_gages;

}  // namespace page_links
