/*
 * Builds the status menu of the Check Out button and the check-out items of the Find Gage and
 * Overdue popups, then runs each command on the selected gages. `run_command` takes the keys from
 * the selected rows of a grid, and `run_on_gages` takes keys from its caller. Both refuse while
 * `running_` is set, check the permission and store pending edits before `run_keys` passes the
 * keys to `run_status_command`. After the run, `run_keys` reloads the changed gages in the master,
 * overdue and gage log tables, puts the master back on a selected gage and reports failures and
 * counts in messages and the status bar. `follow_status_list` keeps the menu's captions and icons
 * in step with the status list.
 */
#include "app/ui/checkout/CheckOutCommands.h"

#include "app/common/MymessageVCL.h"
#include "app/data/CheckOutLog.h"
#include "app/data/DataUnit1.h"
#include "app/data/PageOperations.h"
#include "app/data/StatusList.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/Commands.h"
#include "app/ui/dialogs/DialogParts.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/PendingEdits.h"
#include "app/ui/dialogs/Popups.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridView.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>

CheckOutCommands::CheckOutCommands(MainWindowServices &form) : QObject(&form), form_(form)
{
    setObjectName(QStringLiteral("CheckOutCommands"));
    CheckOutPopup = new QMenu(&form);
    CheckOutPopup->setObjectName(QStringLiteral("CheckOutPopup"));
    // One item per status: item 0 reads "In" and the others start as numbers until
    // `follow_status_list` gives them captions. `Tag` holds the index that `CheckoutItemClick`
    // passes to `set_status_selected`.
    for (int n = 0; n < TStatusList::count; ++n) {
        QAction *item = CheckOutPopup->addAction(n == 0 ? QStringLiteral("In") : QString::number(n));
        item->setObjectName(n == 0 ? QStringLiteral("CheckoutItem") : QStringLiteral("CheckoutItem%1").arg(n));
        item->setProperty("Tag", n);
        commands::connect(item, this, [this, item] { CheckoutItemClick(item); });
        statusItems << item;
    }

    FindGagePopup = find_or_make_menu(form, "FindGagePopup");
    FindGageCheckOutPopup = add_item(FindGagePopup, "FindGageCheckOutPopup", "Check Out");
    FindGageCheckInPopup = add_item(FindGagePopup, "FindGageCheckInPopup", "Check-In");
    FindGageOutforCalibrationPopup = add_item(FindGagePopup, "FindGageOutforCalibrationPopup", "Out for Calibration");
    FindGagePermanentMachinePopup = add_item(FindGagePopup, "FindGagePermanentMachinePopup", "Permanent Machine");
    FindGagePermanentMachinePopup->setVisible(false);   // kept hidden, as the window is designed

    OverdueGridPopup = find_or_make_menu(form, "OverdueGridPopup");
    OverdueCheckOutPopup = add_item(OverdueGridPopup, "OverdueCheckOutPopup", "Check Out");
    OverdueOutforCalibrationPopup = add_item(OverdueGridPopup, "OverdueOutforCalibrationPopup", "Out for Calibration");
    OverdueCalibrationPopup = add_item(OverdueGridPopup, "OverdueCalibrationPopup", "Calibration");

    // The grid views are read once, here, and each command uses the pointer captured at this
    // point.
    GridView *find = form.cxFindGageGridDBTableView1, *overdue = form.cxOverdueGridDBTableView1;
    commands::connect(FindGageCheckOutPopup, this, [this, find] { check_out_selected(find); });
    // The busy cursor also covers the storing of edits and the reading of the selection before
    // `run_keys` sets it itself.
    commands::connect(FindGageCheckInPopup, this, [this, find] {
        set_busy_cursor(true);
        check_in_selected(find);
        set_busy_cursor(false);
    });
    commands::connect(FindGageOutforCalibrationPopup, this, [this, find] { out_for_calibration_selected(find); });
    commands::connect(FindGagePermanentMachinePopup, this, [this] { FindGagePermanentMachinePopupClick(); });
    commands::connect(OverdueCheckOutPopup, this, [this, overdue] { check_out_selected(overdue); });
    commands::connect(OverdueOutforCalibrationPopup, this, [this, overdue] { out_for_calibration_selected(overdue); });
    commands::connect(OverdueCalibrationPopup, this, [this] { OverdueCalibrationPopupClick(); });
    // A right click on a cell opens these menus fitted to the clicked field (Popups.cpp).
}

QAction *CheckOutCommands::add_item(QMenu *menu, const char *name, const char *caption)
{
    QAction *action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QLatin1String(name));
    return action;
}

