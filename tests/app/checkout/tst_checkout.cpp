// The check-out, check-in and status commands against a real gage database on each back end (SQLite file,
// MariaDB through ODBC) and a real check-out log (an SQLite file made from data/checkout-schema.sql).
#include "../../platform/db/TestBackends.h"

#include "app/common/ProductCodes.h"
#include "app/common/SubstitutePath.h"
#include "app/data/CheckOutLog.h"
#include "app/data/CheckOutOperations.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

Q_DECLARE_METATYPE(TStatusCommand)

namespace {

const QDateTime kNow(QDate(2026, 3, 4), QTime(5, 6, 7));
const QString kOldDate = QStringLiteral("2020-01-02 03:04:05");

}  // namespace

class TestCheckOut : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    Connection db_;
    QString logPath_;

    // A gage with everything these commands touch already set.
    qint64 addGage(const QString &serial, int status, const QString &user = QStringLiteral("ann"))
    {
        db_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, checkedout, checkedoutdate, checkedoutkit, GageUser,"
                                " UsesSinceCalibration) VALUES (?, ?, ?, 3, ?, 5)"),
                 {serial, status, db_.isSqlite() ? QVariant(kOldDate) : QVariant(Field::toDateTime(kOldDate)), user});
        return db_.scalar(QStringLiteral("SELECT MAX(gage_id) FROM gagemaster")).toLongLong();
    }
    QVariant value(qint64 id, const QString &column)
    {
        return db_.scalar(QStringLiteral("SELECT %1 FROM gagemaster WHERE gage_id = ?").arg(column), {id});
    }
    QString dateText(qint64 id)
    {
        return Field::dateTimeText(Field::toDateTime(value(id, QStringLiteral("checkedoutdate"))));
    }
    // The log database, made as tools/make-database makes it, plus `extra` statements.
    void makeLog(const QStringList &extra = {})
    {
        const QString name = QStringLiteral("make-log");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(logPath_);
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const QString &s : testdb::schemaStatements(QStringLiteral("checkout-schema.sql"), false) + extra)
                QVERIFY2(q.exec(s), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(name);
    }
    struct LogRow
    {
        QString user, in, out, serial;
        qint64 gage;
    };
    QList<LogRow> logRows()
    {
        QList<LogRow> rows;
        Connection log;
        if (!log.openSqliteFile(logPath_))
            return rows;
        QSqlQuery q = log.select(QStringLiteral(
            "SELECT GageUser, GageID, CheckInTime, CheckOutTime, SerialNumber FROM GageCheckOut ORDER BY id"));
        while (q.next())
            rows << LogRow{q.value(0).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                           q.value(1).toLongLong()};
        return rows;
    }
    StatusCommandResult run(TStatusCommand command, const QVariantList &ids, bool withLog, int status = 0)
    {
        StatusCommandRun r;
        r.command = command;
        r.status = status;
        r.gageIds = ids;
        if (withLog)
            r.logPath = logPath_;
        r.loginName = QStringLiteral("clerk");
        r.now = kNow;
        return run_status_command(db_, r);
    }

