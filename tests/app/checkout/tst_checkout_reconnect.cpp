// Check-out and check-in on a MariaDB server that goes away and comes back (the server of the mariadb fixture):
// while it is away, and on the first try after it is back, the command ends with the data layer's message and
// changes nothing; it raises nothing (an error thrown out of a command would end as a crash report). The next try
// works.
#include "app/data/CheckOutOperations.h"
#include "platform/db/DbError.h"
#include "tests/platform/db/TestBackends.h"
#include "tests/support/MariadbServer.h"

#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TStatusCommand)

class TestCheckOutReconnect : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    QString dsn_;
    Connection setup_;
    QString logPath_;
    QVariantList ids_;
    bool halted_ = false;

    // The command on a connection of its own, opened while the server was up: it has read nothing yet.
    StatusCommandResult run(Connection &db, TStatusCommand command, bool *raised)
    {
        StatusCommandRun r;
        r.command = command;
        r.gageIds = ids_;
        r.logPath = logPath_;
        r.loginName = QStringLiteral("clerk");
        *raised = false;
        try {
            return run_status_command(db, r);
        } catch (const DbError &) {
            *raised = true;
        }
        return StatusCommandResult();
    }
    int stored(const QString &sql)
    {
        Connection check;
        QString error;
        if (!check.openDsnFile(dsn_, &error))
            qFatal("%s", qPrintable(error));
        return check.scalar(sql).toInt();
    }
    int logRows()
    {
        Connection log;
        if (!log.openSqliteFile(logPath_))
            return -1;
        return log.scalar(QStringLiteral("SELECT COUNT(*) FROM GageCheckOut")).toInt();
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!testdb::openBackend(QStringLiteral("mariadb"), setup_, dir_.path(), &why))
            QSKIP(qPrintable(why));
        dsn_ = testdb::mariadbDsn(&why);
        for (const char *serial : {"R-1", "R-2", "R-3"}) {
            setup_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, checkedout, UsesSinceCalibration)"
                                       " VALUES (?, 1, 0)"),
                        {QString::fromLatin1(serial)});
            ids_ << setup_.scalar(QStringLiteral("SELECT MAX(gage_id) FROM gagemaster"));
        }
        setup_.close();
        logPath_ = dir_.filePath(QStringLiteral("CheckedOut.mdb"));
        testdb::makeSqliteFile(logPath_, testdb::schemaStatements(QStringLiteral("checkout-schema.sql"), false));
    }
    void cleanup()
    {
        if (halted_)
            mariadb_server::resume(dsn_);   // a row that failed while the server was away leaves it up for the next
        halted_ = false;
    }
    void cleanupTestCase()
    {
        if (!dsn_.isEmpty())
            mariadb_server::resume(dsn_);   // the shared server stays up for the tests after this one
    }

    void serverGoneAndBack_data()
    {
        QTest::addColumn<TStatusCommand>("command");
        QTest::addColumn<int>("wantStatus");
        QTest::addColumn<int>("wantUses");
        QTest::newRow("check out") << TStatusCommand::CheckOut << 1 << 1;
        QTest::newRow("check in") << TStatusCommand::CheckIn << 0 << 0;
    }
    void serverGoneAndBack()
    {
        QFETCH(TStatusCommand, command);
        QFETCH(int, wantStatus);
        QFETCH(int, wantUses);
        setup_.close();
        Connection db;
        QString error;
        QVERIFY2(db.openDsnFile(dsn_, &error), qPrintable(error));
        db.exec(QStringLiteral("UPDATE gagemaster SET checkedout = 3, UsesSinceCalibration = 0"));
        const int rowsBefore = logRows();

        QString why;
        halted_ = true;
        QVERIFY2(mariadb_server::halt(dsn_, &why), qPrintable(why));
        bool raised = false;
        StatusCommandResult result = run(db, command, &raised);
        QVERIFY2(!raised, "the error went out of the command");
        QVERIFY(result.failed);
        QCOMPARE(result.changed, 0);
        QVERIFY2(status_failure_text(result).contains(QStringLiteral("the connection to the database server was lost"),
                                                      Qt::CaseInsensitive),
                 qPrintable(status_failure_text(result)));
        // Tried again while it is still away: the same.
        result = run(db, command, &raised);
        QVERIFY(!raised);
        QVERIFY(result.failed);

        QVERIFY2(mariadb_server::resume(dsn_, &why), qPrintable(why));
        halted_ = false;
        result = run(db, command, &raised);
        QVERIFY2(!raised, "the error went out of the command");
        QVERIFY(result.failed);
        QCOMPARE(status_failure_text(result), DbError::reopenedText());
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM gagemaster WHERE checkedout = 3")), ids_.size());
        QCOMPARE(logRows(), rowsBefore);

        // The next try does the work, once.
        result = run(db, command, &raised);
        QVERIFY(!raised);
        QVERIFY2(!result.failed, qPrintable(result.error));
        QCOMPARE(result.changed, ids_.size());
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM gagemaster WHERE checkedout = %1").arg(wantStatus)),
                 ids_.size());
        QCOMPARE(stored(QStringLiteral("SELECT SUM(UsesSinceCalibration) FROM gagemaster")), wantUses * ids_.size());
        QCOMPARE(logRows(), rowsBefore + ids_.size());
    }
};

QTEST_GUILESS_MAIN(TestCheckOutReconnect)
#include "tst_checkout_reconnect.moc"
