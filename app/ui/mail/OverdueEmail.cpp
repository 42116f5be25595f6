/*
 * Sends the overdue list and reports the outcome. send_now checks for the main window, the data
 * module and a database connection. Without them it only empties the mail log and returns an
 * outcome that is not sent. Otherwise it sends on this thread under a wait cursor. send_and_show
 * writes the outcome's text to status panel 1. send_overdue_email also hands that text back, and
 * install_overdue_email fills the headless hook.
 */
#include "app/ui/mail/OverdueEmail.h"

#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/OverdueMail.h"
#include "app/data/PageOperations.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/StartupHooks.h"

#include <cstdio>

namespace {

MailOutcome send_now()
{
    // An empty path while the mail log is off.
    const QString logFile =
        TarnwickTypes::mail_log_enabled ? ProductCodes::UserDataPath + QStringLiteral("mail.txt") : QString();
    if (!MainWindow || !DataModule1 || !DataModule1->database_connected()) {
        // The log is emptied on every send, so it never shows an earlier send's dialogue as this one's.
        MailOutcome outcome;
        // When emptying the log fails, the error it wrote is kept instead of the connection
        // message.
        if (empty_mail_log(logFile, &outcome.error))
            outcome.error = QStringLiteral("No database connection");
        return outcome;
    }
    // The send runs on this thread and the window waits for it.
    set_wait_cursor(true);
    const MailOutcome outcome = send_overdue_list(DataModule1->OverDueTable, MainWindow->Settings, logFile);
    set_wait_cursor(false);
    return outcome;
}

MailOutcome send_and_show()
{
    const MailOutcome outcome = send_now();
    if (MainWindow)
        MainWindow->set_status_text(1, outcome.statusText());
    return outcome;
}

}  // namespace

bool send_overdue_email(QString *shown)
{
    const MailOutcome outcome = send_and_show();
    if (shown)
        *shown = outcome.statusText();
    return outcome.sent;
}

void install_overdue_email()
{
    // A hook that is already set is kept.
    if (startup_hooks::send_overdue_email)
        return;
    startup_hooks::send_overdue_email = [] {
        const MailOutcome outcome = send_and_show();
        if (!outcome.sent)
            std::fprintf(stderr, "Tarnwick: %s\n", qPrintable(outcome.statusText()));
        return outcome.sent;
    };
}
