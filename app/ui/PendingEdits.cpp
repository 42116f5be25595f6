/*
 * Brings typed but unstored input into its records and stores it before a command goes on.
 * hand_over_typed commits every open grid editor and, with Store, the Edit Gage rows. store_edits
 * builds on it and posts each dataset in edit. ask_first settles the calibration editor and asks
 * about edited gage rows, then calls store_edits. Database errors are caught and shown as a
 * message, so each function reports failure only by returning false.
 */
#include "app/ui/PendingEdits.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/PageLinks.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridView.h"

#include <QPushButton>

namespace pending_edits {

namespace {

// The four page grids plus the test point grid found by object name, skipping any not built; empty
// before MainWindow is set.
QList<GridView *> grids()
{
    QList<GridView *> views;
    if (!MainWindow)
        return views;
    for (GridView *view : {MainWindow->cxOverdueGridDBTableView1, MainWindow->cxFindGageGridDBTableView1,
                           MainWindow->cxCalibrationHistoryGridDBTableView1, MainWindow->cxCheckinGridDBTableView1,
                           MainWindow->findChild<GridView *>(QStringLiteral("TestPointGrid"))})
        if (view)
            views << view;
    return views;
}

void tell(const DbError &error)
{
    // Copied so the action can be set without touching the caller's error.
    DbError told = error;
    told.setAction(QStringLiteral("Saving the changes"));
    message_box(QStringLiteral("Database Error"), told.message(), mkInformation);
}

}  // namespace

bool hand_over_typed(GageRows gageRows)
{
    try {
        for (GridView *view : grids())
            view->commitEdit();
        if (gageRows == GageRows::Store && !page_links::gage_rows_handed_over())
            return false;
    } catch (const DbError &error) {
        tell(error);
        return false;
    }
    return true;
}

bool store_edits(GageRows gageRows)
{
    using namespace TarnwickTypes;
    // With no connected database nothing can be posted, so the typed values are only handed over.
    if (!DataModule1 || !DataModule1->database_connected())
        return hand_over_typed(gageRows);
    if (gageRows == GageRows::Ask && gage_edited && MainWindow) {
        try {
            MainWindow->save_or_discard_gage_edits(QStringLiteral("Changes have not been saved"),
                                                   QStringLiteral("Save?"));
        } catch (const DbError &error) {
            tell(error);
            return false;
        }
        if (page_links::has_typed_gage_rows())
            return false;   // a value that does not fit was shown; it stays typed
    }
    if (!hand_over_typed(gageRows))
        return false;
    // The gage's record holds what the Edit Gage rows handed over: left to the caller, it is not stored here.
    const bool leaveGage = gageRows == GageRows::Leave && gage_edited;
    TDataModule1 &m = *DataModule1;
    DataSource *sources[] = {&m.MasterDataSource, &m.OverdueDataSource, &m.GageLogDataSource,
                             &m.TestPointsDataSource, &m.CalibrationHeaderDataSource, &m.__ColumnDataSource,
                             &m.__CalibrationSettingsDataSource};
    for (DataSource *source : sources) {
        Dataset *dataset = source->dataset();
        // Skipped: no dataset, not in edit, or the gage record that Leave keeps for the caller.
        if (!dataset || !dataset->isEditing() || (leaveGage && dataset == &m.MasterTable))
            continue;
        try {
            dataset->post();
        } catch (const DbError &error) {
            tell(error);
            return false;
        }
        // Cleared only after the gage record posted and no Edit Gage rows remain typed.
        if (dataset == &m.MasterTable && !page_links::has_typed_gage_rows())
            gage_edited = false;
    }
    return true;
}

bool settle_calibration_editor()
{
    return page_links::calibration_settled();
}

bool ask_first(const QString &title, const QString &body)
{
    // The calibration editor goes first; when it refuses, nothing else is asked or stored.
    if (!settle_calibration_editor())
        return false;
    if (TarnwickTypes::gage_edited && MainWindow && DataModule1 && DataModule1->database_connected()) {
        try {
            MainWindow->save_or_discard_gage_edits(title, body);
        } catch (const DbError &error) {
            tell(error);
            return false;
        }
        if (TarnwickTypes::gage_edited || page_links::has_typed_gage_rows())
            return false;   // not saved: the message was shown, the rows stay typed
    }
    // store_edits does not ask again here: gage_edited is clear by now, or there is no window or
    // connected database to ask through.
    return store_edits(GageRows::Ask);
}

}  // namespace pending_edits
