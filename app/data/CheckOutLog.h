#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QDateTime>
#include <QString>

// The check-out log: an optional, append-only record of check-outs and check-ins in the SQLite file
// "CheckedOut.mdb" beside the gage database (table GageCheckOut, made by tools/make-database --checkout-log).
// The program never creates the file or its table: a missing file, or one that is not a database, means no log,
// without a message. A log that is there but cannot be written now refuses the command after the wait a lock gets,
// with nothing changed; a failing statement (table or column missing) is an error of the command that logs.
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
    // gage database file (kind 0) the log is attached to `gages` until this guard ends (after the command's
    // transaction); otherwise it is opened on a connection of its own. False, and nothing reported, only for a log
    // that is missing or not a database. A log that is there but cannot be written now raises DbError, with nothing
    // attached, after the wait a lock gets: locked by another program, in write-ahead mode that another program
    // keeps, or one that may only be read.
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
    void let_go_of_earlier(Connection &gages);
    void refuse_if_read_only() const;
    void keep_rollback_journal(Connection &gages);

    Connection own_;
    Connection *gages_ = nullptr;   // attached to (or the same file as) the gage database
    QString table_ = QStringLiteral("GageCheckOut");
    QString schema_;                // the attached schema, "" when none
    QString path_;
    bool readOnly_ = false;
};
