// A MariaDB server that goes away and comes back, and transactions the server undoes to break a deadlock, on the
// server of the mariadb fixture.
#include "TestBackends.h"

#include "../../support/MariadbServer.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using Cause = DbError::Cause;

class ServerFailuresTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    QString dsn_;
    Connection setup_;
    bool halted_ = false;   // a failed check leaves the server down: the next test function starts it again

    void openAgain(Connection &c)
    {
        QString error;
        if (!c.openDsnFile(dsn_, &error))
            qFatal("cannot open the MariaDB fixture: %s", qPrintable(error));
    }
    int value(int id)
    {
        return setup_.scalar(QStringLiteral("SELECT v FROM deadlocks WHERE id = ?"), {id}).toInt();
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void lostConnectionIsOpenedAgain();
    void deadlockVictimRunsAgain();
    void alwaysDeadlockingIsReportedAfterThreeTries();
    void lockWaitTimeoutRunsAgain();
    void otherErrorsAreNotRunAgain();
};

void ServerFailuresTest::initTestCase()
{
    QString why;
    if (!testdb::openBackend(QStringLiteral("mariadb"), setup_, dir_.path(), &why))
        QSKIP(qPrintable(why));
    dsn_ = testdb::mariadbDsn(&why);
    setup_.exec(QStringLiteral("DROP PROCEDURE IF EXISTS fail_with"));
    setup_.exec(QStringLiteral("CREATE PROCEDURE fail_with(code INT) BEGIN "
                               "IF code = 1213 THEN SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = "
                               "'Deadlock found when trying to get lock; try restarting transaction'; END IF; "
                               "IF code = 1205 THEN SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = 1205, MESSAGE_TEXT = "
                               "'Lock wait timeout exceeded; try restarting transaction'; END IF; END"));
}

void ServerFailuresTest::init()
{
    if (!setup_.isOpen() || setup_.isLost())
        openAgain(setup_);
    setup_.exec(QStringLiteral("DROP TABLE IF EXISTS deadlocks"));
    setup_.exec(QStringLiteral("CREATE TABLE deadlocks (id INT PRIMARY KEY, v INT NOT NULL) ENGINE=InnoDB"));
    setup_.exec(QStringLiteral("INSERT INTO deadlocks VALUES (1, 0), (2, 0), (3, 0), (4, 0), (5, 0), (6, 0)"));
}

void ServerFailuresTest::cleanup()
{
    if (halted_)
        mariadb_server::resume(dsn_);
    halted_ = false;
}

void ServerFailuresTest::cleanupTestCase()
{
    if (!dsn_.isEmpty())
        mariadb_server::resume(dsn_);   // never leave the shared server down for the tests after this one
}

// The server goes away under an open dataset, then comes back: while it is away every statement fails with that
// cause in words; the first statement after it is back opens the connection again, says so once and does nothing
// else; then the same dataset, at the same record, posts as before. The write that failed was not done.
void ServerFailuresTest::lostConnectionIsOpenedAgain()
{
    setup_.exec(QStringLiteral("DELETE FROM gagemaster"));
    for (const char *serial : {"R-1", "R-2", "R-3"})
        setup_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, frequency) VALUES (?, 12)"),
                    {QString::fromLatin1(serial)});
    Connection c;
    openAgain(c);
    int reopened = 0;
    c.setReopenedHandler([&] { ++reopened; });
    Dataset gages;
    gages.setObjectName(QStringLiteral("MasterTable"));
    gages.setConnection(&c);
    gages.setTableName(QStringLiteral("gagemaster"));
    gages.setIndexFieldNames(QStringLiteral("gage_id"));
    gages.open();
    QVERIFY(gages.locate(QStringLiteral("gagesn"), {QStringLiteral("R-2")}));
    const QVariant key = gages.fieldByName(QStringLiteral("gage_id")).value();

    QString why;
    halted_ = true;
    QVERIFY2(mariadb_server::halt(dsn_, &why), qPrintable(why));
    gages.edit();
    gages.fieldByName(QStringLiteral("frequency")).setValue(24);
    try {
        gages.post();
        QFAIL("posted to a server that is gone");
    } catch (const DbError &e) {
        QCOMPARE(e.cause(), Cause::LostConnection);
        QVERIFY2(e.message().startsWith(QLatin1String("The connection to the database server was lost")),
                 qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QLatin1String("MasterTable")), qPrintable(e.message()));
    }
    QVERIFY(gages.isEditing());   // nothing typed is lost while the server is away
    QVERIFY(c.isOpen());          // still meant to be open: commands keep trying
    for (int command = 0; command < 2; ++command) {
        try {
            c.scalar(QStringLiteral("SELECT count(*) FROM gagemaster"));
            QFAIL("read from a server that is gone");
        } catch (const DbError &e) {
            QCOMPARE(e.cause(), Cause::LostConnection);
            QVERIFY2(e.message().startsWith(QLatin1String("The connection to the database server was lost and could "
                                                          "not be opened again. ")),
                     qPrintable(e.message()));
        }
    }
    QCOMPARE(reopened, 0);

    QVERIFY2(mariadb_server::resume(dsn_, &why), qPrintable(why));
    halted_ = false;
    try {
        c.scalar(QStringLiteral("SELECT count(*) FROM gagemaster"));
        QFAIL("the first statement after the server came back ran as if nothing had happened");
    } catch (const DbError &e) {
        QCOMPARE(e.cause(), Cause::Reopened);
        QCOMPARE(e.message(), QStringLiteral("The connection to the database server was lost and has been opened "
                                             "again; the last change was not saved, check it and try again"));
    }
    QCOMPARE(reopened, 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM gagemaster")).toInt(), 3);
    QCOMPARE(reopened, 1);   // said once
    openAgain(setup_);
    QCOMPARE(setup_.scalar(QStringLiteral("SELECT frequency FROM gagemaster WHERE gage_id = ?"), {key}).toInt(), 12);

    gages.cancel();
    gages.refresh();
    QCOMPARE(gages.fieldByName(QStringLiteral("gage_id")).value().toLongLong(), key.toLongLong());
    gages.edit();
    gages.fieldByName(QStringLiteral("frequency")).setValue(24);
    gages.post();
    QCOMPARE(setup_.scalar(QStringLiteral("SELECT frequency FROM gagemaster WHERE gage_id = ?"), {key}).toInt(), 24);
}

