#include "app/ui/overdue/GridCommands.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/OneCommit.h"
#include "app/data/PageOperations.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/Commands.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/PageLinks.h"
#include "app/ui/dialogs/Popups.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridView.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

#include <optional>

namespace {

// The message names what was being done, then why in words and the driver's text.
void show_db_error(const QString &title, const QString &action, const DbError &error)
{
    DbError told = error;
    told.setAction(action);
    message_box(title, told.message(), mkInformation);
}

QString delete_question(int n)
{
    if (n == 1)
        return QStringLiteral("Do You Want to Delete This\r\nRecord and all Its Calibrations?");
    return QStringLiteral("Do You Want to Delete These ") + QString::number(n)
           + QStringLiteral("\r\nRecords and all Their Calibrations?");
}

}  // namespace

GridCommands::GridCommands(const Views &views, QObject *parent)
    : QObject(parent), views_(views)
{
    setObjectName(QStringLiteral("GridCommands"));
    FilterPopup = new QMenu;
    FilterPopup->setObjectName(QStringLiteral("FilterPopup"));
    FilterRow = add_menu_item(FilterPopup, "FilterRow", "Filter Row", true);
    FilterQuery = add_menu_item(FilterPopup, "FilterQuery", "Filter Query", true);
    ClearFilter1 = add_menu_item(FilterPopup, "ClearFilter1", "Clear Filter", false);
    ClearSorting1 = add_menu_item(FilterPopup, "ClearSorting1", "Clear Sorting", false);
    GroupPopup = new QMenu;
    GroupPopup->setObjectName(QStringLiteral("GroupPopup"));
    ShowGroupHeader1 = add_menu_item(GroupPopup, "ShowGroupHeader1", "Show Group Header", true);
    ClearGroups1 = add_menu_item(GroupPopup, "ClearGroups1", "Clear Grouping", false);
    // The menus have no parent widget (a menu is a window of its own); they go with the commands.
    connect(this, &QObject::destroyed, FilterPopup, &QObject::deleteLater);
    connect(this, &QObject::destroyed, GroupPopup, &QObject::deleteLater);

    FindGageDeleteRowPopup = new QAction(QStringLiteral("Delete Row"), this);
    FindGageDeleteRowPopup->setObjectName(QStringLiteral("FindGageDeleteRowPopup"));
    FindGageEditGridPopup = new QAction(QStringLiteral("Edit Grid"), this);
    FindGageEditGridPopup->setObjectName(QStringLiteral("FindGageEditGridPopup"));
    FindGageEditGridPopup->setCheckable(true);

    connect(FilterPopup, &QMenu::aboutToShow, this, &GridCommands::FilterPopupPopup);
    commands::connect(FilterRow, this, [this] { FilterRowClick(); });
    commands::connect(FilterQuery, this, [this] { FilterQueryClick(); });
    commands::connect(ClearFilter1, this, [this] { ClearFilterButtonClick(); });
    commands::connect(ClearSorting1, this, [this] { ClearSorting1Click(); });
    connect(GroupPopup, &QMenu::aboutToShow, this, &GridCommands::GroupPopupPopup);
    commands::connect(ShowGroupHeader1, this, [this] { ShowGroupHeader1Click(); });
    commands::connect(ClearGroups1, this, [this] { ClearGroups1Click(); });
    commands::connect(FindGageDeleteRowPopup, this, [this] { FindGageDeleteRowPopupClick(); });
    commands::connect(FindGageEditGridPopup, this, [this] { FindGageEditGridPopupClick(); });
    connect(views_.findGage, &GridView::editingChanged, this, &GridCommands::show_editing_state);
    for (GridView *view : {views_.findGage, views_.calibrationHistory}) {
        connect(view, &GridView::rowDeleteRequested, this,
                [this, view] { commands::run(QStringLiteral("GridRowKey"), [this, view] { grid_delete_row(view); }); });
        connect(view, &GridView::rowInsertRequested, this, [this, view](bool append) {
            commands::run(QStringLiteral("GridRowKey"), [this, view, append] { grid_insert_row(view, append); });
        });
    }
}

