/*
 * Handles the settings frame's report "Edit" buttons for users allowed to edit reports. It opens
 * the test point results query, then either points the icon dataset at the kind's data source or
 * sets a calibration flag, and opens the designer on the named report.
 */
#include "app/ui/reports/ReportDesign.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/Reports.h"
#include "app/data/TarnwickTypes.h"
#include "platform/db/DbError.h"

void EditOverdueReportButtonClick(int kind, const QString &name)
{
    if (!require_permission(pmEditReports) || !DataModule1)
        return;
    TDataModule1 &m = *DataModule1;
    try {
        // Opened for the design as for the calibration page; a query without its statement yet has nothing to open.
        if (!m.TestPointsResultsQuery.isActive() && !m.TestPointsResultsQuery.sql().isEmpty())
            m.TestPointsResultsQuery.open();
    } catch (const DbError &error) {
        message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
        // A database error stops here, before any icon source or flag is changed.
        return;
    }
    ReportScope scope;   // the flags come back whatever the designer does
    auto iconMaster = [&m](DataSource *source) {
        m.IconDataset.setMasterSource(source, QStringLiteral("CheckedOut"), QStringLiteral("StatusNumber"));
    };
    switch (kind) {
    // Overdue, Gage and Check-Out designs each see the status list that follows their own page's
    // gages.
    case rkOverdue: iconMaster(&m.OverdueDataSource); break;
    case rkGage: iconMaster(&m.MasterDataSource); break;
    case rkCheckOut: iconMaster(&m.GageLogDataSource); break;
    case rkCalibration:
    case rkLabel: TarnwickTypes::report_single_calibration = true; break;
    case rkCalibrationHistory: TarnwickTypes::report_calibration_history = true; break;
    // An unknown kind opens no designer.
    default: return;
    }
    design_report(name);
    TarnwickTypes::report_single_calibration = false;
    TarnwickTypes::report_calibration_history = false;
}
