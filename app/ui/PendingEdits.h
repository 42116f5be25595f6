#pragma once

// What the user typed and has not stored yet, wherever it was typed: an open cell editor of a grid (the four page
// grids, the test points), the rows of the Edit Gage editor, the calibration history's record. Every command that
// moves to another record, reads a dataset again, cancels, or changes a gage goes through here first, so that what
// was typed reaches the record it was typed into and is stored before anything moves under it.
#include <QString>

namespace pending_edits {

// What happens to the rows typed in the Edit Gage editor.
enum class GageRows {
    Store,   // handed over to the gage's record and stored with the rest
    Ask,     // "Changes have not been saved" - Save?: Yes and Cancel store them, No drops them
    Leave,   // left in the editor for the caller, who asks itself before the gage moves
};

// Every open cell editor hands its value to its record (the record goes into edit); with GageRows::Store the Edit
// Gage rows go to the gage's record too. False, with the message shown and the typed text kept, when a value does
// not fit its field.
bool hand_over_typed(GageRows gageRows = GageRows::Store);

// hand_over_typed, then every record in edit is stored. False when something could not be stored: the message is
// shown (never thrown), the edit stays pending, and the caller's command does not go on.
bool store_edits(GageRows gageRows = GageRows::Store);

// The calibration page's editor, its memo and file items and the test point results, before anything empties or
// reloads them (closing, a page change, a scan, Back and Forward, a history row chosen, a history row deleted):
// when the user put anything there since it was last filled, cleared or saved, "Calibration changes have not been
// saved" - Save Changes? (asked unless "Auto Save Gage Edits" is on): Yes and Cancel store the other pending edits
// and save it as a new calibration of the gage shown, No empties the editor and the results. True when the command
// may go on; false when something could not be stored (the message was shown, what was typed stays).
bool settle_calibration_editor();

// Before a command that moves the record of the Edit Gage rows or of the calibration editor: the calibration editor
// settled, the Edit Gage rows asked about with the command's question (Yes and Cancel save them, No drops them, and
// with auto_save they are saved unasked), everything else typed stored. False when the command must not go on: a
// save failed (shown) or a value does not fit.
bool ask_first(const QString &title = QStringLiteral("Changes have not been saved"),
               const QString &body = QStringLiteral("Save?"));

}  // namespace pending_edits