void GridCommands::apply_initial_options()
{
    for (GridView *view : {views_.overdue, views_.findGage, views_.checkIn}) {
        view->setFilterRowVisible(true);
        view->setFilterBoxMode(GridView::FilterBoxMode::WhenFiltered);
        view->setGroupingEnabled(true);
        view->setGroupByBoxVisible(true);
    }
    views_.calibrationHistory->setFilterRowVisible(false);
    views_.calibrationHistory->setFilterBoxMode(GridView::FilterBoxMode::WhenFiltered);
    views_.calibrationHistory->setGroupingEnabled(false);
    views_.overdue->setEditingEnabled(false);
    views_.findGage->setEditingEnabled(true);
    views_.checkIn->setEditingEnabled(false);
    views_.calibrationHistory->setEditingEnabled(false);
    // Rows are added and deleted in the grid itself on Find Gage (the permissions narrow it), and on Calibration
    // History while its "Edit Grid" is checked (it starts unchecked).
    for (GridView *view : {views_.overdue, views_.findGage, views_.checkIn, views_.calibrationHistory}) {
        const bool rows = view == views_.findGage;
        view->setAppendingEnabled(rows);
        view->setInsertingEnabled(rows);
        view->setDeletingEnabled(rows);
    }
    views_.overdue->setMultiSelect(false);
    for (GridView *view : {views_.findGage, views_.checkIn, views_.calibrationHistory})
        view->setMultiSelect(true);
}

GridView *GridCommands::target_view() const
{
    switch (views_.notebook->currentIndex()) {
    case mpOverdue:
        return views_.overdue;
    case mpFindGage:
        return views_.findGage;
    case mpCheckIn:
        return views_.checkIn;
    default:
        return nullptr;
    }
}

void GridCommands::FilterPopupPopup()
{
    GridView *view = target_view();
    FilterRow->setChecked(view && view->isFilterRowVisible());
    FilterQuery->setChecked(view && view->filterBoxMode() == GridView::FilterBoxMode::Always);
}

void GridCommands::FilterRowClick()
{
    if (GridView *view = target_view())
        view->setFilterRowVisible(!view->isFilterRowVisible());
}

void GridCommands::FilterQueryClick()
{
    if (GridView *view = target_view())
        view->toggleFilterBox();
}

void GridCommands::ClearFilterButtonClick()
{
    if (GridView *view = target_view())
        view->clearFilter();
}

void GridCommands::ClearSorting1Click()
{
    if (GridView *view = target_view())
        view->clearSorting();
}

void GridCommands::GroupPopupPopup()
{
    GridView *view = target_view();
    ShowGroupHeader1->setChecked(view && view->isGroupByBoxVisible());
}

void GridCommands::ShowGroupHeader1Click()
{
    if (GridView *view = target_view())
        view->setGroupByBoxVisible(!view->isGroupByBoxVisible());
}

void GridCommands::ClearGroups1Click()
{
    clear_grouping(target_view());
}

void clear_grouping(GridView *view)
{
    if (view)
        view->clearGrouping();
}

void GridCommands::EditGridButtonClick()
{
    GridView *view = views_.findGage;
    const bool editing = !view->isEditingEnabled();
    // Switching editing on needs "Edit Gage" now, whatever started the command; switching it off never does.
    if (editing && !require_permission(pmEditGage)) {
        show_editing_state();   // the item and the button toggled themselves when clicked: back to the truth
        return;
    }
    view->setEditingEnabled(editing);
    if (!editing && DataModule1) {
        // The pending edit is posted; an empty table stays empty (editing it would start a blank gage).
        Dataset &master = DataModule1->MasterTable;
        try {
            if (!master.isEditing() && master.isActive() && !master.isEmpty())
                master.edit();
            if (master.isEditing())
                master.post();
        } catch (const DbError &error) {
            show_db_error(QStringLiteral("Changes could not be saved"), QStringLiteral("Saving the gage"), error);
        }
    }
    show_editing_state();
}

// The "Edit Grid" item and button always show whether the Find Gage grid is editable, from the start and whoever
// switched it (this command, the permissions at login).
void GridCommands::show_editing_state()
{
    const bool editing = views_.findGage->isEditingEnabled();
    FindGageEditGridPopup->setChecked(editing);
    if (EditGridButton) {
        EditGridButton->setCheckable(true);
        EditGridButton->setChecked(editing);
    }
}

void GridCommands::FindGageEditGridPopupClick()
{
    EditGridButtonClick();
}

void GridCommands::DeleteRowButtonClick()
{
    if (!DataModule1 || !require_permission(pmDeleteGage))
        return;
    GridView *view = views_.findGage;
    // The keys of the gages the user chose, read before anything can move the rows (the question, a cell editor
    // handing its value over, a gage gone): each gage is then deleted by its key. From the last selected to the first.
    Dataset &master = DataModule1->MasterTable;
    const int keyColumn = master.fieldIndex(QStringLiteral("gage_id"));
    const QList<int> rows = view->selectedSourceRows();
    const int n = int(rows.size());
    QVariantList keys;
    for (int i = n - 1; i >= 0; --i)
        keys << master.valueAt(rows[i], keyColumn);
    if (n == 0) {
        message_box(QStringLiteral("No Record Selected"), QString(), mkInformation);
        return;
    }
    if (message_box(delete_question(n), QString(), mkYesNoCancel, mrNo) != mrYes)
        return;

    set_busy_cursor(true);
    const bool calibrationsGone = delete_selected_gages(keys);
    if (calibrationsGone)
        after_calibrations_deleted();
    view->clearSelection();
    if (show_gage_count)
        show_gage_count();
    set_busy_cursor(false);
}

