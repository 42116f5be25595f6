// Database failures in words: which cause a driver's error has, and the text the user is told.
#include "platform/db/DbError.h"
#include "platform/db/DbErrorText.h"

#include <QSqlError>
#include <QTest>

using Cause = DbError::Cause;
using db_error_text::Backend;
// Registering both enums as metatypes lets QTest carry them as data columns and QFETCH them back
// in the test functions.
Q_DECLARE_METATYPE(DbError::Cause)
Q_DECLARE_METATYPE(db_error_text::Backend)

class DbErrorsTest : public QObject
{
    Q_OBJECT
private slots:
    void driverErrors_data();
    void driverErrors();
    void noTextOverOdbcIsALostConnection();
    void messages_data();
    void messages();
    void actionGivenOnce();
};

// Each row: what the driver reported (as Qt's drivers hand it over) and what the user is told.
void DbErrorsTest::driverErrors_data()
{
    // The first three columns are what the test passes to QSqlError: driver text, database text
    // and native code. Alongside them come the backend the error is read for, the expected cause
    // and the whole message with the action in front.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("native");
    QTest::addColumn<QString>("databaseText");
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<QString>("shown");

    // Several server rows carry this bracketed prefix in their database text. The expected message
    // repeats it, so the database text reaches the user unchanged after the cause's words.
    const QString ma = QStringLiteral("[ma-3.1.15][10.11.19-MariaDB-0+deb12u1]");
    // The rows down to "other server error" read errors for the server backend, and each pairs one
    // native code with one kind of sentence.
    QTest::newRow("server has gone away")
        << Backend::Server << "2006" << "[ma-3.1.15]Server has gone away" << "QODBC: Unable to disable autocommit"
        << Cause::LostConnection
        << "Saving the gage failed: the connection to the database server was lost. [ma-3.1.15]Server has gone away";
    QTest::newRow("lost connection during query")
        << Backend::Server << "2013" << ma + "Lost connection to server during query"
        << "QODBC: Unable to prepare statement" << Cause::LostConnection
        << "Saving the gage failed: the connection to the database server was lost. " + ma
               + "Lost connection to server during query";
    QTest::newRow("cannot connect") << Backend::Server << "2002"
                                    << "[ma-3.1.15]Can't connect to server on '127.0.0.1' (115)"
                                    << "QODBC: Unable to connect" << Cause::LostConnection
                                    << "Saving the gage failed: the connection to the database server was lost. "
                                       "[ma-3.1.15]Can't connect to server on '127.0.0.1' (115)";
    // With native code 0 the cause still comes out as a lost connection, so here it is found from
    // the text, which carries an ODBC state.
    QTest::newRow("ODBC state 08S01, no number")
        << Backend::Server << "0" << "[Driver]08S01 Communication link failure" << "QODBC: Unable to execute statement"
        << Cause::LostConnection
        << "Saving the gage failed: the connection to the database server was lost. "
           "[Driver]08S01 Communication link failure";
    // Deadlock and lock wait timeout are the only causes whose words end in "try again", and
    // driverErrors expects isRetryable for exactly these two.
    QTest::newRow("deadlock") << Backend::Server << "1213"
                              << ma + "Deadlock found when trying to get lock; try restarting transaction"
                              << "QODBC: Unable to execute statement" << Cause::Deadlock
                              << "Saving the gage failed: it collided with another user's changes (a deadlock) and "
                                 "was undone; try again. " + ma
                                     + "Deadlock found when trying to get lock; try restarting transaction";
    QTest::newRow("lock wait timeout")
        << Backend::Server << "1205" << ma + "Lock wait timeout exceeded; try restarting transaction"
        << "QODBC: Unable to execute statement" << Cause::LockTimeout
        << "Saving the gage failed: a record it needed stayed locked by another user for too long; try again. " + ma
               + "Lock wait timeout exceeded; try restarting transaction";
    QTest::newRow("duplicate key") << Backend::Server << "1062" << ma + "Duplicate entry '1' for key 'PRIMARY'"
                                   << "QODBC: Unable to execute statement" << Cause::DuplicateKey
                                   << "Saving the gage failed: a record with the same key or unique value already "
                                      "exists. " + ma + "Duplicate entry '1' for key 'PRIMARY'";
    QTest::newRow("server read-only")
        << Backend::Server << "1290"
        << ma + "The MariaDB server is running with the --read-only option so it cannot execute this statement"
        << "QODBC: Unable to execute statement" << Cause::ReadOnly
        << "Saving the gage failed: the database may only be read: changes cannot be saved. " + ma
               + "The MariaDB server is running with the --read-only option so it cannot execute this statement";
    QTest::newRow("table access denied")
        << Backend::Server << "1142" << ma + "UPDATE command denied to user 'x'@'localhost' for table 'gagemaster'"
        << "QODBC: Unable to execute statement" << Cause::PermissionDenied
        << "Saving the gage failed: the database user is not allowed to do this. " + ma
               + "UPDATE command denied to user 'x'@'localhost' for table 'gagemaster'";
    // A code with no cause of its own falls to Cause::Other and the generic sentence.
    QTest::newRow("other server error") << Backend::Server << "1054" << ma + "Unknown column 'x' in 'field list'"
                                        << "QODBC: Unable to execute statement" << Cause::Other
                                        << "Saving the gage failed: the database reported an error. " + ma
                                               + "Unknown column 'x' in 'field list'";
    // All three native-coded SQLite rows share the same driver text, so only the native code
    // separates locked, duplicate and other.
    QTest::newRow("sqlite busy") << Backend::Sqlite << "5" << "database is locked" << "Unable to fetch row"
                                 << Cause::Locked
                                 << "Saving the gage failed: the record is locked by another user or program; try "
                                    "again in a moment. database is locked";
    QTest::newRow("sqlite unique") << Backend::Sqlite << "2067" << "UNIQUE constraint failed: gagemaster.gagesn"
                                   << "Unable to fetch row" << Cause::DuplicateKey
                                   << "Saving the gage failed: a record with the same key or unique value already "
                                      "exists. UNIQUE constraint failed: gagemaster.gagesn";
    // A constraint failure that is not about uniqueness must not be told as a duplicate: 1299
    // gives Other while 2067 gives DuplicateKey.
    QTest::newRow("sqlite not null is no duplicate")
        << Backend::Sqlite << "1299" << "NOT NULL constraint failed: gagemaster.gagesn" << "Unable to fetch row"
        << Cause::Other
        << "Saving the gage failed: the database reported an error. NOT NULL constraint failed: gagemaster.gagesn";
    // With an empty native code the cause comes from the text alone: "database is locked" gives
    // Locked.
    QTest::newRow("sqlite ODBC driver, text only")
        << Backend::Sqlite << "" << "database is locked (5)" << "QODBC: Unable to execute statement" << Cause::Locked
        << "Saving the gage failed: the record is locked by another user or program; try again in a moment. "
           "database is locked (5)";
    // With no database text the message falls back to the driver text, with its "QODBC: " prefix
    // taken off.
    QTest::newRow("no database text: Qt's own, without the driver's name")
        << Backend::Server << "" << "" << "QODBC: Unable to fetch last" << Cause::Other
        << "Saving the gage failed: the database reported an error. Unable to fetch last";
}

