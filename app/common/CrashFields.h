#pragma once

#include "platform/system/CrashReporter.h"

#include <QString>

// The program's side of crash reports: its own fields, where the reports go, and the offer at the next start.
//
// Fields, in this order: `compiletime` (the build stamp, the time of the link: month-day-year without leading zeros,
// a blank, hours:minutes), `installtime` and `installpath` (the installer's InstallDate and Path from the registry
// stand-in: the machine's file when it holds the version key, else the user's own; empty when missing),
// `userfilespath` (UserDataPath), and `Compiler` only when a development environment's launcher is installed.
// No settings value, password or connection string is ever among them.

// The build stamp from the time the program was linked; empty in a program linked without a stamp.
QString build_stamp();
// The friendly name of the installed development environment's launcher (its desktop entry), or empty.
QString development_environment_name();
crashreport::Fields crash_fields();

// Reports before the user data folder is known, and where it cannot be written:
// <generic data location>/Orvane/Tarnwick/CrashReports/.
QString fallback_crash_folder();

// After the identity is known: reports go to UserDataPath + "CrashReports/" (or the fallback folder), with the
// fields read now (the installation values do not change while the program runs). With `offer`, reports left by an
// earlier run are offered to the user.
void AddBugReportFields(bool offer);

// Each report not offered yet, in the folder in use and in the fallback folder (a run that ended before the user data
// folder was known), has its stack names made readable and is marked seen; the newest is offered through
// message_box, and opened with the desktop's viewer on Yes. Returns the number of reports found.
int offer_crash_reports();