// Two users lock rows in opposite order: this user holds row 1 and asks for row 2, which the other user holds, who
// then asks for row 1. Whichever closes the circle, the server undoes the transaction that changed fewer rows, this
// user's; it runs again from its start once the other user has committed, and both changes are kept.
void ServerFailuresTest::deadlockVictimRunsAgain()
{
    std::atomic<int> step{0};   // 1: the other user holds rows 2..6; 2: it may go on; 3: it has ended
    QString otherError;
    std::thread other([&] {
        Connection c;
        openAgain(c);
        try {
            c.beginTransaction();
            c.exec(QStringLiteral("UPDATE deadlocks SET v = v + 10 WHERE id >= 2"));
            step = 1;
            while (step < 2)
                QThread::msleep(1);
            c.exec(QStringLiteral("UPDATE deadlocks SET v = v + 10 WHERE id = 1"));
            c.commit();
        } catch (const DbError &e) {
            otherError = e.message();
            c.rollback();
        }
        step = 3;
    });
    while (step < 1)
        QThread::msleep(1);

    Connection c;
    openAgain(c);
    int tries = 0;
    QString error;
    try {
        c.runInTransaction([&] {
            ++tries;
            c.exec(QStringLiteral("UPDATE deadlocks SET v = v + 1 WHERE id = 1"));
            if (tries == 1)
                step = 2;   // the other user goes on to ask for row 1, held here
            c.exec(QStringLiteral("UPDATE deadlocks SET v = v + 1 WHERE id = 2"));
        });
    } catch (const DbError &e) {
        error = e.message();
    }
    step = 2;
    other.join();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
    QCOMPARE(tries, 2);
    QCOMPARE(value(1), 11);
    QCOMPARE(value(2), 11);
    QCOMPARE(value(3), 10);
}

// A transaction the server undoes every time is given up after three tries, and nothing of it stays.
void ServerFailuresTest::alwaysDeadlockingIsReportedAfterThreeTries()
{
    Connection c;
    openAgain(c);
    int tries = 0;
    try {
        c.runInTransaction([&] {
            ++tries;
            c.exec(QStringLiteral("UPDATE deadlocks SET v = v + 1 WHERE id = 3"));
            c.exec(QStringLiteral("CALL fail_with(1213)"));
        });
        QFAIL("a deadlock every time was not reported");
    } catch (DbError &e) {
        QCOMPARE(e.cause(), Cause::Deadlock);
        QCOMPARE(e.attempts(), 3);
        e.setAction(QStringLiteral("Saving the calibration"));
        QVERIFY2(e.message().startsWith(QLatin1String("Saving the calibration failed: it collided with another "
                                                      "user's changes (a deadlock) and was undone; try again (tried 3 "
                                                      "times). ")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().endsWith(QLatin1String("Deadlock found when trying to get lock; try restarting "
                                                    "transaction")),
                 qPrintable(e.message()));
    }
    QCOMPARE(tries, 3);
    QCOMPARE(value(3), 0);
}

void ServerFailuresTest::lockWaitTimeoutRunsAgain()
{
    Connection c;
    openAgain(c);
    int tries = 0;
    c.runInTransaction([&] {
        ++tries;
        c.exec(QStringLiteral("UPDATE deadlocks SET v = v + 1 WHERE id = 4"));
        if (tries == 1)
            c.exec(QStringLiteral("CALL fail_with(1205)"));
    });
    QCOMPARE(tries, 2);
    QCOMPARE(value(4), 1);   // the undone try left nothing
}

// Any other failure is reported at once, the transaction rolled back.
void ServerFailuresTest::otherErrorsAreNotRunAgain()
{
    Connection c;
    openAgain(c);
    int tries = 0;
    try {
        c.runInTransaction([&] {
            ++tries;
            c.exec(QStringLiteral("UPDATE deadlocks SET v = v + 1 WHERE id = 5"));
            c.exec(QStringLiteral("INSERT INTO deadlocks VALUES (1, 0)"));
        });
        QFAIL("a duplicate key was not reported");
    } catch (const DbError &e) {
        QCOMPARE(e.cause(), Cause::DuplicateKey);
        QCOMPARE(e.attempts(), 1);
    }
    QCOMPARE(tries, 1);
    QCOMPARE(value(5), 0);
}

QTEST_GUILESS_MAIN(ServerFailuresTest)
#include "tst_serverfailures.moc"
