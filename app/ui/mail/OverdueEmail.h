#pragma once

// app/ui/mail: shared - the overdue e-mail, sent from the settings page and by a run without a window. Uses the
// top of app/ui and the other shared folders, never a page.

class QString;

// Sending the overdue list from the program: with the settings the main window holds, the overdue dataset of the
// data module and, when UseMailLog is on, the protocol log "mail.txt" in the user data folder. The outcome is shown
// on panel 1 of the main window's status bar ("Email Sent" or "ERROR: " and the reason). True when sent.
// The settings page's "Send Now" button calls this and shows `shown` (the status bar's text) beside the button.
bool send_overdue_email(QString *shown = nullptr);

// Fills the headless "/sendmail" hook, unless one is set already: the same send, with a failure also written to
// standard error (nobody sees the status bar there).
void install_overdue_email();
