// The command table: every command a user can start, by the name of what starts it, with what it does first to
// what was typed and not stored yet. A button, item or shortcut the window gains is declared here, or the test that
// walks the window fails.
#include "app/ui/Commands.h"

namespace commands {

namespace {

constexpr Before S = Before::Store;
constexpr Before A = Before::Ask;
constexpr Before N = Before::Nothing;

constexpr Command kTable[] = {
    // The window: page tabs, closing, the File button, the quick access bar, the shortcuts.
    {"AdvToolBarPager1", A},   // a page tab (or a command showing another page)
    {"MainFormClose", S},      // closing the window: it stores itself, a save that fails there offers to discard
    {"AdvShapeButton1", A, "Edit Gage changes have not been saved", "Save Changes?"},   // the File button
    {"AdvToolBarButton1", N},  // shows the scan window
    {"RefreshShortcut", S},    // F5
    {"ScanShortcut", N},       // Ctrl+F: shows the scan window
    {"ScriptRun", S},          // a script, from the scan window or a calibration

    // The grids' own commands: header clicks and menu, the group-by box, the filter row and box.
    {"GridHeaderClick", S},
    {"GridHeaderMenu", S},
    {"GridGroupByBox", S},
    {"GridFilterRow", S},
    {"GridFilterBox", S},
    {"GridRowKey", S},   // Insert and Ctrl+Del in a grid
    // An editor row's own parts: they type into the row, as the keyboard does.
    {"InspectorMemoButton", N},
    {"InspectorDateButton", N},
    {"InspectorCalendar", N},

    // Overdue.
    {"PrintOverdueButton", S},
    {"PreviewOverdueButton", S},
    {"RecalibrateButton", S},
    {"EditOverdueButton", S},
    {"OverDueFilterButton", S},
    {"OverDueGroupButton", S},
    {"RefreshOverdueButton", S},
    {"OverdueEditGagePopup", S},
    {"OverduePicturePopup", N},
    {"OverdueRefreshGridPopup", S},
    {"OverdueCalibrationPopup", S},
    {"OverdueRunHyperlinkPopup", N},
    {"OverdueCheckOutPopup", S},
    {"OverdueOutforCalibrationPopup", S},
    {"OverdueGridDoubleClick", S},   // opens the Calibration page of the row's gage

    // The Filter and Clear Groups drop-downs of the Overdue, Find Gage and Check-In pages.
    {"FilterRow", N},
    {"FilterQuery", N},
    {"ClearFilter1", S},
    {"ClearSorting1", S},
    {"ShowGroupHeader1", N},
    {"ClearGroups1", S},

    // Find Gage.
    {"PrintGageButton", S},
    {"PreviewGageButton", S},
    {"FilterFindGage", S},
    {"ClearGroupsButton", S},
    {"CheckOutButton", S},
    {"DeleteRowButton", S},
    {"EditGridButton", S},
    {"EditGageButton", S},
    {"FindGageRefreshGridButton", S},
    {"ShowPictureButton", N},
    {"FindGageDeleteRowPopup", S},
    {"FindGageEditGagePopup", S},
    {"FindGageCheckOutPopup", S},
    {"FindGageOutforCalibrationPopup", S},
    {"FindGagePermanentMachinePopup", S},
    {"FindGageEditGridPopup", S},
    {"FindGageShowPicturePopup", N},
    {"FindGageRefreshGridPopup", S},
    {"FindGageCheckInPopup", S},
    {"FindGageRunHyperlinkPopup", N},
    {"GridMemoOrPicture", N},   // double click on a memo or picture cell: its dialog, on the record clicked
    // The Check Out drop-down: a status for the selected gages.
    {"CheckoutItem", S},
    {"CheckoutItem1", S},
    {"CheckoutItem2", S},
    {"CheckoutItem3", S},
    {"CheckoutItem4", S},
    {"CheckoutItem5", S},
    {"CheckoutItem6", S},
    {"CheckoutItem7", S},
    {"CheckoutItem8", S},
    {"CheckoutItem9", S},

    // Edit Gage: the editor's own commands change only its record; moving to another gage asks.
    {"GenerateSerialButton", N},
    {"CopytoNewGageButton", S},
    {"AddNewGageButton", S},
    {"CancelEditsButton", N},   // drops what was typed: the command itself
    {"SaveChangesButton", N},   // stores what was typed: the command itself
    {"BackGageButton", A, "Edit Gage changes have not been saved", "Save Changes?"},
    {"ForwardGageButton", A, "Edit Gage changes have not been saved", "Save Changes?"},
    {"InspectorGetFilenamePopup", S},
    {"InspectorRunHyperlinkPopup", N},
    {"InspectorShowPicturePopup", N},
    {"TestPointDeleteRowPopup", S},
    {"TestPointAddRowPopup", S},

    // Calibration.
    {"PrintCalibrationButton", S},
    {"PreviewCalibrationButton", S},
    // Back, Forward and a history row settle the calibration editor themselves: after a save they stay on the gage,
    // or keep the clicked row by its key, as the history is read again.
    {"CalibrationBackButton", S},
    {"CalibrationForwardButton", S},
    {"PrintLabelButton", S},
    {"SaveNewCalibrationButton", S},
    {"AdvToolBarButton2", N},   // Show Picture
    {"MemoButton", N},
    {"HistoryRowClick", S},   // a history row clicked (Ctrl: its values into the editor)
    {"RunHyperlink1", N},
    {"GetFilename1", S},
    {"DeleteRowCalibrationHistoryPopup", S},
    {"CalibrationHistoryEditGridPopup", S},

    // Check-In.
    {"CheckinPrintButton", S},
    {"CheckinPreviewButton", S},
    {"CheckinRefreshButton", S},
    {"CheckinButton", S},
    {"AdvGlowButton2", N},   // Scan: shows the scan window
    {"CheckInFilterButton", S},
    {"CheckInGroupsButton", S},
    {"CustReportPreview", S},
    {"CustReportPrint", S},
    {"ReportsDropdown", N},   // opens the list of reports
    {"ReportsMenuItem", N},   // chooses a report of the list

    {"SinglePrintRadio", N},   // which calibration report: a choice
    {"HistoryPrintRadio", N},
    {"FocusButton", N},   // hidden: takes the focus, so that an editor hands its value over
    {"FocusCalibrationButton", N},
    // The activation question's answers (the command that asked goes on with them).
    {"Button1", N},
    {"Button2", N},
    {"Button3", N},

    // The scan window.
    {"BitBtn3", A, nullptr, nullptr},   // Find and the other scan actions: asks when the scanned gage is another
    {"BitBtn1", N},   // empties the code typed
    {"BitBtn2", N},   // closes the scan window
    {"ScanFind", N},  // the scan action: a choice
    {"ScanCheckin", N},
    {"ScanCheckout", N},
    {"ScanEdit", N},
    {"ScanCalibrate", N},

    // The settings view (the File button's menu). Its items show a page of settings, help or the about box.
    {"SettingsDatabase", N},
    {"SettingsCalibration", N},
    {"SettingsReports", N},
    {"SettingsLabels", N},
    {"SettingsStatus", N},
    {"SettingsOther", N},
    {"SettingsTables", N},
    {"SecurityButton", N},
    {"TarnwickHelp", N},
    {"ReportHelp", N},
    {"AboutItem", N},
    {"ExitItem", N},   // closes the window: closing is MainFormClose, which stores
    // Saving the settings may connect again and read every page again.
    {"SettingsDatabaseSaveButton", S},
    {"CalibrationSaveButton", S},
    {"ReportsSaveButton", S},
    {"LabelsSaveButton", S},
    {"AeroBitBtn9", S},
    {"AeroBitBtn11", S},
    {"LoginButton", S},
    {"LogoutButton", S},
    {"ChangePasswordButton", N},
    {"AdministrationButton", N},   // the users and groups: no gage
    {"SendEmailButton", S},        // reads the overdue gages
    // Adding and deleting fields, cleaning the database: the tables change under every page.
    {"AddGageFieldButton", S},
    {"DeleteGageFieldButton", S},
    {"AddCalibrationFieldButton", S},
    {"DeleteCalibrationFieldButton", S},
    {"AddDatabaseFieldButton", S},
    {"DeleteDatabaseFieldButton", S},
    {"CleanDatabaseButton", S},
    // Choices that take effect when the settings are saved, and the pickers of files and colours they hold.
    {"AccessRadio", N},
    {"ODBCRadio", N},
    {"AeroSpeedButton1", N},
    {"AeroSpeedButton2", N},
    {"AeroButton1", N},
    {"OneDayBeforeRadio", N},
    {"oneWeekBeforeRadio", N},
    {"OneMonthBeforeRadio", N},
    {"OverdueByUses", N},
    {"AutoLogonCheckbox", N},
    {"AutoSave", N},
    {"PrintDialogCheckBox", N},
    {"UseCheckOutCheckBox", N},
    {"IncrementWhenCopy", N},
    {"ColorLabelCheckbox", N},
    {"AdvColorSelector1", N},
    {"AdvColorSelector2", N},
    {"AdvColorSelector3", N},
    {"AdvColorSelector4", N},
    {"AdvColorSelector5", N},
    {"GetOverdueReportButton", N},
    {"GetGageReportButton", N},
    {"GetCalibrationReportButton", N},
    {"GetHistoryReportButton", N},
    {"GetCheckoutReportButton", N},
    {"GetLabelReportButton", N},
    {"EditOverdueReportButton", N},
    {"EditGageReportButton", N},
    {"EditCalibrationReportButton", N},
    {"EditCalibrationHistoryButton", N},
    {"EditCheckoutButton", N},
    {"EditLabelReportButton", N},
    {"GageDataTableRadio", N},
    {"CalibrationDataTableRadio", N},
    {"TextFieldRadio", N},
    {"TextField255Radio", N},
    {"IntegerFieldRadio", N},
    {"DecimalFieldRadio", N},
    {"DateFieldRadio", N},
    {"BooleanFieldRadio", N},
    {"MemoFieldRadio", N},
    // The permissions of a group or user being edited.
    {"AddNewGageCheckbox", N},
    {"AdministrationCheckBox", N},
    {"CalibrateCheckBox", N},
    {"CheckInCheckbox", N},
    {"CheckOutCheckbox", N},
    {"DeleteGageCheckbox", N},
    {"EditCalibrationHistoryCheckbox", N},
    {"EditGageCheckbox", N},
    {"EditReportsCheckbox", N},
    {"SettingsCheckbox", N},
};

}  // namespace

std::span<const Command> table()
{
    return kTable;
}

}  // namespace commands