void DbErrorsTest::driverErrors()
{
    QFETCH(Backend, backend);
    QFETCH(QString, native);
    QFETCH(QString, databaseText);
    QFETCH(QString, driverText);
    QFETCH(Cause, cause);
    QFETCH(QString, shown);
    // QSqlError takes driver text, database text, type and native code in that order; every row
    // uses StatementError as the type.
    DbError error = db_error_text::fromSqlError(
        backend, QSqlError(driverText, databaseText, QSqlError::StatementError, native));
    // The cause is checked before setAction is called, so it is settled without the action.
    QCOMPARE(error.cause(), cause);
    error.setAction(QStringLiteral("Saving the gage"));
    // Traced on the deadlock row: "Saving the gage", then " failed: ", then the cause's words
    // starting in lower case, then a space and the database text.
    QCOMPARE(error.message(), shown);
    // This is checked for every row, including the one whose only text is the driver's.
    QVERIFY(!error.message().contains(QLatin1String("QODBC")));
    // Retryable exactly when the cause is Deadlock or LockTimeout; every other row expects false.
    QCOMPARE(error.isRetryable(), cause == Cause::Deadlock || cause == Cause::LockTimeout);
}

// Qt's ODBC driver fails a statement on a broken connection without any text (it cannot get a statement handle):
// that must not reach the user as an empty message.
void DbErrorsTest::noTextOverOdbcIsALostConnection()
{
    // A default QSqlError has no text and no native code.
    const DbError error = db_error_text::fromSqlError(Backend::Server, QSqlError());
    QCOMPARE(error.cause(), Cause::LostConnection);
    // With no action set, the message is a sentence of its own, starting with a capital.
    QCOMPARE(error.message(), QStringLiteral("The connection to the database server was lost. The driver could not "
                                             "start the statement."));
    // The same empty error read for SQLite is not taken as a lost connection, yet it still gets
    // some text.
    const DbError sqlite = db_error_text::fromSqlError(Backend::Sqlite, QSqlError());
    QCOMPARE(sqlite.cause(), Cause::Other);
    QVERIFY(!sqlite.message().isEmpty());
}