void CheckOutCommands::follow_status_list(TStatusList *list)
{
    if (!list)
        return;
    // Indexes outside `statusItems` are ignored. Item 0 only takes the picture and keeps its "In"
    // caption.
    auto update = [this, list](int n) {
        if (n < 0 || n >= statusItems.size())
            return;
        statusItems[n]->setIcon(QIcon(list->image(n)));
        if (n > 0)
            statusItems[n]->setText(list->menu_caption(n));
    };
    for (int n = 0; n < TStatusList::count; ++n)
        update(n);
    // One changed entry updates its own item; a full load updates every item.
    connect(list, &TStatusList::entryChanged, this, update);
    connect(list, &TStatusList::loaded, this, [update] {
        for (int n = 0; n < TStatusList::count; ++n)
            update(n);
    });
}

Dataset *CheckOutCommands::dataset_of(GridView *view) const
{
    // Any other view, including the Find Gage grid and a null view, reads the master table.
    if (view == form_.cxOverdueGridDBTableView1)
        return &DataModule1->OverDueTable;
    if (view == form_.cxCheckinGridDBTableView1)
        return &DataModule1->GageLogTable;
    return &DataModule1->MasterTable;
}

// The keys of the selected rows, from the last selected row to the first.
QVariantList CheckOutCommands::selected_keys(GridView *view, Dataset *dataset) const
{
    QVariantList keys;
    const int column = dataset->fieldIndex(QStringLiteral("gage_id"));
    // A null view, a dataset without a `gage_id` field or an inactive dataset gives an empty list,
    // which the callers treat as nothing selected.
    if (!view || column < 0 || !dataset->isActive())
        return keys;
    const QList<int> rows = view->selectedSourceRows();
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        const QVariant key = dataset->valueAt(*row, column);
        if (!key.isNull())
            keys << key;
    }
    return keys;
}

bool CheckOutCommands::run_command(GridView *view, TStatusCommand command, int status, TPermission permission)
{
    // `running_` stops a second command from starting while one is in progress. The permission is
    // checked before anything is stored.
    if (running_ || !DataModule1 || !require_permission(permission))
        return false;
    // What was typed (a borrower's name, say) is stored on its own gage before the selected gages are read.
    if (!pending_edits::store_edits())
        return false;
    Dataset *dataset = dataset_of(view);
    const QVariantList keys = selected_keys(view, dataset);
    // Only this path says that nothing is selected; `run_on_gages` returns false on empty keys
    // without a message.
    if (keys.isEmpty()) {
        message_box(QStringLiteral("No Record Selected"), QString(), mkInformation);
        return false;
    }
    return run_keys(keys, command, status);
}

bool CheckOutCommands::run_on_gages(const QVariantList &keys, TStatusCommand command, int status,
                                    TPermission permission)
{
    if (running_ || !DataModule1 || keys.isEmpty() || !require_permission(permission))
        return false;
    if (!pending_edits::store_edits())
        return false;
    return run_keys(keys, command, status);
}

bool CheckOutCommands::run_keys(const QVariantList &keys, TStatusCommand command, int status)
{
    // The data is loaded before `running_` is set, so a failure here leaves the flag clear and the
    // cursor as it was.
    try {
        // The gages and the check-out list it changes, when the start left them for later.
        DataModule1->ensure_loaded();
    } catch (const DbError &error) {   // the server cannot be reached: said, never thrown out of the command
        DbError told = error;
        told.setAction(QStringLiteral("Changing the gage status"));
        message_box(QStringLiteral("Database Error"), told.message(), mkInformation);
        return false;
    }
    running_ = true;
    // From here on, every way out of `run_keys`, including an exception from `run_status_command`,
    // clears `running_` and the busy cursor.
    struct Done { bool &flag; ~Done() { flag = false; set_busy_cursor(false); } } done{running_};
    const bool logged = command == TStatusCommand::CheckOut || command == TStatusCommand::CheckIn;
    Dataset &master = DataModule1->MasterTable;
    set_busy_cursor(true);

    StatusCommandRun run;
    run.command = command;
    run.status = status;
    run.gageIds = keys;
    // Only check-out and check-in are logged, and only when the setting is on. Each other command
    // leaves `logPath` empty.
    if (logged && form_.Settings.UseCheckOutLog)
        run.logPath = check_out_log_path(form_.Settings.Database);   // no file: no log, and no message
    run.loginName = DataModule1->current_user_name();
    if (logged)   // the window repaints between gages; input waits until the command is done
        run.afterGage = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    const StatusCommandResult result = run_status_command(DataModule1->ADOConnection1, run);

    try {
        // Only the changed gages are reloaded. The master then moves to `keys.last()`, the gage of
        // the first selected row (see `selected_keys`). A database error here is shown and does
        // not change the result.
        reload_gages({&master, &DataModule1->OverDueTable, &DataModule1->GageLogTable}, result.changedIds);
        master.locate(QStringLiteral("gage_id"), {keys.last()});   // the first selected row's gage
    } catch (const DbError &error) {
        DbError told = error;
        told.setAction(QStringLiteral("Changing the gage status"));
        message_box(QStringLiteral("Database Error"), told.message(), mkInformation);
    }
    if (!result.logError.isEmpty())   // beside a server: the gages are changed, their log rows are not stored
        message_box(QStringLiteral("Database Error"), missing_log_rows_text(result), mkInformation);
    // On failure the status bar shows how many gages did change. On success it shows the
    // checked-out count, except after a set status or a permanent machine command.
    if (result.failed) {
        message_box(QStringLiteral("Gage Status Not Changed"), status_failure_text(result), mkInformation);
        form_.set_status_text(1, QString::number(result.changed) + QStringLiteral(" Gages Changed"));
    } else if (command != TStatusCommand::SetStatus && command != TStatusCommand::PermanentMachine) {
        show_checked_out_count();
    }
    return !result.failed;
}

