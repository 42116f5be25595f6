// Copy to New Gage on each back end: values copied as they are stored, serial number and suffix by the setting,
// the test points with the new key, and all of it or nothing when the database refuses part of it.
#include "tests/platform/db/TestBackends.h"

#include "app/data/DataUnit1.h"
#include "app/data/GageCopy.h"
#include "app/data/TarnwickTypes.h"
#include "platform/db/DbError.h"
#include "platform/system/MessageSeam.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Each test gets a fresh data module whose connection opens the back end named by TARNWICK_BACKEND
// in a temporary directory, seeded with three gages, and the first gage has two test points.
class TestGageCopy : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    // Owns the data module for one test; the global DataModule1 points at it from init until
    // cleanup.
    std::unique_ptr<TDataModule1> dm_;
    // Borrowed from dm_, so it is valid only while dm_ lives.
    Connection *c_ = nullptr;

    // Reads one stored column straight from the database rather than through MasterTable, so the
    // checks see what was written. The column name goes into the SQL text and the id is bound.
    QVariant value(qint64 id, const char *column)
    {
        return c_->scalar(QStringLiteral("SELECT %1 FROM gagemaster WHERE gage_id = ?").arg(QLatin1String(column)), {id});
    }
    // Sorted by test_point, so the copy's points and the source's points compare equal whatever
    // order they were inserted in.
    QStringList testPoints(qint64 id)
    {
        QStringList points;
        QSqlQuery q = c_->select(QStringLiteral("SELECT test_point FROM testpoints WHERE gage_id = ? ORDER BY test_point"),
                                 {id});
        while (q.next())
            points << q.value(0).toString();
        return points;
    }
    qint64 count(const char *table)
    {
        return c_->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toLongLong();
    }