void DbErrorsTest::messages_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<QString>("shown");
    // The leading letter is left off so one text serves both forms: alone it gets "A", after an
    // action "a", as the next two rows show.
    const QString changed = QStringLiteral("nother user changed or deleted this record since it was read. Your "
                                           "changes are still here: cancel them and refresh to see the other user's "
                                           "values.");
    QTest::newRow("alone, capitalised") << "" << 1 << Cause::ChangedByOtherUser << "A" + changed;
    QTest::newRow("after the action") << "Saving the gage" << 1 << Cause::ChangedByOtherUser
                                      << "Saving the gage failed: a" + changed;
    // Reopened keeps its own text even with an action set: there is no "failed:" prefix and no
    // closing period.
    QTest::newRow("reopened: the program's text as it is")
        << "Saving the calibration" << 1 << Cause::Reopened
        << "The connection to the database server was lost and has been opened again; the last change was not "
           "saved, check it and try again";
    // With 3 attempts, "(tried 3 times)" goes after the cause's words and before the period,
    // followed by the database text "Deadlock found".
    QTest::newRow("tries counted") << "Saving the calibration" << 3 << Cause::Deadlock
                                   << "Saving the calibration failed: it collided with another user's changes (a "
                                      "deadlock) and was undone; try again (tried 3 times). Deadlock found";
}

void DbErrorsTest::messages()
{
    QFETCH(QString, action);
    QFETCH(int, attempts);
    QFETCH(Cause, cause);
    QFETCH(QString, shown);
    // A database text is given only for Deadlock, which is why only the "tries counted" row ends
    // with a detail.
    DbError error(cause, db_error_text::words(cause),
                  cause == Cause::Deadlock ? QStringLiteral("Deadlock found") : QString());
    // An empty action column means setAction is never called, which gives the capitalised form
    // with no action.
    if (!action.isEmpty())
        error.setAction(action);
    // In these rows an attempt count of 1 adds nothing to the message; only the row with 3 shows a
    // count.
    error.setAttempts(attempts);
    QCOMPARE(error.message(), shown);
}

// The innermost step that names what it was doing wins; a message of the program's own keeps its capitals on its own.
void DbErrorsTest::actionGivenOnce()
{
    try {
        // The expected text names only the inner action, so the outer with_db_action leaves an
        // error that already has an action as it is.
        with_db_action(QStringLiteral("Saving the calibration"), [] {
            with_db_action(QStringLiteral("Saving the test point results"),
                           [] { throw DbError(QStringLiteral("Field 'x' not found")); });
        });
        // This is reached only if nothing was thrown through both wrappers.
        QFAIL("no error");
    } catch (const DbError &e) {
        // The program's own message "Field 'x' not found" gets its first letter lowered after
        // "failed: ".
        QCOMPARE(e.message(), QStringLiteral("Saving the test point results failed: field 'x' not found"));
    }
    // Without an action, the program's own message comes back exactly as written, capital
    // included.
    QCOMPARE(DbError(QStringLiteral("MariaDB refused it")).message(), QStringLiteral("MariaDB refused it"));
}

// No GUI is needed, since these tests only build errors and format their text.
QTEST_GUILESS_MAIN(DbErrorsTest)
#include "tst_dberrors.moc"
