// "Clean Database" and compacting, the commands of the settings page "Settings - Tables".
#include "app/ui/settings/admin/DatabaseAdminCommands.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/DatabaseClean.h"
#include "app/data/PageOperations.h"
#include "app/ui/MainWindowServices.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>

namespace {

// The window is kept painted while the rows are checked; clicks and keys wait, since a command started now would
// run inside the cleaning's transaction.
void keep_window_painted()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Steps 4 to 8: the three passes and the summary. A failure has removed nothing; it is shown and the datasets are
// read again.
void clean_and_report(MainWindowServices &form)
{
    set_busy_cursor(true);
    DatabaseClean::Summary summary;
    try {
        summary = DatabaseClean::clean_database(
            DataModule1->ADOConnection1, [&form](const QString &text) { form.set_status_text(1, text); },
            keep_window_painted);
    } catch (const DbError &e) {
        set_busy_cursor(false);
        DatasetPause(DataModule1).reopen();
        message_box(QStringLiteral("Error:"), e.message() + QStringLiteral("\r\nNo row was removed."), mkInformation);
        return;
    }
    set_busy_cursor(false);
    message_box(QString::number(summary.removed) + QStringLiteral(" dead links removed"),
                QString::number(summary.checked) + QStringLiteral(" records checked"), mkInformation);
}

// Compacting is SQLite's own; a database reached through ODBC is compacted by its server.
bool compacting_offered()
{
    return DataModule1->database_connected() && DataModule1->ADOConnection1.kind() == Connection::SqliteFile;
}

}  // namespace

void CleanDatabaseButtonClick(MainWindowServices &form)
{
    if (!require_permission(pmAdministration))
        return;
    try {
        // It deletes rows: Enter answers No.
        const int answer = message_box(QStringLiteral("Clean Database. Continue?"),
                                       QStringLiteral("Database should be backed up first"), mkYesNoCancel, mrNo);
        if (answer == mrCancel)
            return;
        if (answer == mrYes) {
            if (admin_hooks::close_settings_view)
                admin_hooks::close_settings_view();
            if (!DataModule1->database_connected()) {
                message_box(QStringLiteral("No database connected"), QString(), mkInformation);
                return;
            }
            clean_and_report(form);
        }
        if (compacting_offered()
            && message_box(QStringLiteral("Do you want to Compact Database?"), QStringLiteral("Access Database."),
                           mkYesNoCancel) == mrYes)
            compact_database_file();
    } catch (const DbError &error) {
        set_busy_cursor(false);
        message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
    }
}

void compact_database_file()
{
    QString error;
    QString reopenError;
    set_busy_cursor(true);
    {
        DatasetPause pause(DataModule1);   // a pending edit the database refuses stops here, nothing closed
        error = DatabaseClean::compact_database(DataModule1->ADOConnection1);
        reopenError = pause.reopen();
    }
    set_busy_cursor(false);
    if (!error.isEmpty())
        message_box(QStringLiteral("Error:"), error, mkInformation);
    else if (!reopenError.isEmpty())
        message_box(QStringLiteral("Database Error"), reopenError, mkInformation);
}
