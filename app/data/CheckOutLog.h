#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QDateTime>
#include <QString>

// The check-out log: an optional, append-only record of check-outs and check-ins in the SQLite file
// "CheckedOut.mdb" beside the gage database (table GageCheckOut, made by tools/make-database --checkout-log).
// The program never creates the file or its table: a missing or unusable file means no log, without a message,
// while a failing statement (table or column missing, a file that may only be read) is an error of the command
// that logs.
//
// Beside a gage database file the log file is attached to the gage connection for the command, so a gage's change
// and its log row are committed together or not at all. That holds only while both files keep SQLite's rollback
// journal: an attached log in write-ahead mode is switched back to it, or, when another program holding it open
// prevents that, the command is refused. Beside a server database the log has a connection of its own, committed
// after the server's.

enum TLogKind { lkCheckOut = 0, lkCheckIn = 1 };

// A log row the log database refused; its text names the table as the log file holds it (not by the name the file
// is attached under).
class CheckOutLogError : public DbError
{
public:
    using DbError::DbError;
};

// "CheckedOut.mdb" in the folder of the Access database file of the settings, whatever the database kind in use.
// The path is taken as the settings hold it, without path substitution, and read with "\" as a separator; a name
// without a folder part goes to the user data folder (where the program finds the gage database itself).
QString check_out_log_path(const QString &accessDatabaseFile);

class CheckOutLog
{
public:
    CheckOutLog() = default;
    ~CheckOutLog();
    CheckOutLog(const CheckOutLog &) = delete;
    CheckOutLog &operator=(const CheckOutLog &) = delete;

    // Opens the log database at `path` for a command on `gages` (not inside a transaction); never creates it. On a
    // gage database file (kind 0) the log is attached to `gages`; otherwise it is opened on a connection of its own.
    // False when it cannot be used (nothing is reported). Raises DbError when an attached log is in write-ahead mode
    // and cannot be switched back to the rollback journal (it is not attached then).
    bool open(const QString &path, Connection &gages);
    // The log on a connection of its own, whatever the gage database.
    bool open(const QString &path);
    bool isOpen() const;
    // The log file's name, for messages ("CheckedOut.mdb").
    QString fileName() const;
    // Its rows are written on the gage connection and committed with the gages.
    bool sharesGageCommit() const { return gages_ != nullptr; }
    // The connection its rows are written on.
    Connection &connection() { return gages_ ? *gages_ : own_; }

    // Appends one row with bound values: the user, the gage, the event's time in the column of its kind
    // (CheckOutTime or CheckInTime) and the serial number. A check-in row always names `loginName`; a check-out row
    // names `gageUser`, or `loginName` when that is empty. Raises CheckOutLogError when the statement fails.
    void log_check_in_out(TLogKind kind, qint64 gageId, const QString &serialNumber, const QString &gageUser,
                          const QString &loginName, const QDateTime &when);

private:
    void close();
    void keep_rollback_journal(Connection &gages);

    Connection own_;
    Connection *gages_ = nullptr;   // attached to (or the same file as) the gage database
    QString table_ = QStringLiteral("GageCheckOut");
    QString schema_;                // the attached schema, "" when none
    QString path_;
    bool readOnly_ = false;
};