void CheckOutCommands::show_checked_out_count()
{
    form_.set_status_text(1, QString::number(DataModule1->GageLogTable.recordCount())
                                 + QStringLiteral(" Gages Checked Out"));
}

bool CheckOutCommands::check_out_selected(GridView *view)
{
    return run_command(view, TStatusCommand::CheckOut, gsOut, pmCheckOut);
}

bool CheckOutCommands::check_in_selected(GridView *view)
{
    return run_command(view, TStatusCommand::CheckIn, gsIn, pmCheckIn);
}

bool CheckOutCommands::out_for_calibration_selected(GridView *view)
{
    return run_command(view, TStatusCommand::OutForCalibration, gsCalibration, pmCheckOut);
}

bool CheckOutCommands::set_status_selected(int n)
{
    // The menu index goes through `status_for_menu` to get the status number; the command always
    // works on the Find Gage grid.
    return run_command(form_.cxFindGageGridDBTableView1, TStatusCommand::SetStatus, status_for_menu(n), pmCheckOut);
}

bool CheckOutCommands::FindGagePermanentMachinePopupClick()
{
    return run_command(form_.cxFindGageGridDBTableView1, TStatusCommand::PermanentMachine, gsPermanentMachine,
                       pmEditGage);
}

void CheckOutCommands::CheckOutButtonClick()
{
    check_out_selected(form_.cxFindGageGridDBTableView1);
}

void CheckOutCommands::CheckinButtonClick()
{
    if (check_in_selected(form_.cxCheckinGridDBTableView1))
        show_checked_out_count();
}

void CheckOutCommands::CheckoutItemClick(QAction *item)
{
    set_status_selected(item->property("Tag").toInt());
}

void CheckOutCommands::OverdueCalibrationPopupClick()
{
    // Nothing happens without an active overdue table that has a current row.
    if (!DataModule1 || !DataModule1->OverDueTable.isActive() || DataModule1->OverDueTable.isEmpty())
        return;
    const qint64 id = DataModule1->OverDueTable.fieldByName(QStringLiteral("gage_id")).value().toLongLong();
    // A null `gage_id` converts to 0 and stops here, like any key that is not positive.
    if (id <= 0)
        return;
    // Moving the gage list posts its pending edit first, which can fail (another desk changed the record): the
    // error is shown and the page stays, rather than the Calibration page opening on the wrong gage.
    bool settled = false;
    set_busy_cursor(true);
    // `settled` becomes true only if `locate` returns normally; when it throws, the page does not
    // change.
    run_command_guarded([id, &settled] {
        DataModule1->MasterTable.locate(QStringLiteral("gage_id"), {id});
        settled = true;
    });
    set_busy_cursor(false);
    if (settled)
        form_.go_to_page(mpCalibration);
}

CheckOutCommands *install_check_out_commands(MainWindowServices &form)
{
    auto *commands = new CheckOutCommands(form);
    // Uses the shared `status_list`; when that is null, the menu keeps its numbered captions.
    commands->follow_status_list(status_list);
    // Each button is optional and is left unconnected when the window lacks it. With
    // `MenuButtonPopup`, the button's main part runs the check-out and its arrow opens the status
    // menu.
    if (auto *button = form.findChild<QToolButton *>(QStringLiteral("CheckOutButton"))) {
        button->setMenu(commands->CheckOutPopup);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        ::commands::connect(button, commands, [commands] { commands->CheckOutButtonClick(); });
    }
    if (auto *button = form.findChild<QToolButton *>(QStringLiteral("CheckinButton")))
        ::commands::connect(button, commands, [commands] { commands->CheckinButtonClick(); });
    return commands;
}
