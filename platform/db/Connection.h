#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

class DbError;
class RowCursor;
struct SharedRead;
struct OpenReads;

// The one connection to a database: an SQLite file (kind 0, the stand-in for the Access file) or any database
// behind an ODBC file DSN (kind 1). Every value reaches SQL as a bound parameter; identifiers are checked and
// quoted here. Statements in the Access dialect are rewritten for SQLite where that applies (see AccessSql.h).
class Connection
{
public:
    enum Kind { SqliteFile = 0, Odbc = 1 };
    // Same numbers as the program's SQL dialect; there is no 1.
    enum Dialect { Access = 0, MySql = 2, SqlServer = 3, Oracle = 4 };

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Kind 0: opens an existing SQLite file for reading and writing, never creating it. The name is found without
    // regard to case. A missing, empty or non-database file fails; a Jet file fails with a message that says it
    // must be converted; so do a folder and a file another program holds locked, each saying so. A file that may
    // only be read opens read-only (isReadOnly). Registers the Jet functions the Access dialect needs.
    bool openSqliteFile(const QString &path, QString *error = nullptr);
    // Kind 1: opens the ODBC file DSN at `dsnPath` (its [ODBC] keys become the connection string) and sets the
    // dialect from its driver name (`Driver`, else the driver of its `DSN`). A password never appears in `error`.
    bool openDsnFile(const QString &dsnPath, QString *error = nullptr);
    // Kind 1 with a ready connection string (tests, tools).
    bool openOdbc(const QString &connectionString, QString *error = nullptr);
    void close();
    // Open, or meant to be open: a connection to a server that was lost stays "open" until it is closed, and tries to
    // connect again before its next statement (see reopenLost).
    bool isOpen() const;
    // The database can be read but not written (kind 0: the file or its folder is read-only). Nothing can be saved
    // then; a statement that tries fails with a message that names the file.
    bool isReadOnly() const;
    // What the user is told of a failed statement: the cause in words and the driver's text, or for a write
    // refused because the database is read-only, a message naming the file.
    QString errorMessage(const QSqlError &error) const;
    // The error a failed statement raises (DbErrorText.h).
    DbError errorOf(const QSqlError &error) const;

    // A lost connection to a server (it went away, restarted, or the network broke) is noticed by the statement
    // that fails on it. The connection is then opened again at once, or, while the server cannot be reached, before
    // each following statement. A statement that fails so raises DbError LostConnection while the server stays
    // away; once the connection is open again it raises DbError Reopened (the work was not done, and is never
    // repeated on its own), after `reopened` has been called: there the owner reads its datasets again.
    void setReopenedHandler(const std::function<void()> &reopened);
    // True after a lost connection until it could be opened again.
    bool isLost() const;
    // Counts the closes of the connection (and the closes of a lost one before it is opened again): statements of
    // an earlier count went with the connection they ran on.
    quint64 generation() const;
    // Tries to open a lost connection again now; does nothing when it is not lost. Raises as a statement would.
    void reopenLost();

    Kind kind() const;
    int dialect() const;
    void setDialect(int dialect);
    // The driver name the dialect was taken from ("" for kind 0).
    QString driverName() const;
    // True where statements are rewritten from the Access dialect: kind 0 and ODBC drivers whose name contains SQLITE.
    bool usesAccessSql() const;
    // SQLite underneath (kind 0 or the SQLite ODBC driver): booleans -1/0 and dates as text are our conventions there.
    bool isSqlite() const;
    // MariaDB or MySQL underneath.
    bool isMySql() const;
    // "FILE NAME=<path>" for kind 1, the database file for kind 0; never holds a password.
    QString connectionText() const;
    QSqlDatabase database() const;

    // Runs one statement with bound values. Returns the rows it changed (0 for statements that change none,
    // DDL included). Raises DbError on failure.
    int exec(const QString &sql, const QVariantList &values = {});
    // A small write that may wait for the connection's open reads (a login's access stamp): made now when no read is
    // open, else when the last one ends, before this connection's next write, or at close - so it never makes a
    // read hold all its remaining rows at once. Its failure then is warned about, not thrown.
    void execAfterReads(const QString &sql, const QVariantList &values = {});
    // Runs a query with bound values, forward only, ready to be read. Raises DbError on failure.
    QSqlQuery select(const QString &sql, const QVariantList &values = {});
    // Runs a query whose rows are read once, front to back, with no driver cache (see RowCursor.h); on the SQLite
    // file straight through SQLite. A `shareable` read (a whole table, nothing that depends on the clock) may give
    // the rows of the same read made before, while nothing can have changed them. Raises DbError on failure.
    std::unique_ptr<RowCursor> openCursor(const QString &sql, const QVariantList &values = {}, bool shareable = false);
    // While one lives, a shareable read on a server may give the rows of the same read made before while it lived,
    // unless something was changed on this connection in between: for datasets opened together, where reading the
    // table once is as good as reading it twice. (The SQLite file shares reads without it: SQLite says when nothing
    // can have changed.)
    class SharedReads
    {
    public:
        explicit SharedReads(Connection &connection);
        ~SharedReads();
        SharedReads(const SharedReads &) = delete;
        SharedReads &operator=(const SharedReads &) = delete;

