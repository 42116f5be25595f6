// Rows read straight from SQLite (the file, kind 0) are the rows Qt's SQLite driver gives: the same values of the
// same types, the same column names and types, the same errors.
#include "TestBackends.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/RowCursor.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

// Every slot shares the one SQLite connection c_ and the three gagemaster rows inserted here, and
// each check uses c_.select's QSqlQuery result as the reference.
class TestRowCursor : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    // Qt Test runs the slots in declaration order, so datasetFieldTypes still sees exactly three
    // rows, while sharedReadsSeeEveryChange, which inserts and deletes rows for good, comes last.
    Connection c_;

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY(testdb::openBackend(QStringLiteral("sqlite"), c_, dir_.path(), &why));
        // The due date is fixed so later checks can compare exact values: B-2 falls on 2026-06-15,
        // after the 2026-06-01 bound below, and C-3 has no date, so only A-1 passes the date
        // filters.
        const QDateTime due(QDate(2026, 5, 6), QTime(7, 8, 9));
        // The non-Latin description makes text comparisons cover more than ASCII.
        c_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, duedate, active, GageDescription, gagememo) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {QStringLiteral("A-1"), due, true, QStringLiteral("Bügelmessschraube 量具"), QString()});
        // The explicit length 3 keeps the zero byte, which QByteArray would cut off at when built
        // from a bare char pointer, so blob values with an embedded NUL are compared too.
        c_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, duedate, active, picturelink) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("B-2"), due.addDays(40), false, QByteArray("\x01\x00\x02", 3)});
        // The literal values, with no bound parameters, give C-3 a non-integer frequency that
        // datasetFieldTypes reads back through an Integer field.
        c_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, frequency) VALUES ('C-3', 1.5)"));
    }

    void sameAsTheDriver_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("a table") << "SELECT * FROM gagemaster ORDER BY gage_id" << QVariantList();
        // This covers a computed column, an untyped NULL, a table-qualified name and a function
        // result, and the column names must match the driver's names for each.
        QTest::newRow("expressions and NULL") << "SELECT gagesn, frequency * 2 AS twice, NULL AS blank, "
                                                 "gagemaster.duedate, length(gagesn) FROM gagemaster" << QVariantList();
        // Traced against the three rows: B-2 is dated after the bound and inactive, and C-3 has a
        // NULL date, so only A-1 comes back.
        QTest::newRow("bound date, boolean and text")
            << "SELECT * FROM gagemaster WHERE duedate < ? AND active = ? AND gagesn <> ?"
            << QVariantList{QDateTime(QDate(2026, 6, 1), QTime(0, 0)), true, QStringLiteral("x")};
        // The same Access-style text, with a #m/d/yyyy# literal, Right() and true, goes to both
        // openCursor and select, so both must accept it and return the same row.
        QTest::newRow("Access dialect") << "SELECT gagesn, Right(gagesn, 1) AS last FROM gagemaster "
                                           "WHERE duedate < #6/1/2026# AND active = true" << QVariantList();
        QTest::newRow("no rows") << "SELECT gagesn, frequency FROM gagemaster WHERE 1 = 0" << QVariantList();
    }

    void sameAsTheDriver()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        const std::unique_ptr<RowCursor> cursor = c_.openCursor(sql, values);
        // Fails if the cursor does not read straight from SQLite, because the comparisons below
        // must not set the driver against itself.
        QVERIFY(cursor->isDirect());
        QSqlQuery q = c_.select(sql, values);
        const QSqlRecord record = q.record();
        // Names and counts are checked before any row, so a query with no rows still tests them.
        QCOMPARE(cursor->columns().size(), record.count());
        for (int i = 0; i < record.count(); ++i)
            QCOMPARE(cursor->columns()[i].name, record.fieldName(i));
        int rows = 0;
        CompactRow::Writer writer;
        while (q.next()) {
            QVERIFY(cursor->next());
            // Each row is checked twice, from the cursor itself and from the CompactRow written
            // from it.
            cursor->writeRow(writer);
            const CompactRow row = writer.take();
            for (int i = 0; i < record.count(); ++i) {
                const QVariant want = q.value(i);
                for (const QVariant &got : {cursor->value(i), row.value(i)}) {
                    // Types are compared on their own because Qt 6 QVariant equality can treat
                    // different numeric types as equal, for example 1 and 1.0.
                    QCOMPARE(got.typeId(), want.typeId());
                    QCOMPARE(got.isNull(), want.isNull());
                    QCOMPARE(got, want);
                }
            }
            ++rows;
        }
        // Once the driver has no more rows the cursor must be at its end too, and a second next()
        // must stay false.
        QVERIFY(!cursor->next());
        QVERIFY(!cursor->next());
        // Expects rows only when the SQL lacks "1 = 0", which is the "no rows" case.
        QCOMPARE(rows > 0, !sql.contains(QLatin1String("1 = 0")));
    }

    void errorsAsTheDriverSaysThem()
    {
        // The three statements fail in different ways: an unknown table, an unknown column, and
        // two statements in one string.
        const QStringList statements{QStringLiteral("SELECT * FROM nosuchtable"),
                                     QStringLiteral("SELECT nosuchcolumn FROM gagemaster"),
                                     QStringLiteral("SELECT 1; SELECT 2")};
        for (const QString &sql : statements) {
            QString expected;
            try {
                c_.select(sql);
            } catch (const DbError &e) {
                expected = e.message();
            }
            // Without a message from select there is nothing to compare, so the driver must have
            // failed too.
            QVERIFY2(!expected.isEmpty(), qPrintable(sql));
            try {
                c_.openCursor(sql);
                QFAIL(qPrintable(sql));
            } catch (const DbError &e) {
                // openCursor must throw the very message the driver gave, word for word.
                QCOMPARE(e.message(), expected);
            }
        }
        // A dataset over a missing table fails the same way and stays closed.
        Dataset ds;
        ds.setConnection(&c_);
        ds.setTableName(QStringLiteral("nosuchtable"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.open());
        QVERIFY(!ds.isActive());
    }

    // Field types come from the declared column types; a dataset shows what the driver's rows showed.
    void datasetFieldTypes()
    {
        Dataset ds;
        ds.setConnection(&c_);
        ds.setSql(QStringLiteral("SELECT gagesn, duedate, active, frequency, frequency * 2 AS twice FROM gagemaster "
                                 "ORDER BY gage_id"));
        ds.open();
        QCOMPARE(ds.fieldType(0), Field::Text);
        QCOMPARE(ds.fieldSize(0), 50);
        QCOMPARE(ds.fieldType(1), Field::DateTime);
        QCOMPARE(ds.fieldType(2), Field::Boolean);
        QCOMPARE(ds.fieldType(3), Field::Integer);
        QCOMPARE(ds.fieldType(4), Field::Integer);   // no declared type: the first row's
        // This passes only because sharedReadsSeeEveryChange, which adds and removes rows, runs
        // later.
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.fieldByName(QStringLiteral("duedate")).asDateTime(), QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
        QVERIFY(ds.fieldByName(QStringLiteral("active")).asBoolean());
        // Ordered by gage_id, the last record is the one read for C-3's frequency of 1.5.
        ds.last();
        QCOMPARE(ds.fieldByName(QStringLiteral("frequency")).asFloat(), 1.5);
    }

    // A second dataset on a table may share the rows the first read, but never once anything could have changed
    // them: it always shows what a new read through the driver shows.
    void sharedReadsSeeEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("byAnotherProgram");
        QTest::addColumn<bool>("asQuery");
        // The table rows build on one another: changes persist, so each row starts from the table
        // the previous row left.
        QTest::addColumn<bool>("rolledBack");   // made in a transaction, read there, then rolled back
        QTest::newRow("nothing") << QString() << false << false << false;
        QTest::newRow("update here") << "UPDATE gagemaster SET GageType = 'here' WHERE gagesn = 'A-1'" << false
                                     << false << false;
        // The write goes through select rather than exec, so shared rows must also be discarded
        // after a write on that path.
        QTest::newRow("insert here, through a query") << "INSERT INTO gagemaster (gagesn) VALUES ('D-4')" << false
                                                      << true << false;
        QTest::newRow("update by another program") << "UPDATE gagemaster SET GageType = 'there'" << true << false
                                                   << false;
        QTest::newRow("delete by another program") << "DELETE FROM gagemaster WHERE gagesn = 'B-2'" << true << false
                                                   << false;
        // Adds a column, so the field count of a new or refreshed dataset must grow to match the
        // driver.
        QTest::newRow("column added by another program") << "ALTER TABLE gagemaster ADD COLUMN extra INTEGER DEFAULT 7"
                                                         << true << false << false;
        QTest::newRow("update here, rolled back") << "UPDATE gagemaster SET GageType = 'undone'" << false << false
                                                  << true;
        QTest::newRow("insert here, rolled back") << "INSERT INTO gagemaster (gagesn) VALUES ('E-5')" << false << true
                                                  << true;
    }

    void sharedReadsSeeEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, byAnotherProgram);
        QFETCH(bool, asQuery);
        QFETCH(bool, rolledBack);
        // Opens a dataset over the whole gagemaster table on c_.
        auto openTable = [this](Dataset &ds) {
            ds.setConnection(&c_);
            ds.setTableName(QStringLiteral("gagemaster"));
            ds.open();
        };
        // Compares position by position with an unordered SELECT *, covering every value's type id
        // and value, and then the record count.
        auto sameAsDriver = [this](Dataset &ds) {
            QSqlQuery q = c_.select(QStringLiteral("SELECT * FROM gagemaster"));
            QCOMPARE(ds.fieldCount(), q.record().count());
            int row = 0;
            while (q.next()) {
                for (int i = 0; i < ds.fieldCount(); ++i) {
                    QCOMPARE(ds.valueAt(row, i).typeId(), q.value(i).typeId());
                    QCOMPARE(ds.valueAt(row, i), q.value(i));
                }
                ++row;
            }
            QCOMPARE(ds.recordCount(), row);
        };
        Dataset first, second, third;
        // first and second are opened before any change, so second can share rows that are then
        // read again after the change.
        openTable(first);
        openTable(second);
        sameAsDriver(second);
        // The first dataset's pending edit is its own: the second never sees it.
        first.edit();
        first.fieldByName(QStringLiteral("GageUser")).setAsString(QStringLiteral("typed, not posted"));
        if (rolledBack)
            c_.beginTransaction();
        if (!change.isEmpty()) {
            if (byAnotherProgram) {
                // A separate connection to the same database file, so c_ itself sees nothing of
                // the write.
                Connection other;
                testdb::openSameDatabase(QStringLiteral("sqlite"), other, dir_.path());
                other.exec(change);
            } else if (asQuery) {
                c_.select(change);
            } else {
                c_.exec(change);
            }
        }
        if (rolledBack) {
            // inside reads the rows while the uncommitted change is in place; after the rollback,
            // third must not reuse them.
            Dataset inside;
            openTable(inside);
            c_.rollback();
        }
        openTable(third);
        sameAsDriver(third);
        // An already-open dataset must show the change after refresh, just as a newly opened one
        // does.
        second.refresh();
        sameAsDriver(second);
        // Cancelling drops the pending edit, so nothing typed is posted into the table the next
        // data row starts from.
        first.cancel();
    }
};

QTEST_GUILESS_MAIN(TestRowCursor)
#include "tst_rowcursor.moc"
