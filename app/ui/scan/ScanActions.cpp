// The built-in actions of the scan window. Every look-up compares the code with the whole serial number
// (`gagesn`) without regard to case; a code that is not found says so in the red line and changes nothing.
// Check-in and check-out write the status alone (no date, use count, kit, user or log row, and a permanent machine
// is changed like any gage), under the permission of the main window's command; Edit and Calibrate open their page
// on the scanned gage; Find positions the page shown.
#include "app/ui/scan/ScanUnit.h"

#include "app/data/CheckOutOperations.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/ScanLookup.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/PageLinks.h"
#include "platform/db/Connection.h"
#include "platform/grid/GridView.h"
#include "platform/ribbon/RibbonBar.h"

#include <QLabel>

using namespace TarnwickTypes;

bool TScanForm::gage_exists_where(const QString &code, const QString &condition)
{
    return DataModule1 && DataModule1->database_connected()
           && ::gage_exists_where(DataModule1->ADOConnection1, code, condition);
}

bool TScanForm::run_builtin_action(int mode, const QString &code)
{
    if (!MainWindow || !DataModule1 || !DataModule1->database_connected())
        return false;
    switch (mode) {
    case smCheckIn:
        return scan_check_in(code);
    case smCheckOut:
        return scan_check_out(code);
    case smEdit:
        return scan_open_page(code, mpEditGage);
    case smCalibrate:
        return scan_open_page(code, mpCalibration);
    case smFind:
        return scan_find(code);
    default:
        return false;
    }
}

bool TScanForm::not_found(const QString &code)
{
    Label2->setText(QStringLiteral("\n") + code + QStringLiteral(" Not Found"));
    return false;
}

namespace {

// The visible row whose serial number is the code, whole, without regard to case; -1 when none is.
int row_of_code(Dataset &dataset, const QString &code)
{
    const int column = dataset.isActive() ? dataset.fieldIndex(QStringLiteral("gagesn")) : -1;
    if (column < 0)
        return -1;
    for (int row = 0, rows = dataset.recordCount(); row < rows; ++row) {
        const QVariant serial = dataset.valueAt(row, column);
        if (!serial.isNull() && serial.toString().compare(code, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

}  // namespace

bool TScanForm::locate_code(Dataset &dataset, const QString &code)
{
    const int row = row_of_code(dataset, code);
    return row >= 0 && (row == dataset.recNo() || dataset.moveTo(row));
}

// The master moves to the scanned gage; unsaved Edit Gage changes are settled first, so what was typed for one
// gage never lands in another.
bool TScanForm::locate_master(const QString &code)
{
    Dataset &master = DataModule1->MasterTable;
    const int row = row_of_code(master, code);
    if (row < 0)
        return false;
    if (row != master.recNo() && gage_edited)
        MainWindow->save_or_discard_gage_edits(QStringLiteral("Changes have not been saved"), QStringLiteral("Save?"));
    return locate_code(master, code);
}

void TScanForm::switch_to_page(int page)
{
    if (MainWindow->AdvToolBarPager1->currentIndex() != page)
        MainWindow->go_to_page(page);
}

// Check-in and check-out are refused, whatever the code, without their permission.
bool TScanForm::scan_check_in(const QString &code)
{
    if (!require_permission(pmCheckIn))
        return false;
    Dataset &log = DataModule1->GageLogTable;
    if (!locate_code(log, code))
        return not_found(code);
    const QVariant id = log.fieldByName(QStringLiteral("gage_id")).value();
    switch_to_page(mpCheckIn);
    return page_links::run_status_command_on_gages
           && page_links::run_status_command_on_gages({id}, TStatusCommand::ScanStatus, gsIn, pmCheckIn);
}

bool TScanForm::scan_check_out(const QString &code)
{
    if (!require_permission(pmCheckOut))
        return false;
    if (!locate_master(code))
        return not_found(code);
    const QVariant id = DataModule1->MasterTable.fieldByName(QStringLiteral("gage_id")).value();
    switch_to_page(mpFindGage);
    return page_links::run_status_command_on_gages
           && page_links::run_status_command_on_gages({id}, TStatusCommand::ScanStatus, gsOut, pmCheckOut);
}

// Edit and Calibrate: the page opens on the scanned gage. Leaving the Overdue or Check-In page puts the master on
// that list's current row, so the gage is located again after the switch; the page is shown again for the gage
// whenever it was already shown or the master moved.
bool TScanForm::scan_open_page(const QString &code, int page)
{
    if (!locate_master(code))
        return not_found(code);
    Dataset &master = DataModule1->MasterTable;
    const QVariant id = master.fieldByName(QStringLiteral("gage_id")).value();
    const bool switching = MainWindow->AdvToolBarPager1->currentIndex() != page;
    switch_to_page(page);
    const bool moved = master.fieldByName(QStringLiteral("gage_id")).value() != id;
    if (moved)
        master.locate(QStringLiteral("gage_id"), {id});
    if (moved || !switching)
        MainWindow->go_to_page(page);   // the editor, or the test points, history, labels and count, of the gage
    return true;
}

bool TScanForm::scan_find(const QString &code)
{
    switch (MainWindow->AdvToolBarPager1->currentIndex()) {
    case mpOverdue:
        return locate_code(DataModule1->OverDueTable, code) || not_found(code);
    case mpFindGage:
    case mpEditGage:
    case mpCalibration: {
        const int page = MainWindow->AdvToolBarPager1->currentIndex();
        if (!locate_master(code))
            return not_found(code);
        if (page != mpFindGage)
            MainWindow->go_to_page(page);   // the page shown again for the gage found
        return true;
    }
    case mpCheckIn: {
        if (!gage_exists_where(code, QStringLiteral("checkedout>0")))
            return not_found(code);
        // Only a gage the list holds is selected: a gage checked out since the list was read is not found, so the
        // row selected is never another gage's.
        Dataset &log = DataModule1->GageLogTable;
        if (log.isEmpty() || log.fieldByName(QStringLiteral("checkedout")).asInteger() < 1 || !locate_code(log, code))
            return not_found(code);
        MainWindow->cxCheckinGridDBTableView1->setFocusedSourceRow(log.recNo(), true);
        return true;
    }
    default:
        return false;
    }
}
