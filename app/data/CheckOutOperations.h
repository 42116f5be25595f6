#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <functional>

class Connection;
class Dataset;

// What the check-out, check-in and status commands do to the gages they are given, in SQL on the gage database.
//
// All gages of a command are one transaction, committed once, with a savepoint for each gage and its log row
// (OneCommit): a gage that fails is undone alone, the command stops there and the gages before it are committed.
// On a gage database file the log file is attached to the same connection, so each gage and its log row are
// committed together or not at all; beside a server the log rows are committed in the log file right after the
// server's commit. A gage's status, dates, use count, kit and user change in the database by statements that name
// the expected state in their WHERE (a permanent machine keeps its status) and count in SQL
// (`UsesSinceCalibration = UsesSinceCalibration + 1`), never by writing back a value read earlier, so two users
// checking out one gage at the same time count two uses. The datasets the views show are brought up to date
// afterwards by `reload_gages`, once for all gages.
//
// On a server two desks may work through the same gages at once, in other orders (their grids sorted otherwise).
// The command's transaction therefore locks its gages' rows first, in the order of their keys, so one desk waits for
// the other instead of deadlocking; the gages are still changed in the order given. Should the server still undo the
// transaction (a deadlock or a lock wait that timed out) before it was committed, it is run again from its start.
// On the SQLite file the transaction holds the file's write lock from its start, so commands never interleave.

// Gage statuses (`checkedout`, shared type TGageStatus); 3 to 9 are named in the status list.
enum TGageStatus { gsIn = 0, gsOut = 1, gsCalibration = 2, gsPermanentMachine = 28 };

enum class TStatusCommand {
    CheckOut,            // status 1 and the check-out date (not for a permanent machine), one use more, log row
    CheckIn,             // log row; status 0, kit 0 and no user (not for a permanent machine)
    OutForCalibration,   // status 2, a permanent machine too
    SetStatus,           // the status given (not for a permanent machine); nothing else
    PermanentMachine,    // status 28
    ScanStatus           // the status given, a permanent machine too; nothing else (the scan window's check-in
                         // and check-out, which write the status alone)
};

struct StatusCommandRun
{
    TStatusCommand command = TStatusCommand::CheckOut;
    int status = gsIn;             // SetStatus (see status_for_menu) and ScanStatus: the status number
    QVariantList gageIds;          // in the order they are processed
    QString logPath;               // the check-out log file (check-out and check-in); "" or unusable: no log rows
    QString loginName;             // the current user, for the log
    QDateTime now;                 // the check-out date and log time; invalid: the clock at each gage
    std::function<void()> afterGage;   // after each gage that was processed (the window repaints)
};

struct StatusCommandResult
{
    int changed = 0;          // gages changed and committed (found in the database)
    QVariantList changedIds;  // their keys, in order
    bool failed = false;      // stopped at a gage (the ones before it are changed), or nothing could be committed
    QString error;            // the data layer's message
    qint64 failedId = 0;      // the gage it stopped at; 0 when the command changed no gage at all
    QString failedSerial;     // that gage's serial number ("" when it could not be read)
    bool failedInLog = false; // the check-out log refused that gage's row (the gage is not changed either)
    QString logName;          // the check-out log's file name, when the command logs
    QString logError;         // beside a server: why the log rows could not be committed after the gages were
    int attempts = 0;         // how often the transaction was run (more than once after the server undid it)
};

// Runs the command over the gages; a gage that is no longer in the database is skipped. Stops at the first
// database error after rolling that gage (and its log row) back; the gages before it are committed. Raises nothing:
// a database that cannot be reached, or a connection opened again, ends it with no gage changed and the data
// layer's message in the result.
StatusCommandResult run_status_command(Connection &db, const StatusCommandRun &run);

// What the user is told of a command that failed ("" when it did not): the gage by its serial number, the log by
// its file name.
QString status_failure_text(const StatusCommandResult &result);
// What the user is told when the gages were changed but their log rows are missing ("" when none are).
QString missing_log_rows_text(const StatusCommandResult &result);

// The status menu's number: below 0 or above 10 becomes 1.
int status_for_menu(int n);

// Reads the changed gages again into each active dataset (null ones are skipped).
void reload_gages(std::initializer_list<Dataset *> datasets, const QVariantList &gageIds);
