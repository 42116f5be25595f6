/*
 * Builds the Edit Gage page's test point grid in place of the window's placeholder, gives it a
 * right-click popup to add and delete rows, and binds it to the test points dataset so that only
 * the `test_point` column shows. The popup commands run through `guarded`, so a database error
 * becomes a message box. Adding a row needs a gage with a key, because the new row takes its gage
 * from the master link. Deleting a point goes through `TestPoints::delete_test_point` and then
 * refreshes both the points and the results, so neither shows the removed point.
 */
#include "app/ui/calibration/TestPointGridUnit.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/TarnwickTypes.h"
#include "app/data/TestPoints.h"
#include "app/ui/Commands.h"
#include "app/ui/layouts/GridBinding.h"
#include "app/ui/dialogs/Popups.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridView.h"

#include <QAction>
#include <QCursor>
#include <QLayout>
#include <QMenu>
#include <QTreeView>

namespace {

// Turns a `DbError` thrown by a popup command into an information box; any other exception is not
// caught here.
void guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const DbError &error) {
        message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
    }
}

}  // namespace

TTestPointGrid::TTestPointGrid(MainWindowServices &form) : QObject(&form)
{
    setObjectName(QStringLiteral("TestPointGridCommands"));
    // The main window builds an empty widget named "TestPointGrid". The grid takes its place in
    // the same layout and then takes its name, which is cleared from the placeholder first so that
    // a lookup by name finds only the grid. Without a placeholder inside a layout, the grid is not
    // put anywhere.
    QWidget *placeholder = form.findChild<QWidget *>(QStringLiteral("TestPointGrid"));
    TestPointGrid = new GridView;
    if (placeholder && placeholder->parentWidget() && placeholder->parentWidget()->layout()) {
        placeholder->setObjectName(QString());
        // `replaceWidget` hands back the layout item that held the placeholder, and that item is
        // deleted here; the widget itself goes later through `deleteLater`.
        delete placeholder->parentWidget()->layout()->replaceWidget(placeholder, TestPointGrid);
        placeholder->deleteLater();
    }
    TestPointGrid->setObjectName(QStringLiteral("TestPointGrid"));
    TestPointGrid->setGroupingEnabled(false);
    TestPointGrid->setFilterRowVisible(false);
    TestPointGridPopup = new QMenu(TestPointGrid);
    TestPointGridPopup->setObjectName(QStringLiteral("TestPointGridPopup"));
    TestPointDeleteRowPopup = add_menu_item(TestPointGridPopup, "TestPointDeleteRowPopup", "Delete Row");
    TestPointAddRowPopup = add_menu_item(TestPointGridPopup, "TestPointAddRowPopup", "Add Row");
    commands::connect(TestPointDeleteRowPopup, TestPointGrid, [this] { guarded([this] { TestPointDeleteRowPopupClick(); }); });
    commands::connect(TestPointAddRowPopup, TestPointGrid, [this] { guarded([this] { TestPointAddRowPopupClick(); }); });
    QObject::connect(TestPointGrid, &GridView::cellClicked, TestPointGrid,
                     [this](int, int, Qt::MouseButton) { TestPointGridCellClick(); });
    QTreeView *view = TestPointGrid->treeView();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // `pos` is in the viewport's coordinates, below the header. It is taken to global coordinates
    // and back into the grid's own, which is what `TestPointGridPopupAt` expects.
    QObject::connect(view, &QWidget::customContextMenuRequested, TestPointGrid, [this, view](const QPoint &pos) {
        TestPointGridPopupAt(TestPointGrid->mapFromGlobal(view->viewport()->mapToGlobal(pos)));
    });
}

void TTestPointGrid::TestPointGridPopupAt(const QPoint &pos)
{
    const Dataset &points = DataModule1->TestPointsTable;
    // "Delete Row" needs a row, so it stays disabled on an inactive or empty table, as with a new
    // gage.
    TestPointDeleteRowPopup->setEnabled(has_permission(pmDeleteGage) && points.isActive() && !points.isEmpty());
    TestPointAddRowPopup->setEnabled(has_permission(pmAddNewGage));
    TestPointGridPopup->popup(TestPointGrid->mapToGlobal(pos));
}

void TTestPointGrid::bind()
{
    bind_grid(TestPointGrid, &DataModule1->TestPointsDataSource);
    // Shows the `test_point` column only, matching its field name in any case; every other bound
    // column is hidden.
    for (int column = 0; column < TestPointGrid->columnCount(); ++column)
        TestPointGrid->setColumnVisible(column, TestPointGrid->fieldName(column).compare(QLatin1String("test_point"),
                                                                                          Qt::CaseInsensitive) == 0);
    const int name = TestPointGrid->columnOfField(QStringLiteral("test_point"));
    // When the dataset has no `test_point` field, the caption and the width are left as they are.
    if (name >= 0) {
        TestPointGrid->setColumnCaption(name, QStringLiteral("Test Point"));
        TestPointGrid->setColumnWidth(name, 250);
    }
}

bool TTestPointGrid::check_gage_saved()
{
    Dataset &master = DataModule1->MasterTable;
    // An inactive or empty master gives an empty key, and so does a null `gage_id`, because it
    // converts to an empty string. Any of these counts as an unsaved gage.
    const QString key = master.isActive() && !master.isEmpty()
        ? master.fieldByName(QStringLiteral("gage_id")).value().toString() : QString();
    if (!key.isEmpty())
        return true;
    message_box(QStringLiteral("Save Gage"), QStringLiteral("Need to save gage before entering Test Points"),
                mkInformation);
    return false;
}

void TTestPointGrid::TestPointAddRowPopupClick()
{
    // The permission is checked first, so a user without it never sees the "Save Gage" message.
    if (!require_permission(pmAddNewGage) || !check_gage_saved())
        return;
    Dataset &points = DataModule1->TestPointsTable;
    points.append();   // the master link gives it the gage
    // The new row is open for typing at once: what the user types next is its test point.
    TestPointGrid->editCell(points.recNo(), TestPointGrid->columnOfField(QStringLiteral("test_point")));
}

void TTestPointGrid::TestPointDeleteRowPopupClick()
{
    if (!require_permission(pmDeleteGage))
        return;
    if (message_box(QStringLiteral("Do You Want to Delete This Test Point?"),
                    QStringLiteral("All existing results for this point will be deleted"), mkYesNoCancel, 7) != 6)
        return;
    Dataset &points = DataModule1->TestPointsTable;
    // The question is asked before this check, so on an empty table the answer changes nothing.
    if (points.isEmpty())
        return;
    if (points.state() == Dataset::State::Insert) {
        points.cancel();   // a row not yet stored has no results
        return;
    }
    // Pending typing is dropped rather than posted, so the key read next is the one already
    // stored.
    if (points.isEditing())
        points.cancel();
    TestPoints::delete_test_point(DataModule1->ADOConnection1,
                                  points.fieldByName(QStringLiteral("testpoint_id")).asInteger());
    // Both tables are refreshed so that neither the grid nor the results keep the deleted point.
    points.refresh();
    if (DataModule1->TestPointResultsTable.isActive())
        DataModule1->TestPointResultsTable.refresh();
}

void TTestPointGrid::TestPointGridCellClick()
{
    // The Edit Gage page now counts as changed, for a user who may change it: nobody else is asked to save it.
    if (has_permission(pmEditGage))
        TarnwickTypes::gage_edited = true;
    // The return value is not used; each click on an unsaved gage only shows the message again.
    check_gage_saved();
}