private slots:
    void init()
    {
        // The module is created and made global before its connection is opened.
        dm_ = std::make_unique<TDataModule1>();
        DataModule1 = dm_.get();
        c_ = &dm_->ADOConnection1;
        QString why;
        // When the back end cannot be opened, the test is skipped with the reason that openBackend
        // reports.
        if (!testdb::openBackend(QStringLiteral(TARNWICK_BACKEND), *c_, dir_.path(), &why))
            QSKIP(qPrintable(why));
        // SQLite gets the due date as text and the other back ends get a QDateTime, so each one
        // stores a real date that the copy must reproduce.
        const QVariant due = c_->isSqlite() ? QVariant(QStringLiteral("2031-05-06 00:00:00"))
                                            : QVariant(QDateTime(QDate(2031, 5, 6), QTime(0, 0)));
        // Every seeded row has active 0 and checkedout 2, so a copy showing active true and
        // checkedout 2 proves that one column is set and the other is copied.
        const char *insert = "INSERT INTO gagemaster (gagesn, suffix, GageType, duedate, frequency, active, checkedout) "
                             "VALUES (?, ?, ?, ?, ?, 0, 2)";
        // S-7 already has suffixes 01 and 02, so the next one is 03, or 0003 with four digits.
        c_->exec(QLatin1String(insert), {QStringLiteral("S-7"), QStringLiteral("01"), QStringLiteral("Caliper"), due, 6});
        c_->exec(QLatin1String(insert), {QStringLiteral("S-7"), QStringLiteral("02"), QStringLiteral("Caliper"), due, 6});
        // The suffix 0X is not a number, so this gage drives the bad-suffix path.
        c_->exec(QLatin1String(insert), {QStringLiteral("C-1"), QStringLiteral("0X"), QStringLiteral("Gauge"), due, 3});
        // The lowest id is the first row inserted, S-7 with suffix 01; only that gage gets the
        // points ten and twenty.
        const qint64 first = c_->scalar(QStringLiteral("SELECT MIN(gage_id) FROM gagemaster")).toLongLong();
        for (const char *point : {"ten", "twenty"})
            c_->exec(QStringLiteral("INSERT INTO testpoints (gage_id, test_point) VALUES (?, ?)"),
                     {first, QLatin1String(point)});
        // The tables are opened after seeding, so they show all three gages.
        dm_->MasterTable.open();
        dm_->TestPointsTable.open();
        TarnwickTypes::sql_dialect = c_->dialect();
    }

    void cleanup()
    {
        // The module is destroyed before the global is cleared, so no test leaves DataModule1
        // pointing at freed memory.
        dm_.reset();
        DataModule1 = nullptr;
    }

    void copy_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("increment");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("messages");
        // With increment off, the copy's serial number and suffix are expected to be empty. With
        // increment on, the serial number is kept and the suffix is the next number, zero-padded
        // to the given digits.
        QTest::newRow("increment off") << "S-7" << false << 2 << "" << "" << QStringList();
        QTest::newRow("next suffix") << "S-7" << true << 2 << "S-7" << "03" << QStringList();
        QTest::newRow("next suffix, four digits") << "S-7" << true << 4 << "S-7" << "0003" << QStringList();
        // The unreadable suffix is copied as it is, and one question titled with it is asked.
        QTest::newRow("bad suffix kept") << "C-1" << true << 2 << "C-1" << "0X" << QStringList{"Bad Suffix Number in 0X"};
    }

    void copy()
    {
        QFETCH(QString, source);
        QFETCH(bool, increment);
        QFETCH(int, digits);
        QFETCH(QString, serial);
        QFETCH(QString, suffix);
        QFETCH(QStringList, messages);
        // Records every question asked through the message seam during this row.
        testdb::SeamLog log;
        QVERIFY(dm_->MasterTable.locate(QStringLiteral("gagesn"), {source}));
        const qint64 from = dm_->MasterTable.fieldByName(QStringLiteral("gage_id")).asInteger();
        const qint64 id = GageCopy::copy_to_new_gage(*dm_, {increment, digits});
        QVERIFY(id > from);
        // The new id is remembered globally, and MasterTable is left positioned on the new row.
        QCOMPARE(TarnwickTypes::remembered_gage_id, int(id));
        QCOMPARE(dm_->MasterTable.fieldByName(QStringLiteral("gage_id")).asInteger(), id);
        QStringList titles;
        for (const seam::Question &q : log.questions)
            titles << q.title;
        QCOMPARE(titles, messages);
        QCOMPARE(value(id, "gagesn").toString(), serial);
        QCOMPARE(value(id, "suffix").toString(), suffix);
        QVERIFY(Field::toBoolean(value(id, "active")));
        // These columns must match the source exactly as stored. The column name is the failure
        // message.
        for (const char *column : {"GageType", "duedate", "frequency", "checkedout"})
            QVERIFY2(value(id, column) == value(from, column), column);
        // For sources without points, both lists are empty.
        QCOMPARE(testPoints(id), testPoints(from));
    }

    // The bad-suffix message waits for the user: while it is open, another program can still store its changes
    // (on an SQLite file a transaction left open over the message would lock them out).
    void badSuffixMessageLocksNothing()
    {
        if (!c_->isSqlite())
            QSKIP("only an SQLite file is locked by an open read");
        QString stored = QStringLiteral("not asked");
        {
            // A second connection to the same file. Its 200 ms busy timeout makes a locked file
            // fail the insert quickly, and the error text lands in stored.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=200"));
            other.setDatabaseName(c_->database().databaseName());
            QVERIFY(other.open());
            // Runs while the bad-suffix question is open and tries a write from the other
            // connection. It returns 1 to answer the question.
            seam::setAnswerer([&](const seam::Question &, QString *) {
                QSqlQuery write(other);
                stored = write.exec(QStringLiteral("INSERT INTO gagemaster (gagesn) VALUES ('other desk')"))
                    ? QStringLiteral("stored") : write.lastError().text();
                return 1;
            });
            QVERIFY(dm_->MasterTable.locate(QStringLiteral("gagesn"), {QStringLiteral("C-1")}));
            GageCopy::copy_to_new_gage(*dm_, {true, 2});
            // The answerer captures locals by reference, so it is cleared before they go out of
            // scope.
            seam::setAnswerer({});
            other.close();
        }
        // This runs only after the scope ends, so no QSqlDatabase handle to "other" is still
        // alive.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QCOMPARE(stored, QStringLiteral("stored"));
        // The source and the copy both exist, so the copy went ahead after the question.
        QCOMPARE(c_->scalar(QStringLiteral("SELECT COUNT(*) FROM gagemaster WHERE gagesn = 'C-1'")).toInt(), 2);
    }

    // A test point the database refuses: no new gage, no new test point, the master table as before.
    void allOrNothing()
    {
        // MySQL refuses every 'twenty'. The other trigger refuses 'twenty' only when one already
        // exists, and the seeded point is one, so in both cases the copy's own 'twenty' insert
        // fails.
        if (c_->isMySql())
            c_->exec(QStringLiteral("CREATE TRIGGER refuse_point BEFORE INSERT ON testpoints FOR EACH ROW "
                                    "IF NEW.test_point = 'twenty' THEN SIGNAL SQLSTATE '45000' "
                                    "SET MESSAGE_TEXT = 'refused'; END IF"));
        else
            c_->exec(QStringLiteral("CREATE TRIGGER refuse_point BEFORE INSERT ON testpoints "
                                    "WHEN NEW.test_point = 'twenty' AND "
                                    "(SELECT COUNT(*) FROM testpoints WHERE test_point = 'twenty') > 0 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // Selects the gage that has the test points.
        QVERIFY(dm_->MasterTable.locate(QStringLiteral("suffix"), {QStringLiteral("01")}));
        const qint64 gages = count("gagemaster"), points = count("testpoints");
        const int shown = dm_->MasterTable.recordCount();
        QVERIFY_THROWS_EXCEPTION(DbError, GageCopy::copy_to_new_gage(*dm_, {false, 2}));
        QCOMPARE(count("gagemaster"), gages);
        QCOMPARE(count("testpoints"), points);
        // The dataset shows as many rows as before, and neither table is left editing.
        QCOMPARE(dm_->MasterTable.recordCount(), shown);
        QVERIFY(!dm_->MasterTable.isEditing());
        QVERIFY(!dm_->TestPointsTable.isEditing());
    }
};

QTEST_GUILESS_MAIN(TestGageCopy)
#include "tst_gagecopy.moc"
