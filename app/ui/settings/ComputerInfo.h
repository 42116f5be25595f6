#pragma once

class QWidget;

// "Computer Info": the fields a crash report carries about this program (build stamp, installation, user data
// folder), shown read-only in a dialog of their own so support can ask for them. No report is written.
// Ctrl+click on "User Data Path:" on the settings page opens it.
void show_computer_info(QWidget *parent);