    private:
        Connection &connection_;
    };
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // Adds `by` to a whole-number column of the row whose `keyField` equals `key`, in the database
    // (`col = COALESCE(col, 0) + ?`), so that two users counting at once both count; never write back a count read
    // earlier. Returns the rows changed (0 when no row has that key).
    int increment(const QString &table, const QString &column, const QString &keyField, const QVariant &key,
                  qint64 by = 1);
    // The SET item of such a change, for statements that change other columns too: "col = COALESCE(col, 0) + ?"
    // (bind `by` in its place).
    QString incrementItem(const QString &column) const;
    // The key the last INSERT on this connection created, read the way the back end needs it.
    QVariant lastInsertId(const QSqlQuery &insert);

    // Columns of a table as the driver reports them (names and types, no values); empty record when the table
    // does not exist.
    QSqlRecord columns(const QString &table);
    bool hasTable(const QString &table);
    // The column name as the table spells it, or "" when the table has no such column (compared without case).
    QString realColumnName(const QString &table, const QString &name);

    // A letter of any script, then letters, combining marks, decimal digits and underscores, at most 64 UTF-16
    // units: the only identifiers that are ever put into statement text (always quoted by the driver). Quotes,
    // brackets, blanks, punctuation and control characters never pass.
    static bool isValidIdentifier(const QString &name);
    // Quotes a valid identifier with the driver's escape; raises DbError for an invalid one.
    QString quoteIdentifier(const QString &name) const;

    // The one way a write begins. On the SQLite file, where a few programs may share the file: the transaction takes
    // the file's write lock at its start (BEGIN IMMEDIATE), waiting for it within the busy time-out, so no read lock
    // ever has to be turned into a write lock while another program writes (SQLite refuses that at once); and every
    // read of this connection with rows left holds them in memory first, so no statement stays open across the
    // write. A statement that writes outside a transaction (exec, select, openCursor) runs in one of its own, begun
    // here. A statement of other code still open then is refused as a fault: nothing is changed.
    void beginTransaction();
    void commit();
    void rollback();
    // Runs `work` in one transaction and commits it. When the server undoes the transaction to break a deadlock or
    // because a lock wait timed out, it is rolled back and `work` runs again from its start, at most `attempts` times
    // in all; then the error is raised with the number of tries. Any other error rolls back and is raised at once,
    // a lost connection too: a write is never repeated on a connection opened again. `work` must therefore do all
    // its reading and writing inside, and keep nothing from a try that was undone.
    void runInTransaction(const std::function<void()> &work, int attempts = 3);
    // Savepoints inside the open transaction (`name` a valid identifier), in the back end's own words. Rolling back
    // to a savepoint undoes what followed it and keeps the transaction open; it raises DbError when the back end has
    // already ended the whole transaction (a deadlock on a server, a full disk on SQLite). Releasing forgets the
    // savepoint and keeps its changes (nothing to do on SQL Server and Oracle).
    void savepoint(const QString &name);
    void releaseSavepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);

    // Kind 0: attaches another existing SQLite file to this connection as `schema`, so one transaction (one commit)
    // spans both files; never creates it. False when it is missing, not a database or holds no tables (why in
    // `error`). Raises DbError Locked, with nothing attached, when another program held it locked for the whole
    // busy time-out. `readOnly` tells a file that may only be read. Not inside a transaction.
    bool attachSqliteFile(const QString &path, const QString &schema, QString *error = nullptr,
                          bool *readOnly = nullptr);
    void detach(const QString &schema);

    // Dialect from an ODBC driver name: ORACLE 4 (tested first), MYSQL or MARIADB 2, SQL SERVER 3, else `current`.
    static int dialectFromDriver(const QString &driverName, int current);
    // `path` as it exists, or the file of its folder whose name matches without regard to case, else `path`.
    static QString findFileWithoutCase(const QString &path);
    // A value as it is bound on SQLite: booleans -1/0, dates and times as "YYYY-MM-DD HH:MM:SS" text.
    static QVariant sqliteBoundValue(const QVariant &value);
    // Rewrites the Access-dialect text when this connection needs it, else returns it unchanged.
    QString adapt(const QString &sql) const;

private:
    enum class SqliteWrite { None, Alone, NoTransaction };
    QSqlQuery prepared(const QString &sql, const QVariantList &values, bool forwardOnly);
    QSqlQuery run(const QString &text, const QVariantList &values, bool forwardOnly);
    SqliteWrite sqliteWriteOf(const QString &text);
    void endOpenReads();
    void writeKeptForReads();
    const std::shared_ptr<OpenReads> &openReads();
    [[noreturn]] void fail(const QSqlError &error);
    bool readsTextsAsUtf8();
    bool openWith(const QString &driver, const QString &databaseName, const QString &options, QString *error);
    void prepareSqlite();
    void control(const QString &sql);
    std::unique_ptr<SharedRead> &sharedRead();
    int &sharedReadScopes();
    struct Data;
    Data *d;
};