private slots:
    void init()
    {
        QString why;
        if (!testdb::openBackend(QStringLiteral(TARNWICK_BACKEND), db_, dir_.path(), &why))
            QSKIP(qPrintable(why));
        logPath_ = dir_.filePath(QStringLiteral("CheckedOut.mdb"));
        QFile::remove(logPath_);
        makeLog();
    }
    void cleanup() { db_.close(); }

    void commandOverStatus_data()
    {
        QTest::addColumn<TStatusCommand>("command");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withLog");
        QTest::addColumn<int>("wantStatus");
        QTest::addColumn<bool>("dateSet");
        QTest::addColumn<int>("wantUses");
        QTest::addColumn<int>("wantKit");
        QTest::addColumn<QString>("wantUser");
        QTest::addColumn<QString>("logKind");   // "", "out" or "in"
        QTest::addColumn<QString>("logUser");

        const auto out = TStatusCommand::CheckOut, in = TStatusCommand::CheckIn,
                   cal = TStatusCommand::OutForCalibration, set = TStatusCommand::SetStatus,
                   machine = TStatusCommand::PermanentMachine, scan = TStatusCommand::ScanStatus;
        for (bool log : {false, true}) {
            const QString tag = log ? QStringLiteral(", log") : QStringLiteral(", no log");
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QLatin1String(name) + tag)); };
            const QString outKind = log ? QStringLiteral("out") : QString(), inKind = log ? QStringLiteral("in") : QString();
            // A permanent machine keeps its status and date at check-out but still counts a use.
            row("check out, in") << out << 0 << log << 1 << true << 6 << 3 << "ann" << outKind << "ann";
            row("check out, out") << out << 1 << log << 1 << true << 6 << 3 << "ann" << outKind << "ann";
            row("check out, machine") << out << 28 << log << 28 << false << 6 << 3 << "ann" << outKind << "ann";
            // Check-in logs every gage, with the login name, but leaves a permanent machine alone.
            row("check in, in") << in << 0 << log << 0 << false << 5 << 0 << "" << inKind << "clerk";
            row("check in, out") << in << 1 << log << 0 << false << 5 << 0 << "" << inKind << "clerk";
            row("check in, machine") << in << 28 << log << 28 << false << 5 << 3 << "ann" << inKind << "clerk";
            // The others write the status alone and never log.
            row("calibration, in") << cal << 0 << log << 2 << false << 5 << 3 << "ann" << "" << "";
            row("calibration, machine") << cal << 28 << log << 2 << false << 5 << 3 << "ann" << "" << "";
            row("status 5, out") << set << 1 << log << 5 << false << 5 << 3 << "ann" << "" << "";
            row("status 5, machine") << set << 28 << log << 28 << false << 5 << 3 << "ann" << "" << "";
            row("machine, out") << machine << 1 << log << 28 << false << 5 << 3 << "ann" << "" << "";
            // The scan window's check-in and check-out: the status alone, a permanent machine too.
            row("scan status, out") << scan << 1 << log << 5 << false << 5 << 3 << "ann" << "" << "";
            row("scan status, machine") << scan << 28 << log << 5 << false << 5 << 3 << "ann" << "" << "";
        }
    }
    void commandOverStatus()
    {
        QFETCH(TStatusCommand, command);
        QFETCH(int, status);
        QFETCH(bool, withLog);
        QFETCH(int, wantStatus);
        QFETCH(bool, dateSet);
        QFETCH(int, wantUses);
        QFETCH(int, wantKit);
        QFETCH(QString, wantUser);
        QFETCH(QString, logKind);
        QFETCH(QString, logUser);
        const qint64 other = addGage(QStringLiteral("OTHER"), status);
        const qint64 id = addGage(QStringLiteral("SN-1"), status);

        const StatusCommandResult result = run(command, {id}, withLog, 5);
        QVERIFY2(!result.failed, qPrintable(result.error));
        QCOMPARE(result.changed, 1);
        QCOMPARE(value(id, QStringLiteral("checkedout")).toInt(), wantStatus);
        QCOMPARE(dateText(id), dateSet ? Field::dateTimeText(kNow) : kOldDate);
        QCOMPARE(value(id, QStringLiteral("UsesSinceCalibration")).toInt(), wantUses);
        QCOMPARE(value(id, QStringLiteral("checkedoutkit")).toInt(), wantKit);
        QCOMPARE(value(id, QStringLiteral("GageUser")).toString(), wantUser);
        // The gage not selected is untouched.
        QCOMPARE(value(other, QStringLiteral("checkedout")).toInt(), status);
        QCOMPARE(value(other, QStringLiteral("UsesSinceCalibration")).toInt(), 5);

        const QList<LogRow> rows = logRows();
        QCOMPARE(rows.size(), logKind.isEmpty() ? 0 : 1);
        if (!rows.isEmpty()) {
            QCOMPARE(rows[0].gage, id);
            QCOMPARE(rows[0].serial, QStringLiteral("SN-1"));
            QCOMPARE(rows[0].user, logUser);
            const QString time = Field::dateTimeText(kNow);
            QCOMPARE(rows[0].out, logKind == QLatin1String("out") ? time : QString());
            QCOMPARE(rows[0].in, logKind == QLatin1String("in") ? time : QString());
        }
    }

    // Quotes and backslashes pass through the gage database and into the log as they are.
    void quoteAndBackslashIntact()
    {
        const QString serial = QStringLiteral("O'Neil\\7 \"x\"");
        const QString user = QStringLiteral("d'Arcy\\n");
        const qint64 id = addGage(serial, 0, user);
        QVERIFY(!run(TStatusCommand::CheckOut, {id}, true).failed);
        QVERIFY(!run(TStatusCommand::CheckIn, {id}, true).failed);
        const QList<LogRow> rows = logRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].serial, serial);
        QCOMPARE(rows[0].user, user);
        QCOMPARE(rows[1].serial, serial);
        QCOMPARE(value(id, QStringLiteral("gagesn")).toString(), serial);
    }

    // An empty GageUser logs the login name; so does a database without the column, which also keeps kit and
    // use count out of it when those columns are missing.
    void optionalColumns_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("outUser");
        QTest::newRow("all there") << QStringList() << "ann";
        QTest::newRow("no GageUser") << QStringList{"GageUser"} << "clerk";
        QTest::newRow("no kit, no uses") << QStringList{"checkedoutkit", "UsesSinceCalibration"} << "ann";
    }
    void optionalColumns()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, outUser);
        const qint64 id = addGage(QStringLiteral("SN-2"), 0);
        for (const QString &column : dropped)
            db_.exec(QStringLiteral("ALTER TABLE gagemaster DROP COLUMN ") + column);
        QVERIFY(!run(TStatusCommand::CheckOut, {id}, true).failed);
        QCOMPARE(value(id, QStringLiteral("checkedout")).toInt(), 1);
        if (!dropped.contains(QStringLiteral("UsesSinceCalibration")))
            QCOMPARE(value(id, QStringLiteral("UsesSinceCalibration")).toInt(), 6);
        QVERIFY(!run(TStatusCommand::CheckIn, {id}, true).failed);
        QCOMPARE(value(id, QStringLiteral("checkedout")).toInt(), 0);
        const QList<LogRow> rows = logRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].user, outUser);
        QCOMPARE(rows[1].user, QStringLiteral("clerk"));
    }

    void emptyUserLogsLoginName()
    {
        const qint64 id = addGage(QStringLiteral("SN-3"), 0, QString());
        QVERIFY(!run(TStatusCommand::CheckOut, {id}, true).failed);
        QCOMPARE(logRows().value(0).user, QStringLiteral("clerk"));
    }

    // Several gages: each its own row in the log with its own serial number; a key no longer in the database is
    // skipped without a failure.
    void severalGagesEachLogged()
    {
        const qint64 a = addGage(QStringLiteral("A"), 1), b = addGage(QStringLiteral("B"), 28),
                     c = addGage(QStringLiteral("C"), 1);
        const StatusCommandResult result = run(TStatusCommand::CheckIn, {c, 9999, b, a}, true);
        QVERIFY(!result.failed);
        QCOMPARE(result.changed, 3);
        QCOMPARE(result.changedIds, QVariantList({c, b, a}));
        const QList<LogRow> rows = logRows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].serial + rows[1].serial + rows[2].serial, QStringLiteral("CBA"));
        QCOMPARE(value(b, QStringLiteral("checkedout")).toInt(), 28);
    }

    // No log file: the command works as without the log, and nothing is made.
    void missingLogFileIsNoLog()
    {
        QFile::remove(logPath_);
        const qint64 id = addGage(QStringLiteral("SN-4"), 0);
        const StatusCommandResult result = run(TStatusCommand::CheckOut, {id}, true);
        QVERIFY(!result.failed);
        QCOMPARE(value(id, QStringLiteral("checkedout")).toInt(), 1);
        QVERIFY(!QFile::exists(logPath_));
    }

    // A log row that cannot be stored stops the command at that gage, which is rolled back with it; the gages
    // before it stay done.
    void failingLogRowStopsAtThatGage()
    {
        QFile::remove(logPath_);
        makeLog({QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON GageCheckOut WHEN NEW.SerialNumber = 'BAD' "
                                "BEGIN SELECT RAISE(ABORT, 'refused by the log'); END")});
        const qint64 a = addGage(QStringLiteral("A"), 0), bad = addGage(QStringLiteral("BAD"), 0),
                     c = addGage(QStringLiteral("C"), 0);
        const StatusCommandResult result = run(TStatusCommand::CheckOut, {a, bad, c}, true);
        QVERIFY(result.failed);
        QVERIFY2(result.error.contains(QStringLiteral("refused by the log")), qPrintable(result.error));
        QCOMPARE(result.failedId, bad);
        QCOMPARE(result.changed, 1);
        QCOMPARE(value(a, QStringLiteral("checkedout")).toInt(), 1);
        QCOMPARE(value(bad, QStringLiteral("checkedout")).toInt(), 0);
        QCOMPARE(value(bad, QStringLiteral("UsesSinceCalibration")).toInt(), 5);
        QCOMPARE(value(c, QStringLiteral("checkedout")).toInt(), 0);
        QCOMPARE(logRows().size(), 1);
    }

    // Gage k of four fails, refused by the gage database or by the log: the gages before it are committed, each
    // with its log row; k and the gages after it are unchanged and unlogged; the result names gage k.
    void failureAtGageK_data()
    {
        QTest::addColumn<QString>("refusedBy");   // "gages" or "log"
        QTest::addColumn<int>("k");               // 1-based position of the refused gage
        for (const char *by : {"gages", "log"})
            for (int k : {1, 3, 4})
                QTest::addRow("%s refuse gage %d", by, k) << QString::fromLatin1(by) << k;
    }
    void failureAtGageK()
    {
        QFETCH(QString, refusedBy);
        QFETCH(int, k);
        if (refusedBy == QLatin1String("log")) {
            QFile::remove(logPath_);
            makeLog({QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON GageCheckOut WHEN NEW.SerialNumber = 'BAD' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused here'); END")});
        } else if (db_.isMySql()) {
            db_.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON gagemaster FOR EACH ROW "
                                    "IF NEW.gagesn = 'BAD' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused here'; "
                                    "END IF"));
        } else {
            db_.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON gagemaster WHEN NEW.gagesn = 'BAD' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
        }
        QVariantList ids;
        for (int i = 1; i <= 4; ++i)
            ids << addGage(i == k ? QStringLiteral("BAD") : QStringLiteral("G%1").arg(i), 0);
        const StatusCommandResult result = run(TStatusCommand::CheckOut, ids, true);
        QVERIFY(result.failed);
        QVERIFY2(result.error.contains(QStringLiteral("refused here")), qPrintable(result.error));
        QCOMPARE(result.failedId, ids[k - 1].toLongLong());
        QCOMPARE(result.changed, k - 1);
        QCOMPARE(result.changedIds, ids.mid(0, k - 1));
        QVERIFY(result.logError.isEmpty());
        for (int i = 0; i < ids.size(); ++i) {
            const qint64 id = ids[i].toLongLong();
            QCOMPARE(value(id, QStringLiteral("checkedout")).toInt(), i < k - 1 ? 1 : 0);
            QCOMPARE(value(id, QStringLiteral("UsesSinceCalibration")).toInt(), i < k - 1 ? 6 : 5);
        }
        const QList<LogRow> rows = logRows();
        QCOMPARE(rows.size(), k - 1);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].gage, ids[i].toLongLong());
        // The connection is usable afterwards: no transaction or savepoint was left open.
        QVERIFY(!run(TStatusCommand::CheckIn, {ids[k == 4 ? 0 : 3]}, false).failed);
    }

    // Another desk holds the log file open for reading, so the log cannot be committed. Beside a gage file the
    // gages are committed with their log rows or not at all: nothing changed, and the result says so. Beside a
    // server the gages are committed first: they stay changed, without log rows, and the result says that.
    void logCommitRefused()
    {
        const qint64 a = addGage(QStringLiteral("A"), 0), b = addGage(QStringLiteral("B"), 0);
        const QString reader = QStringLiteral("log-reader");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), reader);
            db.setDatabaseName(logPath_);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM GageCheckOut")) && q.next());
            const StatusCommandResult result = run(TStatusCommand::CheckOut, {b, a}, true);
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
            if (db_.kind() == Connection::SqliteFile) {
                QVERIFY(result.failed);
                QCOMPARE(result.failedId, 0);
                QCOMPARE(result.changed, 0);
                QVERIFY(result.changedIds.isEmpty());
                QCOMPARE(value(a, QStringLiteral("checkedout")).toInt(), 0);
                QCOMPARE(value(b, QStringLiteral("checkedout")).toInt(), 0);
            } else {
                QVERIFY2(!result.failed, qPrintable(result.error));
                QCOMPARE(result.changed, 2);
                QVERIFY(!result.logError.isEmpty());
                // Said as done and not done, never "try again": that would check the gages out twice.
                const QString text = missing_log_rows_text(result);
                QVERIFY2(text.contains(QStringLiteral("gages were changed")) && text.contains(QStringLiteral("missing"))
                             && text.contains(QStringLiteral("CheckedOut.mdb")),
                         qPrintable(text));
                QVERIFY2(!text.contains(QStringLiteral("try again"), Qt::CaseInsensitive), qPrintable(text));
                QCOMPARE(value(a, QStringLiteral("checkedout")).toInt(), 1);
                QCOMPARE(value(b, QStringLiteral("checkedout")).toInt(), 1);
            }
        }
        QSqlDatabase::removeDatabase(reader);
        QCOMPARE(logRows().size(), 0);
    }

    // What the user is told of a gage that failed: the gage by its serial number, the log by its file name (never by
    // the gage's key or the name the log file is attached under).
    void failureTexts_data()
    {
        QTest::addColumn<QString>("refusedBy");   // "gages", "log row" or "log table"
        QTest::addColumn<QStringList>("wanted");
        QTest::newRow("gage refused") << "gages" << QStringList{"Gage SN-BAD was not changed: ", "refused here"};
        QTest::newRow("log row refused")
            << "log row"
            << QStringList{"Gage SN-BAD was not changed: ", "check-out log CheckedOut.mdb", "refused here"};
        QTest::newRow("log table missing")
            << "log table" << QStringList{"Gage SN-BAD was not changed: ", "check-out log CheckedOut.mdb",
                                          "no such table: GageCheckOut"};
    }
    void failureTexts()
    {
        QFETCH(QString, refusedBy);
        QFETCH(QStringList, wanted);
        if (refusedBy == QLatin1String("log row")) {
            QFile::remove(logPath_);
            makeLog({QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON GageCheckOut WHEN NEW.SerialNumber = "
                                    "'SN-BAD' BEGIN SELECT RAISE(ABORT, 'refused here'); END")});
        } else if (refusedBy == QLatin1String("log table")) {
            QFile::remove(logPath_);
            makeLog({QStringLiteral("ALTER TABLE GageCheckOut RENAME TO SomethingElse")});
        } else if (db_.isMySql()) {
            db_.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON gagemaster FOR EACH ROW "
                                    "IF NEW.gagesn = 'SN-BAD' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused "
                                    "here'; END IF"));
        } else {
            db_.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON gagemaster WHEN NEW.gagesn = 'SN-BAD' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
        }
        // Keys and serial numbers that cannot be taken for each other.
        db_.exec(QStringLiteral("INSERT INTO gagemaster (gage_id, gagesn) VALUES (777, 'SN-FILL')"));
        const qint64 bad = addGage(QStringLiteral("SN-BAD"), 0);
        const StatusCommandResult result = run(TStatusCommand::CheckOut, {bad}, true);
        QVERIFY(result.failed);
        const QString text = status_failure_text(result);
        for (const QString &part : wanted)
            QVERIFY2(text.contains(part), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("checkoutlog"), Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(!text.contains(QString::number(bad)), qPrintable(text));
        QCOMPARE(value(bad, QStringLiteral("checkedout")).toInt(), 0);
        QVERIFY(missing_log_rows_text(result).isEmpty());
    }

    // A check-out log another tool set to write-ahead logging. Beside a gage file both files must keep the rollback
    // journal to commit a gage and its log row together: the log is set back when no other program has it open,
    // else the command is refused with nothing changed. Beside a server the log commits on its own anyway.
    void writeAheadLog_data()
    {
        QTest::addColumn<bool>("heldOpen");
        QTest::newRow("no other program") << false;
        QTest::newRow("another program has it open") << true;
    }
    void writeAheadLog()
    {
        QFETCH(bool, heldOpen);
        const QString other = QStringLiteral("wal-user");
        const qint64 id = addGage(QStringLiteral("SN-WAL"), 0);
        StatusCommandResult result;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            db.setDatabaseName(logPath_);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM GageCheckOut")) && q.next());
            q.finish();
            if (!heldOpen)
                db.close();
            result = run(TStatusCommand::CheckOut, {id}, true);
            db.close();
        }
        QSqlDatabase::removeDatabase(other);
        const bool file = db_.kind() == Connection::SqliteFile;
        QString mode;
        {
            Connection log;
            QVERIFY(log.openSqliteFile(logPath_));
            mode = log.scalar(QStringLiteral("PRAGMA journal_mode")).toString();
        }
        if (file && heldOpen) {
            QVERIFY(result.failed);
            QCOMPARE(result.failedId, 0);
            const QString text = status_failure_text(result);
            QVERIFY2(text.contains(QStringLiteral("CheckedOut.mdb")) && text.contains(QStringLiteral("write-ahead")),
                     qPrintable(text));
            QCOMPARE(value(id, QStringLiteral("checkedout")).toInt(), 0);
            QCOMPARE(logRows().size(), 0);
            QCOMPARE(mode, QStringLiteral("wal"));
            return;
        }
        QVERIFY2(!result.failed, qPrintable(result.error));
        QCOMPARE(value(id, QStringLiteral("checkedout")).toInt(), 1);
        QCOMPARE(logRows().size(), 1);
        QCOMPARE(mode, file ? QStringLiteral("delete") : QStringLiteral("wal"));
    }

    // Beside a gage file the log is attached for each command and let go of after it, whatever the command found
    // still open: commands begun while a window's read is unfinished log every row. A log that is there but cannot
    // be written now is waited for as long as a lock is, then the command is refused with a message naming it, and
    // nothing changes. (The wait ends here when the connection's busy handler gives up, at its first call.)
    void logWrittenOrCommandRefused_data()
    {
        QTest::addColumn<QString>("other");     // what another program does to the log meanwhile
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing, a read open in the window") << "" << false;
        QTest::newRow("set it to write-ahead logging and closed it") << "wal" << false;
        QTest::newRow("holds it under an exclusive lock") << "BEGIN EXCLUSIVE" << true;
        QTest::newRow("holds it under a write lock") << "BEGIN IMMEDIATE" << true;
        QTest::newRow("holds a read of it") << "BEGIN; SELECT count(*) FROM GageCheckOut" << true;
    }
    void logWrittenOrCommandRefused()
    {
        if (db_.kind() != Connection::SqliteFile)
            QSKIP("beside a server the log has a connection of its own");
        QFETCH(QString, other);
        QFETCH(bool, refused);
        QVariantList ids;
        for (int i = 0; i < 5; ++i)
            ids << addGage(QStringLiteral("SN-%1").arg(i), 0);
        Dataset window;   // the window's first rows read, the rest not yet
        window.setConnection(&db_);
        window.setSql(QStringLiteral("SELECT * FROM gagemaster ORDER BY gage_id"));
        window.setFirstRead(2);
        window.open();
        QVERIFY(window.hasUnreadRows());
        int waits = 0;
        sqlite3_busy_handler(
            *static_cast<sqlite3 *const *>(db_.database().driver()->handle().constData()),
            [](void *count, int) { return ++*static_cast<int *>(count), 0; }, &waits);
        const QString name = QStringLiteral("other-program");
        QList<StatusCommandResult> results;
        {
            QSqlDatabase log = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            log.setDatabaseName(logPath_);
            QVERIFY(log.open());
            QSqlQuery q(log);
            for (const QString &statement : other.split(QStringLiteral("; "), Qt::SkipEmptyParts))
                QVERIFY2(q.exec(statement == QLatin1String("wal") ? QStringLiteral("PRAGMA journal_mode=WAL")
                                                                 : statement),
                         qPrintable(q.lastError().text()));
            if (other == QLatin1String("wal"))
                log.close();
            const TStatusCommand commands[] = {TStatusCommand::CheckOut, TStatusCommand::CheckIn,
                                               TStatusCommand::CheckOut, TStatusCommand::CheckIn};
            for (TStatusCommand command : commands)
                results << run(command, ids, true);
            q.finish();
            log.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (!refused) {
            for (const StatusCommandResult &result : std::as_const(results))
                QVERIFY2(!result.failed && result.changed == 5 && result.logName == QLatin1String("CheckedOut.mdb"),
                         qPrintable(status_failure_text(result)));
            QCOMPARE(logRows().size(), 4 * 5);
            QCOMPARE(value(ids.at(0).toLongLong(), QStringLiteral("UsesSinceCalibration")).toInt(), 7);
            return;
        }
        QVERIFY(waits > 0);   // waited for the lock first
        for (const StatusCommandResult &result : std::as_const(results)) {
            QVERIFY(result.failed);
            QCOMPARE(result.failedId, 0);
            QCOMPARE(result.changed, 0);
            QVERIFY2(status_failure_text(result).contains(QStringLiteral("CheckedOut.mdb")),
                     qPrintable(status_failure_text(result)));
        }
        QCOMPARE(logRows().size(), 0);
        for (const QVariant &id : std::as_const(ids)) {
            QCOMPARE(value(id.toLongLong(), QStringLiteral("checkedout")).toInt(), 0);
            QCOMPARE(value(id.toLongLong(), QStringLiteral("UsesSinceCalibration")).toInt(), 5);
        }
    }

    // Two users check out the same gage, each from a table read before the other's check-out: two uses counted,
    // and each user's dataset shows both once it reads the gage again.
    void twoUsersCountTwice()
    {
        const qint64 id = addGage(QStringLiteral("SHARED"), 0);
        Connection other;
        QString error;
        if (db_.isSqlite())
            QVERIFY2(other.openSqliteFile(dir_.filePath(QStringLiteral("sqlite.mdb")), &error), qPrintable(error));
        else
            QVERIFY2(other.openDsnFile(testdb::mariadbDsn(&error), &error), qPrintable(error));
        Dataset mine, theirs;
        mine.setConnection(&db_);
        theirs.setConnection(&other);
        for (Dataset *ds : {&mine, &theirs}) {
            ds->setTableName(QStringLiteral("gagemaster"));
            ds->open();
        }
        StatusCommandRun r;
        r.command = TStatusCommand::CheckOut;
        r.gageIds = {id};
        QVERIFY(!run_status_command(other, r).failed);
        QVERIFY(!run_status_command(db_, r).failed);
        QCOMPARE(value(id, QStringLiteral("UsesSinceCalibration")).toInt(), 7);
        reload_gages({&mine, &theirs}, {id});
        for (Dataset *ds : {&mine, &theirs}) {
            QVERIFY(ds->locate(QStringLiteral("gage_id"), {id}));
            QCOMPARE(ds->fieldByName(QStringLiteral("UsesSinceCalibration")).value().toInt(), 7);
            QCOMPARE(ds->fieldByName(QStringLiteral("checkedout")).value().toInt(), 1);
        }
    }

    // Reading the changed gages again: a gage deleted meanwhile leaves the dataset, the filter applies at once.
    void reloadFollowsTheDatabase()
    {
        const qint64 a = addGage(QStringLiteral("A"), 1), b = addGage(QStringLiteral("B"), 1),
                     c = addGage(QStringLiteral("C"), 1);
        Dataset log;
        log.setConnection(&db_);
        log.setTableName(QStringLiteral("gagemaster"));
        log.setFilter(QStringLiteral("CheckedOut>0"));
        log.setFiltered(true);
        log.open();
        QVERIFY(log.locate(QStringLiteral("gage_id"), {c}));
        QCOMPARE(log.recordCount(), 3);
        QVERIFY(!run(TStatusCommand::CheckIn, {a}, false).failed);
        db_.exec(QStringLiteral("DELETE FROM gagemaster WHERE gage_id = ?"), {b});
        log.reloadRecords({a, b});
        QCOMPARE(log.recordCount(), 1);
        QCOMPARE(log.fieldByName(QStringLiteral("gage_id")).value().toLongLong(), c);   // still on its record
        log.setFiltered(false);
        QCOMPARE(log.recordCount(), 2);   // a is in, b is gone

        // A gage added through the dataset itself is found by its key as well.
        log.append();
        log.fieldByName(QStringLiteral("gagesn")).setValue(QStringLiteral("NEW"));
        log.post();
        const qint64 added = log.fieldByName(QStringLiteral("gage_id")).value().toLongLong();
        QVERIFY(added > c);
        QVERIFY(!run(TStatusCommand::CheckOut, {added}, false).failed);
        log.reloadRecords({added});
        QVERIFY(log.locate(QStringLiteral("gage_id"), {added}));
        QCOMPARE(log.fieldByName(QStringLiteral("checkedout")).value().toInt(), 1);
    }

    void menuStatusNumbers_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("stored");
        QTest::newRow("-1") << -1 << 1;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("9") << 9 << 9;
        QTest::newRow("10") << 10 << 10;
        QTest::newRow("11") << 11 << 1;
    }
    void menuStatusNumbers()
    {
        QFETCH(int, n);
        QFETCH(int, stored);
        QCOMPARE(status_for_menu(n), stored);
    }

    void logPath_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("log");
        QTest::newRow("windows path") << "C:\\Data\\gages.mdb" << "C:/Data/CheckedOut.mdb";
        QTest::newRow("unix path") << "/srv/gages/gages.mdb" << "/srv/gages/CheckedOut.mdb";
        QTest::newRow("bare name") << "gages.mdb" << "/data/CheckedOut.mdb";
        QTest::newRow("drive without folder") << "C:gages.mdb" << "C:CheckedOut.mdb";
    }
    void logPath()
    {
        QFETCH(QString, database);
        QFETCH(QString, log);
        ProductCodes::UserDataPath = QStringLiteral("/data/");
        // Path substitution is for stored picture and hyperlink paths: the log stays beside the file as named.
        SubstitutePath::SubstitutePathsOn = true;
        SubstitutePath::PathFromPrefixes = {QStringLiteral("C:\\Data"), QStringLiteral("/srv/gages"), {}, {}};
        SubstitutePath::PathToPrefixes = {QStringLiteral("/mnt/c"), QStringLiteral("/mnt/gages"), {}, {}};
        const QString path = check_out_log_path(database);
        SubstitutePath::SubstitutePathsOn = false;
        SubstitutePath::PathFromPrefixes = {};
        SubstitutePath::PathToPrefixes = {};
        QCOMPARE(path, log);
    }
};

QTEST_GUILESS_MAIN(TestCheckOut)
#include "tst_checkout.moc"
