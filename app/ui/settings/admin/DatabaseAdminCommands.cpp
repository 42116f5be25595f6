#include "app/ui/settings/admin/DatabaseAdminCommands.h"

#include "app/ui/PendingEdits.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/PageOperations.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/PageLinks.h"
#include "app/ui/StartupHooks.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <functional>

using namespace DatabaseAdmin;
using namespace TarnwickTypes;

namespace {

// Handlers run from the event loop: a database error is shown, never thrown through it.
void guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const DbError &error) {
        set_busy_cursor(false);
        message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
    }
}

void run_hook(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

// The order after the last one in the table (0 without an order column): a new displayed field goes below the
// others, not above the first.
int next_order(Dataset &settings)
{
    const int column = settings.fieldIndex(QStringLiteral("order"));
    if (column < 0)
        return 0;
    settings.readRemaining();
    int last = 0;
    for (int row = 0; row < settings.recordCount(); ++row) {
        bool ok = false;
        const int order = settings.valueAt(row, column).toInt(&ok);
        if (ok)
            last = std::max(last, order);
    }
    return last + 1;
}

void append_row(Dataset &settings)
{
    guarded([&settings] {
        if (!settings.isActive())
            settings.open();
        const int order = next_order(settings);
        settings.append();
        if (order > 0)
            settings.fieldByName(QStringLiteral("order")).setAsInteger(order);
    });
}

void delete_row(DataSource &source)
{
    guarded([&source] {
        Dataset &settings = *source.dataset();
        // A row never stored is only dropped: storing it first would spend a key on a row deleted at once.
        if (settings.state() != Dataset::State::Insert)
            post_if_editing(&source);
        delete_displayed_field_row(settings);
    });
}

// After a column change, or a change the database refused: the table's dataset is read again and its editor
// rebuilt, then the drop-downs. An error is returned for the command's message; the cursor goes back either way.
QString reopen_after_column_change(MainWindowServices &form, AdminTable table)
{
    QString error;
    try {
        if (table == CalibrationTable) {
            form.refresh_grid(mpCalibration, false);
            if (page_links::calibration_columns_changed)
                page_links::calibration_columns_changed();
        } else {
            form.refresh_grid(mpFindGage, false);
            run_hook(startup_hooks::build_edit_gage_rows);
        }
        run_hook(admin_hooks::set_fieldname_dropdowns);
    } catch (const DbError &e) {
        error = e.message();
    }
    set_busy_cursor(false);
    return error;
}

bool has_column(AdminTable table, const QString &name)
{
    return !existing_column(DataModule1->ADOConnection1, table, name).isEmpty();
}

// The checks both commands start with; false (and the message shown) when the name cannot be used.
bool usable_name(const QString &name)
{
    if (name.isEmpty()) {
        message_box(QStringLiteral("Need Field Name"), QString(), mkInformation);
        return false;
    }
    const QString problem = field_name_problem(backend_of(DataModule1->ADOConnection1), name);
    if (!problem.isEmpty()) {
        message_box(QStringLiteral("Invalid Field Name"), name + QStringLiteral("\r\n") + problem, mkInformation);
        return false;
    }
    return true;
}

// Runs one column statement; the database's refusal comes back as text, with the datasets read again either way.
QString run_column_statement(MainWindowServices &form, AdminTable table, const QString &sql)
{
    // The calibration editor is built again after a change of its table: its unsaved input is settled first.
    if (table == CalibrationTable && !pending_edits::settle_calibration_editor())
        return QStringLiteral("Calibration changes have not been saved");
    QString error;
    set_busy_cursor(true);
    try {
        DataModule1->exec_sql(sql);
    } catch (const DbError &e) {
        error = e.message();
    }
    const QString reopenError = reopen_after_column_change(form, table);
    return error.isEmpty() ? reopenError : error;
}

void run_with(TPermission permission, const std::function<void()> &command)
{
    if (require_permission(permission))
        command();
}

}  // namespace

// The displayed-field commands check the Settings permission when they run, not only through their buttons.
void AddGageFieldButtonClick() { run_with(pmSettings, [] { append_row(DataModule1->GageSettingsTable); }); }
void AddCalibrationFieldButtonClick() { run_with(pmSettings, [] { append_row(DataModule1->CalibrationSettingsTable); }); }
void DeleteGageFieldButtonClick() { run_with(pmSettings, [] { delete_row(DataModule1->__ColumnDataSource); }); }
void DeleteCalibrationFieldButtonClick()
{
    run_with(pmSettings, [] { delete_row(DataModule1->__CalibrationSettingsDataSource); });
}

void AddDatabaseFieldButtonClick(MainWindowServices &form, const FieldRequest &request)
{
    if (!require_permission(pmAdministration))
        return;
    guarded([&] {
        const QString name = request.name.trimmed();
        if (!usable_name(name))
            return;
        if (has_column(request.table, name)) {
            message_box(QStringLiteral("Field Name already exits"), QString(), mkInformation);
            return;
        }
        Connection &connection = DataModule1->ADOConnection1;
        if (!driver_keeps_name(connection, name)) {
            message_box(QStringLiteral("Invalid Field Name"),
                        name + QStringLiteral("\r\nThe database's driver does not give this name back as written. "
                                              "Letters A to Z, digits and underscores (_) always work."),
                        mkInformation);
            return;
        }
        const QString type = column_type(backend_of(connection), request.type);
        const QString error = run_column_statement(
            form, request.table, add_column_sql(request.table, quoted_field_name(connection, name), type));
        if (!error.isEmpty() || !has_column(request.table, name))
            message_box(QStringLiteral("Failed to create field "),
                        name + QStringLiteral(", type = ") + type + (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error),
                        mkInformation);
        else
            message_box(QStringLiteral("New Field Created"),
                        QLatin1Char('"') + name + QStringLiteral("\", type = ") + type, mkInformation);
    });
}

void DeleteDatabaseFieldButtonClick(MainWindowServices &form, const FieldRequest &request)
{
    if (!require_permission(pmAdministration))
        return;
    guarded([&] {
        const QString name = request.name.trimmed();
        if (!usable_name(name))
            return;
        const QString table = table_name(request.table);
        if (!has_column(request.table, name)) {
            message_box(QStringLiteral("Field not found in table ") + table, name, mkInformation);
            return;
        }
        if (is_protected_column(request.table, name)) {
            message_box(QStringLiteral("Cannot delete requied field"), name, mkInformation);
            return;
        }
        // A dropped column takes every gage's value with it, and nothing brings them back: asked as other
        // deletions are, No first.
        if (message_box(QStringLiteral("Do You Want to Delete This Field and its data?"),
                        QLatin1Char('"') + name + QStringLiteral("\" in ") + table, mkYesNo, mrNo) != mrYes)
            return;
        const QString error = run_column_statement(
            form, request.table, drop_column_sql(request.table, quoted_field_name(DataModule1->ADOConnection1, name)));
        if (error.isEmpty() && !has_column(request.table, name))
            message_box(QStringLiteral("Deleted Field"), QLatin1Char('"') + name + QStringLiteral("\" in ") + table,
                        mkInformation);
        else
            message_box(QStringLiteral("Failed to Delete"),
                        name + QStringLiteral(" in ") + table + (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error),
                        mkInformation);
    });
}
