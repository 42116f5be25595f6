// Rows read in blocks on MariaDB (OdbcBlockCursor) are the rows Qt's driver gives one at a time: the same values of
// the same types, NULLs typed the same, texts and memos of any length exact, the same errors; and a table read once
// for two datasets opened together shows what reading it twice shows.
#include "TestBackends.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/OdbcBlockCursor.h"
#include "platform/db/RowCursor.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Texts that cross the bound buffers (a few hundred bytes) and the pieces a long one is read in (64 KB), with
// characters of several UTF-8 lengths on the boundaries, and those MariaDB's driver miscounts in UTF-16 (Ø, Ú).
QString longText(int length, int seed)
{
    const QString pieces[] = {QStringLiteral("Ø"), QStringLiteral("a"), QStringLiteral("量"), QStringLiteral("😀"),
                              QStringLiteral("Ú"), QStringLiteral(" "), QStringLiteral("ß")};
    QString text;
    // The loop stops once the text has at least length UTF-16 units, so a two-unit piece (the
    // emoji) can leave it one unit longer. The same arguments always give the same text, which
    // lets a test compare a read memo against a fresh call.
    for (int i = 0; text.size() < length; ++i)
        text += pieces[(i * 7 + seed) % 7];
    return text;
}

}  // namespace

// Runs only against MariaDB: initTestCase fills gagemaster and a blocktypes table, and each slot
// reads them both through the block cursor or a Dataset and through Qt's driver and requires the
// two to agree. The rows stay in place from one slot to the next.
class TestBlockCursor : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    Connection c_;
    // The row count after all inserts, used as the record count each full-table dataset must show.
    int gages_ = 0;

    void openTable(Dataset &ds)
    {
        ds.setConnection(&c_);
        ds.setTableName(QStringLiteral("gagemaster"));
        ds.open();
    }

    // The dataset shows what the rows read through Qt's driver show, with the dataset's own readings of them.
    void sameAsDriver(Dataset &ds)
    {
        QSqlQuery q = c_.select(QStringLiteral("SELECT * FROM gagemaster"));
        QCOMPARE(ds.fieldCount(), q.record().count());
        int row = 0;
        while (q.next()) {
            for (int i = 0; i < ds.fieldCount(); ++i) {
                const QVariant want = q.value(i);
                const QVariant got = ds.valueAt(row, i);
                // Qt's driver gives a BOOLEAN -1 as an unsigned 4294967295; casting through qint32
                // turns it back into -1, and qint64 is the type the dataset holds it in.
                if (want.typeId() == QMetaType::UInt && !want.isNull()) {   // BOOLEAN: -1 arrives unsigned
                    QCOMPARE(got, QVariant(qint64(qint32(want.toUInt()))));
                    continue;
                }
                QCOMPARE(got.typeId(), want.typeId());
                QCOMPARE(got.isNull(), want.isNull());
                QCOMPARE(got, want);
            }
            ++row;
        }
        // Equal counts mean the dataset has neither extra nor missing rows beyond those the driver
        // gave.
        QCOMPARE(ds.recordCount(), row);
    }

    qint64 selectsRun()
    {
        QSqlQuery q = c_.select(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_select'"));
        // Com_select counts this session's SELECT statements, so the difference between two
        // readings is the number of selects run in between; -1 means no status row came back.
        return q.next() ? q.value(1).toLongLong() : -1;
    }

private slots:
    void initTestCase()
    {
        QString why;
        // openBackend has just recreated the tables empty; without a server the whole test is
        // skipped.
        if (!testdb::openBackend(QStringLiteral("mariadb"), c_, dir_.path(), &why))
            QSKIP(qPrintable(why));
        const QDateTime due(QDate(2026, 5, 6), QTime(7, 8, 9));
        c_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, duedate, active, GageDescription, gagememo) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {QStringLiteral("A-1"), due, true, QStringLiteral("Bügelmessschraube 量具 ØÚÛ"), QString()});
        c_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, duedate, active, gagememo, calscript) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {QStringLiteral("B-2"), due.addDays(40), false, longText(300, 1), QString(QLatin1String(""))});
        // Every column NULL but the key.
        c_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, suffix, frequency, active, checkedout, checkedoutkit, "
                               "UsesSinceCalibration, MaxUses) VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
        c_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, gagememo, calscriptmemo) VALUES (?, ?, ?)"),
                {QStringLiteral("C-3"), longText(20000, 2), longText(255, 3)});
        // Enough rows for several blocks, a memo now and then.
        c_.exec(QStringLiteral("SET SESSION max_recursive_iterations = 100000"));
        // Adds 3000 rows: active is 0 when i is a multiple of 3 and -1 otherwise, frequency runs 0
        // to 23, and only every 500th row (6 in all) has a memo.
        c_.exec(QStringLiteral(
            "INSERT INTO gagemaster (gagesn, duedate, frequency, active, GageDescription, gagememo) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "SELECT CONCAT('N-', i), '2026-01-02 03:04:05' + INTERVAL i DAY, i % 24, IF(i % 3 = 0, 0, -1), "
            "CONCAT('Gage Ø ', i), IF(i % 500 = 0, REPEAT('Ú-memo ', 200), NULL) FROM n"));
        gages_ = c_.scalar(QStringLiteral("SELECT COUNT(*) FROM gagemaster")).toInt();
        c_.exec(QStringLiteral("DROP TABLE IF EXISTS blocktypes"));
        // One column per type the block reader binds, plus a SMALLINT that the data rows expect to
        // be read through Qt's driver instead.
        c_.exec(QStringLiteral("CREATE TABLE blocktypes (id INTEGER PRIMARY KEY AUTO_INCREMENT, nbig BIGINT, "
                               "nubig BIGINT UNSIGNED, nuint INT UNSIGNED, nsmall SMALLINT, ntiny TINYINT, "
                               "ndouble DOUBLE, nfixed DECIMAL(10,3), nday DATE, nclock TIME, nstamp DATETIME, "
                               "nbytes VARBINARY(16), nblob BLOB, nchars CHAR(3), nlong LONGTEXT)"));
        // The values sit at type limits: 18000000000000000000 is beyond qint64 but fits BIGINT
        // UNSIGNED, 4000000000 needs INT UNSIGNED, the blob is 60000 bytes and the LONGTEXT 100000
        // units, past the 64 KB pieces.
        c_.exec(QStringLiteral("INSERT INTO blocktypes (nbig, nubig, nuint, nsmall, ntiny, ndouble, nfixed, nday, "
                               "nclock, nstamp, nbytes, nblob, nchars, nlong) VALUES (-9000000000, 18000000000000000000, 4000000000, "
                               "-300, -5, 2.5, 1234.567, '2026-02-03', '13:14:15', '2026-02-03 04:05:06', ?, ?, 'Øx', ?)"),
                {QByteArray("\x00\x01\xff", 3), QByteArray(60000, '\x7f'), longText(100000, 4)});
        // Every column but id is NULL.
        c_.exec(QStringLiteral("INSERT INTO blocktypes (id) VALUES (NULL)"));
        // Empty but non-NULL bytes and chars, to be read back as empty values rather than NULL.
        c_.exec(QStringLiteral("INSERT INTO blocktypes (nbytes, nblob, nchars) VALUES (?, ?, '')"),
                {QByteArray(""), QByteArray("")});
    }

    void cleanupTestCase()
    {
        // The connection is open only when initTestCase was not skipped.
        if (c_.isOpen())
            c_.exec(QStringLiteral("DROP TABLE IF EXISTS blocktypes"));
    }

    void sameAsTheDriver_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("inBlocks");
        // inBlocks says whether openCursor must return an OdbcBlockCursor for this statement.
        QTest::newRow("the gage table") << "SELECT * FROM gagemaster ORDER BY gage_id" << QVariantList() << true;
        QTest::newRow("every type read in blocks")
            << "SELECT id, nbig, nubig, nuint, ntiny, ndouble, nfixed, nday, nclock, nstamp, nbytes, nblob, nchars, "
               "nlong FROM blocktypes ORDER BY id" << QVariantList() << true;
        // SELECT * includes nsmall, and the expected false means a result with a SMALLINT is read
        // through Qt's driver, not in blocks.
        QTest::newRow("a SMALLINT: all through Qt's driver") << "SELECT * FROM blocktypes ORDER BY id" << QVariantList()
                                                             << false;
        QTest::newRow("expressions and NULL")
            << "SELECT gage_id, checkedout, active, gagesn, frequency * 2 AS twice, CAST(NULL AS SIGNED) AS blank, "
               "duedate, CHAR_LENGTH(gagememo) AS n, frequency / 7 AS part FROM gagemaster" << QVariantList() << true;
        QTest::newRow("an untyped NULL") << "SELECT gagesn, NULL AS blank FROM gagemaster" << QVariantList() << true;
        QTest::newRow("bound values") << "SELECT * FROM gagemaster WHERE duedate < ? AND gagesn <> ?"
                                      << QVariantList{QDateTime(QDate(2026, 6, 1), QTime(0, 0)), QStringLiteral("x")}
                                      << true;
        QTest::newRow("no rows") << "SELECT gagesn, frequency FROM gagemaster WHERE 1 = 0" << QVariantList() << true;
    }

    void sameAsTheDriver()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(bool, inBlocks);
        // The same statement runs twice, once through openCursor and once through Qt's driver, and
        // every cell is compared between the two.
        const std::unique_ptr<RowCursor> cursor = c_.openCursor(sql, values);
        QSqlQuery q = c_.select(sql, values);
        const QSqlRecord record = q.record();
        QCOMPARE(dynamic_cast<OdbcBlockCursor *>(cursor.get()) != nullptr, inBlocks);
        QCOMPARE(cursor->columns().size(), record.count());
        for (int i = 0; i < record.count(); ++i) {
            QCOMPARE(cursor->columns()[i].name, record.fieldName(i));
            QCOMPARE(cursor->columns()[i].metaTypeId, record.field(i).metaType().id());
            // Column names, types and lengths must match the driver's record as well as the
            // values.
            QCOMPARE(cursor->columns()[i].length, record.field(i).length());
        }
        int rows = 0;
        CompactRow::Writer writer;
        while (q.next()) {
            QVERIFY(cursor->next());
            cursor->writeRow(writer);
            const CompactRow row = writer.take();
            for (int i = 0; i < record.count(); ++i) {
                cursor->writeCell(writer, i);
                const CompactRow cell = writer.take();
                const QVariant want = q.value(i);
                // Each cell is checked three ways: read straight from the cursor, from the whole
                // row it wrote, and from a one-cell row written alone.
                for (const QVariant &got : {cursor->value(i), row.value(i), cell.value(0)}) {
                    QCOMPARE(got.typeId(), want.typeId());
                    QCOMPARE(got.isNull(), want.isNull());
                    QCOMPARE(got, want);
                }
            }
            ++rows;
        }
        QVERIFY(!cursor->next());
        // Once past the end, next keeps returning false when called again.
        QVERIFY(!cursor->next());
        // Only the "1 = 0" statement may return no rows; every other one must return some for the
        // comparison to mean anything.
        QCOMPARE(rows > 0, !sql.contains(QLatin1String("1 = 0")));
    }

    void errorsAsTheDriverSaysThem()
    {
        for (const QString &sql : {QStringLiteral("SELECT * FROM nosuchtable"),
                                   QStringLiteral("SELECT nosuchcolumn FROM gagemaster")}) {
            QString expected;
            try {
                // Qt's driver reports the error as a DbError, whose message becomes the text the
                // cursor must give.
                c_.select(sql);
            } catch (const DbError &e) {
                expected = e.message();
            }
            QVERIFY2(!expected.isEmpty(), qPrintable(sql));
            try {
                // openCursor must throw too, with the very same message.
                c_.openCursor(sql);
                QFAIL(qPrintable(sql));
            } catch (const DbError &e) {
                QCOMPARE(e.message(), expected);
            }
        }
    }

    // What a dataset shows is what it showed when every row came through Qt's driver (booleans as -1/0).
    void datasetShowsTheDriversRows()
    {
        Dataset ds;
        openTable(ds);
        QCOMPARE(ds.recordCount(), gages_);
        sameAsDriver(ds);
        QVERIFY(ds.locate(QStringLiteral("gagesn"), {QStringLiteral("C-3")}));
        // The 20000-unit memo crosses the 64 KB pieces and must come back whole.
        QCOMPARE(ds.fieldByName(QStringLiteral("gagememo")).asString(), longText(20000, 2));
        QVERIFY(ds.locate(QStringLiteral("gagesn"), {QStringLiteral("A-1")}));
        QVERIFY(ds.fieldByName(QStringLiteral("active")).asBoolean());
        QVERIFY(ds.locate(QStringLiteral("gagesn"), {QStringLiteral("N-2")}));
        // N-2 is row i = 2 of the bulk insert; 2 is not a multiple of 3, so active is -1, held as
        // qint64.
        QCOMPARE(ds.fieldByName(QStringLiteral("active")).value(), QVariant(qint64(-1)));
    }

    // Two datasets opened together read the table once; opened apart, or with a change made in between, each reads
    // it, and each shows what a read of its own would.
    void sharedReads_data()
    {
        QTest::addColumn<bool>("together");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("byAnotherUser");
        QTest::addColumn<int>("reads");
        QTest::newRow("together") << true << QString() << false << 1;
        QTest::newRow("apart") << false << QString() << false << 2;
        QTest::newRow("apart, another user's change")
            << false << "UPDATE gagemaster SET GageType = 'there' WHERE gagesn = 'A-1'" << true << 2;
        QTest::newRow("together, a change here")
            << true << "UPDATE gagemaster SET GageType = 'here' WHERE gagesn = 'A-1'" << false << 2;
    }

    void sharedReads()
    {
        QFETCH(bool, together);
        QFETCH(QString, change);
        QFETCH(bool, byAnotherUser);
        QFETCH(int, reads);
        Dataset first, second;
        qint64 before = 0, after = 0;
        {
            // Reads are shared only while this scope object lives; std::optional lets the same
            // steps run with or without it.
            std::optional<Connection::SharedReads> scope;
            if (together)
                scope.emplace(c_);
            before = selectsRun();
            openTable(first);
            if (!change.isEmpty()) {
                if (byAnotherUser) {
                    // The change is made on a second connection to the same database, as another
                    // user would make it.
                    Connection other;
                    testdb::openSameDatabase(QStringLiteral("mariadb"), other, dir_.path());
                    other.exec(change);
                } else {
                    c_.exec(change);
                }
            }
            openTable(second);
            after = selectsRun();
        }
        // One select when the two datasets shared a read; two when they were opened apart or a
        // change on c_ came in between.
        QCOMPARE(after - before, qint64(reads));
        sameAsDriver(second);
        // A boolean column is one whichever read brought the rows, so every grid shows it alike.
        const int active = second.fieldIndex(QStringLiteral("active"));
        QCOMPARE(second.fieldType(active), Field::Boolean);
        QCOMPARE(second.fieldType(active), first.fieldType(first.fieldIndex(QStringLiteral("active"))));
        if (!change.isEmpty()) {
            QVERIFY(second.locate(QStringLiteral("gagesn"), {QStringLiteral("A-1")}));
            // A non-empty GageType shows the second dataset holds the updated row, not the rows
            // read before the change.
            QVERIFY(second.fieldByName(QStringLiteral("GageType")).asString() != QString());
        }
        // Once the datasets opened together are open, the next open reads again.
        Dataset third;
        before = selectsRun();
        openTable(third);
        // The scope has ended, so a third open reads the table again.
        QCOMPARE(selectsRun() - before, qint64(1));
        // Clears GageType so the next data row starts with none set and its own check depends on
        // its own change.
        c_.exec(QStringLiteral("UPDATE gagemaster SET GageType = NULL"));
    }
};

QTEST_GUILESS_MAIN(TestBlockCursor)
#include "tst_blockcursor.moc"