// Deletes gage after gage in one transaction, a savepoint for each, repainting between them while user input
// waits; stops at the first database error: the failing gage is untouched and the gages before it are committed.
// The error is shown once the transaction has ended. Returns whether calibrations may have been deleted.
bool GridCommands::delete_selected_gages(const QVariantList &keys)
{
    Dataset &master = DataModule1->MasterTable;
    GridView *view = views_.findGage;
    bool calibrationsGone = false;
    std::optional<DbError> failure;
    // A gage row may have left the dataset while the database keeps it: the table is read again.
    auto read_again = [&master](const QVariant &key) {
        try {
            master.refresh();
            master.locate(QStringLiteral("gage_id"), {key});
        } catch (const DbError &) {
        }
    };
    try {
        OneCommit batch(*master.connection());
        for (const QVariant &key : keys) {
            if (!master.locate(QStringLiteral("gage_id"), {key}))
                continue;   // no longer there: skipped without a message
            const int focused = view->focusedSourceRow();
            try {
                batch.gage([&] { calibrationsGone = delete_gage_with_children(master, key) || calibrationsGone; });
            } catch (const DbError &error) {
                if (batch.lost())
                    throw;
                failure = error;
                read_again(key);
                break;
            }
            if (focused >= 0 && master.recordCount() > 0)
                view->setFocusedSourceRow(qMin(focused, master.recordCount() - 1), false);
            if (show_gage_count)
                show_gage_count();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        batch.commit();
    } catch (const DbError &error) {   // nothing could be committed: every gage is still there
        failure = error;
        read_again(keys.isEmpty() ? QVariant() : keys.last());
        calibrationsGone = true;   // the calibration datasets read what the database holds again
    }
    if (failure)
        show_db_error(QStringLiteral("Gage could not be deleted"), QStringLiteral("Deleting the gage"), *failure);
    return calibrationsGone;
}

// The calibration datasets read their tables again, and the history leaves editing (its rows are gone).
void GridCommands::after_calibrations_deleted()
{
    for (Dataset *dataset : {&DataModule1->TestPointResultsTable, &DataModule1->TestPointsTable,
                             &DataModule1->CalibrationHeaderQuery}) {
        try {
            if (dataset->isActive())
                dataset->refresh();
        } catch (const DbError &error) {
            show_db_error(QStringLiteral("Database Error"), QStringLiteral("Reading the calibrations again"), error);
        }
    }
    GridView *history = views_.calibrationHistory;
    history->setEditingEnabled(false);
    history->setDeletingEnabled(false);
    history->setAppendingEnabled(false);
    history->setInsertingEnabled(false);
    if (auto *item = parent() ? parent()->findChild<QAction *>(QStringLiteral("CalibrationHistoryEditGridPopup")) : nullptr)
        item->setChecked(false);
}

bool delete_gage_with_children(Dataset &master, const QVariant &key)
{
    // The record deleted is the one holding the key, wherever something moved the table meanwhile.
    const QString keyField = QStringLiteral("gage_id");
    if (master.isEmpty() || master.fieldByName(keyField).value() != key) {
        if (key.isNull() || !master.locate(keyField, {key}))
            throw DbError(QStringLiteral("the gage to delete is no longer in the list"));
    }
    Connection *connection = master.connection();
    connection->exec(QStringLiteral("DELETE FROM testpointresults WHERE calibration_id IN"
                                    " (SELECT calibration_id FROM calibrationheader WHERE gage_id = ?)"),
                     {key});
    const int calibrations = connection->exec(QStringLiteral("DELETE FROM calibrationheader WHERE gage_id = ?"), {key});
    connection->exec(QStringLiteral("DELETE FROM testpoints WHERE gage_id = ?"), {key});
    master.remove();
    return calibrations > 0;
}

bool delete_current_record(DataSource *source)
{
    Dataset *dataset = source ? source->dataset() : nullptr;
    if (!dataset || !dataset->isActive() || dataset->isEmpty())
        return false;
    // The record the user stood on when asked, by its key (a pending edit posted on the way may move the rows).
    const QString keyField = dataset->keyField();
    const bool byKey = !keyField.isEmpty() && dataset->fieldIndex(keyField) >= 0;
    const QVariant key = byKey ? dataset->fieldByName(keyField).value() : QVariant();
    if (message_box(QStringLiteral("Do You Want to Delete This Record?"), QString(), mkYesNoCancel, mrNo) != mrYes)
        return false;
    post_if_editing(source);
    if (byKey && !key.isNull() && (dataset->isEmpty() || dataset->fieldByName(keyField).value() != key)
        && !dataset->locate(keyField, {key}))
        return false;   // gone meanwhile: nothing else is deleted in its place
    dataset->remove();
    return true;
}

// Ctrl+Del in the Find Gage or Calibration History grid goes as the popup's "Delete Row" of that grid goes: the
// same question, the gage row alone, or the calibration with its results (the Calibration page's command).
void GridCommands::grid_delete_row(GridView *view)
{
    try {
        if (view == views_.findGage)
            FindGageDeleteRowPopupClick();
        else if (view == views_.calibrationHistory && page_links::delete_calibration_history_row)
            page_links::delete_calibration_history_row();
    } catch (const DbError &error) {
        show_db_error(QStringLiteral("Calibration could not be deleted"), QStringLiteral("Deleting the row"), error);
    }
}

// Insert in the grid (or a navigator's append): a new record to type in, posted as every grid edit is. Only while
// the grid is editable: a row nobody can type in would be posted blank. A new calibration belongs to the gage shown.
void GridCommands::grid_insert_row(GridView *view, bool append)
{
    const bool history = view == views_.calibrationHistory;
    if (!DataModule1 || !view->isEditingEnabled()
        || !require_permission(history ? pmEditCalibrationHistory : pmAddNewGage))
        return;
    Dataset *dataset = history ? &DataModule1->CalibrationHeaderQuery : &DataModule1->MasterTable;
    if (!dataset->isActive())
        return;
    const QVariant gage = DataModule1->MasterTable.isEmpty()
                              ? QVariant() : DataModule1->MasterTable.fieldByName(QStringLiteral("gage_id")).value();
    if (history && gage.isNull())
        return;
    try {
        if (dataset->isEditing())
            dataset->post();
        append ? dataset->append() : dataset->insert();
        if (history)
            dataset->fieldByName(QStringLiteral("gage_id")).setValue(gage);
    } catch (const DbError &error) {
        show_db_error(QStringLiteral("Changes could not be saved"), QStringLiteral("Saving the record"), error);
    }
}

void GridCommands::FindGageDeleteRowPopupClick()
{
    if (!DataModule1 || !require_permission(pmDeleteGage))
        return;
    try {
        delete_current_record(&DataModule1->MasterDataSource);
    } catch (const DbError &error) {
        show_db_error(QStringLiteral("Gage could not be deleted"), QStringLiteral("Deleting the gage"), error);
    }
    if (show_gage_count)
        show_gage_count();
}

GridCommands *install_grid_commands(MainWindowServices &form)
{
    auto *commands = new GridCommands({form.Notebook1, form.cxOverdueGridDBTableView1, form.cxFindGageGridDBTableView1,
                                       form.cxCalibrationHistoryGridDBTableView1, form.cxCheckinGridDBTableView1},
                                      &form);
    commands->apply_initial_options();
    commands->show_gage_count = [window = &form] { window->show_gage_count(); };
    auto button = [&form](const char *name) { return form.findChild<QToolButton *>(QLatin1String(name)); };
    auto drop_down = [&](const char *name, QMenu *menu, void (GridCommands::*handler)()) {
        if (QToolButton *b = button(name)) {
            b->setMenu(menu);
            b->setPopupMode(QToolButton::MenuButtonPopup);
            ::commands::connect(b, commands, [commands, handler] { (commands->*handler)(); });
        }
    };
    for (const char *name : {"OverDueFilterButton", "FilterFindGage", "CheckInFilterButton"})
        drop_down(name, commands->FilterPopup, &GridCommands::ClearFilterButtonClick);
    for (const char *name : {"OverDueGroupButton", "ClearGroupsButton", "CheckInGroupsButton"})
        drop_down(name, commands->GroupPopup, &GridCommands::ClearGroups1Click);
    if (QToolButton *b = button("DeleteRowButton"))
        ::commands::connect(b, commands, [commands] { commands->DeleteRowButtonClick(); });
    if (QToolButton *b = button("EditGridButton")) {
        commands->EditGridButton = b;
        b->setCheckable(true);
        commands->show_editing_state();
        ::commands::connect(b, commands, [commands] { commands->EditGridButtonClick(); });
    }
    // The Find Gage grid's popup: the two items of these commands (the hyperlink and picture items join it elsewhere).
    auto *popup = form.findChild<QMenu *>(QStringLiteral("FindGagePopup"));
    if (!popup) {
        popup = new QMenu(&form);
        popup->setObjectName(QStringLiteral("FindGagePopup"));
    }
    popup->addAction(commands->FindGageDeleteRowPopup);
    popup->addAction(commands->FindGageEditGridPopup);
    return commands;
}
