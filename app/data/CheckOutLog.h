#pragma once

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>

// The check-out log: an optional, append-only record of check-outs and check-ins in the SQLite file
// "CheckedOut.mdb" beside the gage database (table GageCheckOut, made by tools/make-database --checkout-log).
// The program never creates the file or its table: a missing or unusable file means no log, without a message,
// while a failing statement (table or column missing) is an error of the command that logs.

enum TLogKind { lkCheckOut = 0, lkCheckIn = 1 };

// "CheckedOut.mdb" in the folder of the Access database file of the settings, whatever the database kind in use.
// The path is taken as the settings hold it, without path substitution, and read with "\" as a separator; a name
// without a folder part goes to the user data folder (where the program finds the gage database itself).
QString check_out_log_path(const QString &accessDatabaseFile);

class CheckOutLog
{
public:
    // Opens the log database at `path`; never creates it. False when it cannot be used (nothing is reported).
    bool open(const QString &path);
    bool isOpen() const;
    Connection &connection() { return connection_; }

    // Appends one row with bound values: the user, the gage, the event's time in the column of its kind
    // (CheckOutTime or CheckInTime) and the serial number. A check-in row always names `loginName`; a check-out row
    // names `gageUser`, or `loginName` when that is empty. Raises DbError when the statement fails.
    void log_check_in_out(TLogKind kind, qint64 gageId, const QString &serialNumber, const QString &gageUser,
                          const QString &loginName, const QDateTime &when);

private:
    Connection connection_;
};
