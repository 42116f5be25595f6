#pragma once

// app/ui/reports: the report buttons of the pages and the report designer behind the settings' "Edit" buttons
// (through app/ui/FrameHooks.h). Uses the top of app/ui and the shared folders, never another page.

#include <QString>

class MainWindowServices;

// The report buttons of the main window's pages: print and preview of the overdue list, the gage list, the
// calibration (single or history) and the check-out list; the custom report list with its print and preview; and
// the Calibration page's Print Label. Installed once when the window is built: it also hands the report datasets
// the grids they walk and fills the `fill_report_list` start hook and the script host's report hooks.
void install_report_buttons(MainWindowServices &form);

// The handlers, by the buttons they serve.
void PrintOverdueButtonClick(MainWindowServices &form);
void PreviewOverdueButtonClick(MainWindowServices &form);
void PrintGageButtonClick(MainWindowServices &form);
void PreviewGageButtonClick(MainWindowServices &form);
void PrintCalibrationButtonClick(MainWindowServices &form);
void PreviewCalibrationButtonClick(MainWindowServices &form);
void CheckinPrintButtonClick(MainWindowServices &form);
void CheckinPreviewButtonClick(MainWindowServices &form);
void CustReportPrintClick(MainWindowServices &form);
void CustReportPreviewClick(MainWindowServices &form);
void PrintLabelButtonClick(MainWindowServices &form);

// The custom report list: the *.fr3 files of the user data folder, and the one chosen ("" when none).
void fill_report_list(MainWindowServices &form);
QString selected_report(const MainWindowServices &form);
void select_report(MainWindowServices &form, const QString &name);
