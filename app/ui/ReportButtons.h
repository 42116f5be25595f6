#pragma once

#include <QString>

class TMainForm;

// The report buttons of the main window's pages: print and preview of the overdue list, the gage list, the
// calibration (single or history) and the check-out list; the custom report list with its print and preview; and
// the Calibration page's Print Label. Installed once when the window is built: it also hands the report datasets
// the grids they walk and fills the `fill_report_list` start hook and the script host's report hooks.
void install_report_buttons(TMainForm &form);

// The handlers, by the buttons they serve.
void PrintOverdueButtonClick(TMainForm &form);
void PreviewOverdueButtonClick(TMainForm &form);
void PrintGageButtonClick(TMainForm &form);
void PreviewGageButtonClick(TMainForm &form);
void PrintCalibrationButtonClick(TMainForm &form);
void PreviewCalibrationButtonClick(TMainForm &form);
void CheckinPrintButtonClick(TMainForm &form);
void CheckinPreviewButtonClick(TMainForm &form);
void CustReportPrintClick(TMainForm &form);
void CustReportPreviewClick(TMainForm &form);
void PrintLabelButtonClick(TMainForm &form);

// The custom report list: the *.fr3 files of the user data folder, and the one chosen ("" when none).
void fill_report_list(TMainForm &form);
QString selected_report(const TMainForm &form);
void select_report(TMainForm &form, const QString &name);
