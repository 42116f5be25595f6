// Dataset behaviour on one back end (TARNWICK_BACKEND: sqlite, sqliteodbc or mariadb).
#include "TestBackends.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/DbError.h"

#include <QBrush>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The fixture shares one connection and one temporary directory across every test, and init
// empties and refills the tables before each test. Each test therefore starts from the same three
// gagemaster rows and three test points, whatever earlier tests posted, appended or deleted.
class TestDataset : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    // This connection is opened once in initTestCase, and all tests and all Datasets they create
    // use it, so it must stay open for the whole run.
    Connection c_;
    // The back end is fixed at build time; tests compare this name with "sqlite" or "mariadb" to
    // choose SQL dialects or to skip checks that hold on one back end only.
    QString backend_ = QStringLiteral(TARNWICK_BACKEND);
    // These keys are read back by init before each test, because keys the database generates are
    // not reset when the rows are deleted.
    QVector<qint64> ids_;   // gage_id of A-1, B-2, C-3

    // The scalar result is turned into a number with toLongLong, so a NULL or missing value reads
    // as 0, the same as a count of zero.
    qint64 scalarInt(const QString &sql, const QVariantList &values = {}) { return c_.scalar(sql, values).toLongLong(); }
    // The gagemaster table is opened in gage_id order, so record numbers 0, 1 and 2 follow the
    // keys of A-1, B-2 and C-3. Most tests use this to reach a known record with next or last.
    void openMaster(Dataset &ds)
    {
        ds.setConnection(&c_);
        ds.setTableName(QStringLiteral("gagemaster"));
        ds.setIndexFieldNames(QStringLiteral("gage_id"));
        ds.open();
    }

private slots:
    // Runs once, before any test. When the chosen back end cannot be opened, the whole test case
    // is skipped with the reason given, rather than failed.
    void initTestCase()
    {
        QString why;
        if (!testdb::openBackend(backend_, c_, dir_.path(), &why))
            QSKIP(qPrintable(why));
    }

    void init()
    {
        // Deleting rows keeps the table definitions, so the schema that openBackend set up stays
        // in place for later tests.
        for (const char *t : {"gagemaster", "testpoints", "calibrationheader", "users"})
            c_.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        ids_.clear();
        // The due dates fall one month apart: A-1 on 15 Jan 2025, B-2 on 15 Feb and C-3 on 15 Mar.
        // The date filter row relies on these dates.
        const QDateTime due(QDate(2025, 1, 15), QTime(0, 0));
        // The values in each row are gagesn, frequency, active, checkedout and duedate. Active
        // uses -1 for true and 0 for false. Checkedout values 0, 1 and 2 leave one gage in stock
        // and two out.
        const QList<QVariantList> rows{{"A-1", 12, -1, 0, due}, {"B-2", 6, 0, 1, due.addMonths(1)},
                                       {"C-3", 0, -1, 2, due.addMonths(2)}};
        for (const QVariantList &row : rows) {
            c_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, frequency, active, checkedout, duedate) "
                                   "VALUES (?, ?, ?, ?, ?)"), row);
            // Each key is looked up by serial number right after its insert, so ids_ lines up with
            // the rows above.
            ids_ << scalarInt(QStringLiteral("SELECT gage_id FROM gagemaster WHERE gagesn = ?"), {row[0]});
        }
        // A-1 gets two test points, B-2 gets one and C-3 gets none; masterDetail counts these as
        // 2, 1 and 0.
        for (const QVariantList &tp : QList<QVariantList>{{ids_[0], "Zero"}, {ids_[0], "Full"}, {ids_[1], "Mid"}})
            c_.exec(QStringLiteral("INSERT INTO testpoints (gage_id, test_point) VALUES (?, ?)"), tp);
    }

    void navigation()
    {
        Dataset ds;
        openMaster(ds);
        QCOMPARE(ds.recordCount(), 3);
        // Right after open, the cursor is on the first record and bof is already true.
        QVERIFY(ds.bof());
        // Field names are matched without regard to case: GAGESN, GageSN and gagesn all find the
        // same field.
        QCOMPARE(ds.fieldByName(QStringLiteral("GAGESN")).asString(), QStringLiteral("A-1"));
        ds.next();
        ds.next();
        QVERIFY(!ds.eof());
        QCOMPARE(ds.findField(QStringLiteral("GageSN")).asString(), QStringLiteral("C-3"));
        // A step past the last record sets eof, but the cursor stays on C-3, so recNo is still 2.
        ds.next();
        QVERIFY(ds.eof());
        QCOMPARE(ds.recNo(), 2);
        // Prior from eof moves back one record from C-3 to B-2.
        ds.prior();
        QCOMPARE(ds.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("B-2"));
        ds.first();
        // Prior on the first record does not move the cursor and leaves bof set.
        ds.prior();
        QVERIFY(ds.bof());
        ds.last();
        QCOMPARE(ds.recNo(), 2);
        // For an unknown name, findField returns an invalid field, while fieldByName throws
        // DbError.
        QVERIFY(!ds.findField(QStringLiteral("nosuchfield")).isValid());
        QVERIFY_THROWS_EXCEPTION(DbError, ds.fieldByName(QStringLiteral("nosuchfield")));
    }

    void editPostCancel()
    {
        Dataset ds;
        openMaster(ds);
        ds.edit();
        ds.fieldByName(QStringLiteral("GageDescription")).setAsString(QStringLiteral("first"));
        // Cancel drops the buffered change, so neither the record nor the table holds "first".
        ds.cancel();
        QVERIFY(ds.fieldByName(QStringLiteral("GageDescription")).isNull());
        QVERIFY(c_.scalar(QStringLiteral("SELECT GageDescription FROM gagemaster WHERE gage_id = ?"), {ids_[0]}).isNull());

        // Another user changes a column this dataset does not touch: posting keeps that change.
        ds.edit();
        ds.fieldByName(QStringLiteral("GageDescription")).setAsString(QStringLiteral("second"));
        // This update goes straight through the connection between edit and post, as a second
        // writer would.
        c_.exec(QStringLiteral("UPDATE gagemaster SET GageType = 'theirs' WHERE gage_id = ?"), {ids_[0]});
        // The GageType check below passes only if this post leaves the column as the other writer
        // left it.
        ds.post();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(c_.scalar(QStringLiteral("SELECT GageDescription FROM gagemaster WHERE gage_id = ?"), {ids_[0]}).toString(),
                 QStringLiteral("second"));
        QCOMPARE(c_.scalar(QStringLiteral("SELECT GageType FROM gagemaster WHERE gage_id = ?"), {ids_[0]}).toString(),
                 QStringLiteral("theirs"));

        // Moving away posts a pending edit, as the original datasets do.
        ds.edit();
        ds.fieldByName(QStringLiteral("frequency")).setAsInteger(24);
        // Next is called while the record is in edit state; the value 24 reaches the table without
        // an explicit post.
        ds.next();
        QCOMPARE(scalarInt(QStringLiteral("SELECT frequency FROM gagemaster WHERE gage_id = ?"), {ids_[0]}), 24);

        // A value the field cannot hold is refused and nothing is lost.
        ds.edit();
        // "twelve" cannot become an integer, so setAsString throws. The field keeps B-2's
        // frequency of 6, because next has moved the cursor to B-2.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.fieldByName(QStringLiteral("frequency")).setAsString(QStringLiteral("twelve")));
        QCOMPARE(ds.fieldByName(QStringLiteral("frequency")).asInteger(), 6);
        // Cancel leaves edit state, so the dataset is destroyed while browsing and no post is left
        // pending.
        ds.cancel();
    }

    void insertReadsKeyBack()
    {
        Dataset ds;
        openMaster(ds);
        // Append adds a blank record at the end and switches to Insert state.
        ds.append();
        QCOMPARE(ds.state(), Dataset::State::Insert);
        ds.fieldByName(QStringLiteral("gagesn")).setAsString(QStringLiteral("D-4"));
        ds.post();
        // After the post, the key generated by the database is already in the record, without a
        // reopen.
        const qint64 key = ds.fieldByName(QStringLiteral("gage_id")).asInteger();
        QCOMPARE(key, scalarInt(QStringLiteral("SELECT gage_id FROM gagemaster WHERE gagesn = 'D-4'")));
        // The new key is larger than every seeded key, so it sorts last in gage_id order.
        QVERIFY(key > ids_[2]);
        // The row is read back: the database's defaults show at once.
        QCOMPARE(ds.fieldByName(QStringLiteral("frequency")).asInteger(), 12);
        QCOMPARE(ds.fieldByName(QStringLiteral("checkedout")).asInteger(), 0);
        QCOMPARE(ds.recordCount(), 4);
        // The appended record is the last of four, so its record number is 3.
        QCOMPARE(ds.recNo(), 3);

        ds.first();
        // Insert puts the new record at the cursor, so after first it takes position 0.
        ds.insert();
        QCOMPARE(ds.recNo(), 0);
        // Cancelling an insert removes the blank record: the count is back to 4 in the dataset and
        // in the table.
        ds.cancel();
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM gagemaster")), 4);
    }

    // A record posted through the dataset holds what a new read of it shows, value and type alike, so that the
    // next edit of it finds the row (its original values are what the database holds).
    void postedRecordReadsAsOpened_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // Every row here appends a new record; the inserting column also lets a row go through
        // edit instead.
        QTest::newRow("new record, defaults") << true << "gagesn" << QVariant("D-4");
        QTest::newRow("new record, inactive") << true << "active" << QVariant(false);
        QTest::newRow("new record, active") << true << "active" << QVariant(true);
        // Seconds are included so that a value truncated to minutes or dates would fail the
        // comparison.
        QTest::newRow("new record, due date") << true << "duedate" << QVariant(QDateTime(QDate(2026, 7, 8), QTime(9, 10, 11)));
    }

    void postedRecordReadsAsOpened()
    {
        QFETCH(bool, inserting);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        Dataset ds;
        openMaster(ds);
        inserting ? ds.append() : ds.edit();
        // Booleans go through setAsBoolean so the dataset stores its own true or false form; other
        // values are set as given.
        if (value.typeId() == QMetaType::Bool)
            ds.fieldByName(column).setAsBoolean(value.toBool());
        else
            ds.fieldByName(column).setValue(value);
        ds.post();
        // A second dataset reads the row fresh from the table, to compare against the posted
        // record.
        Dataset again;
        openMaster(again);
        // The second dataset moves to the posted row by its key; it can only find it if the post
        // put the key into ds.
        QVERIFY(again.locate(QStringLiteral("gage_id"), {ds.fieldByName(QStringLiteral("gage_id")).value()}));
        for (int i = 0; i < ds.fieldCount(); ++i) {
            // Fields are compared by position, which works because both datasets were opened by
            // openMaster with the same column order.
            const QVariant posted = ds.currentValue(i), read = again.currentValue(i);
            // Null-ness is checked separately from equality, so a null on one side and an empty
            // value on the other still fail. The message gives the name, both values and both type
            // names.
            QVERIFY2(posted == read && posted.isNull() == read.isNull(),
                     qPrintable(ds.fieldName(i) + QStringLiteral(": ") + posted.toString() + QStringLiteral(" / ")
                                + read.toString() + QStringLiteral(" ") + QString::fromLatin1(posted.typeName())
                                + QStringLiteral("/") + QString::fromLatin1(read.typeName())));
        }
        // The next edit of the column goes through.
        ds.edit();
        // Clearing the value and posting again makes a second write to the same row.
        ds.fieldByName(column).setValue(QVariant());
        ds.post();
    }

    // A query written back to its table may show columns the table has not (computed, renamed): a post writes the
    // table's columns and those keep what they showed.
    void queryWithComputedColumnsPosts()
    {
        Dataset q;
        q.setConnection(&c_);
        // The twice column is computed and has no matching table column, so a post must not try to
        // write it.
        q.setSql(QStringLiteral("SELECT gage_id, gagesn, frequency * 2 AS twice FROM gagemaster ORDER BY gage_id"));
        // Posts write to gagemaster, and the row to update is found by gage_id.
        q.setUpdateTable(QStringLiteral("gagemaster"));
        q.setKeyField(QStringLiteral("gage_id"));
        q.open();
        q.edit();
        q.fieldByName(QStringLiteral("gagesn")).setAsString(QStringLiteral("A-1 new"));
        q.post();
        QCOMPARE(q.state(), Dataset::State::Browse);
        QCOMPARE(c_.scalar(QStringLiteral("SELECT gagesn FROM gagemaster WHERE gage_id = ?"), {ids_[0]}).toString(),
                 QStringLiteral("A-1 new"));
        // Twice still shows 24, which is A-1's frequency of 12 times 2, even though no post wrote
        // it.
        QCOMPARE(q.fieldByName(QStringLiteral("twice")).asInteger(), 24);
        QCOMPARE(q.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("A-1 new"));
    }

    void failedPostKeepsTheEdit()
    {
        // A user named 'taken' already exists; the post below is expected to fail when it inserts
        // the same login name.
        c_.exec(QStringLiteral("INSERT INTO users (loginname) VALUES ('taken')"));
        Dataset users;
        users.setConnection(&c_);
        users.setTableName(QStringLiteral("users"));
        users.open();
        users.append();
        users.fieldByName(QStringLiteral("loginname")).setAsString(QStringLiteral("taken"));
        users.fieldByName(QStringLiteral("fullname")).setAsString(QStringLiteral("Kept Name"));
        QVERIFY_THROWS_EXCEPTION(DbError, users.post());
        // After the failed post, the dataset stays in Insert state and keeps the values that were
        // entered.
        QCOMPARE(users.state(), Dataset::State::Insert);
        QCOMPARE(users.fieldByName(QStringLiteral("fullname")).asString(), QStringLiteral("Kept Name"));
        users.fieldByName(QStringLiteral("loginname")).setAsString(QStringLiteral("free"));
        // Once the login name is changed, the same record posts. The table then holds 'taken' and
        // 'free', a count of 2.
        users.post();
        QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM users")), 2);
    }

    // A read again that fails (the table gone, the connection lost) leaves the rows that were shown, usable.
    void failedRefreshKeepsTheRows()
    {
        // Any table left over is dropped first, so CREATE cannot fail on one from an interrupted
        // run.
        c_.exec(QStringLiteral("DROP TABLE IF EXISTS gone_later"));
        c_.exec(QStringLiteral("CREATE TABLE gone_later (id INTEGER, name VARCHAR(20))"));
        c_.exec(QStringLiteral("INSERT INTO gone_later (id, name) VALUES (1, 'one')"));
        c_.exec(QStringLiteral("INSERT INTO gone_later (id, name) VALUES (2, 'two')"));
        Dataset ds;
        ds.setConnection(&c_);
        ds.setTableName(QStringLiteral("gone_later"));
        ds.open();
        // The cursor moves to the second row, so the check after the failed refresh can show that
        // the position was kept.
        ds.next();
        c_.exec(QStringLiteral("DROP TABLE gone_later"));
        // The refresh throws DbError; the record count, field count, current record and bookmarks
        // checked below all survive it.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.refresh());
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.fieldCount(), 2);
        QCOMPARE(ds.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("two"));
        const Dataset::Bookmark mark = ds.bookmark();
        ds.first();
        QCOMPARE(ds.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("one"));
        QVERIFY(ds.gotoBookmark(mark));
        QCOMPARE(ds.fieldByName(QStringLiteral("id")).asInteger(), 2);
    }

    void remove()
    {
        Dataset ds;
        openMaster(ds);
        ds.next();
        // Removing B-2 deletes its row from the table and moves the cursor to the next record,
        // C-3.
        ds.remove();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("C-3"));
        QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM gagemaster WHERE gage_id = ?"), {ids_[1]}), 0);
    }

    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("found");   // "" when not found
        QTest::newRow("exact text") << "gagesn" << QVariantList{"B-2"} << 0 << "B-2";
        // Both the field name and the value differ in case; CaseInsensitive applies to the value.
        QTest::newRow("other case, case-insensitive") << "GAGESN" << QVariantList{"c-3"} << int(Dataset::CaseInsensitive) << "C-3";
        // Without options the match is exact, so 'c-3' does not find C-3.
        QTest::newRow("other case, exact") << "gagesn" << QVariantList{"c-3"} << 0 << "";
        // PartialKey matches on a prefix: 'b' matches the start of 'B-2' when case is ignored.
        QTest::newRow("partial") << "gagesn" << QVariantList{"b"} << int(Dataset::CaseInsensitive | Dataset::PartialKey) << "B-2";
        QTest::newRow("number") << "frequency" << QVariantList{6} << 0 << "B-2";
        // Fields are separated by ';' and values follow in the same order. Only C-3 has active -1
        // together with checkedout 2.
        QTest::newRow("two fields") << "active;checkedout" << QVariantList{-1, 2} << 0 << "C-3";
        QTest::newRow("missing") << "gagesn" << QVariantList{"Z-9"} << 0 << "";
    }

    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(QString, found);
        Dataset ds;
        openMaster(ds);
        // The search starts from the last record, C-3, so a failed locate can be seen to leave the
        // cursor where it was.
        ds.last();
        // The int column is turned back into the option flags.
        QCOMPARE(ds.locate(fields, values, Dataset::LocateOptions(options)), !found.isEmpty());
        QCOMPARE(ds.fieldByName(QStringLiteral("gagesn")).asString(), found.isEmpty() ? QStringLiteral("C-3") : found);
    }

    void bookmarks()
    {
        Dataset ds;
        openMaster(ds);
        ds.next();
        const Dataset::Bookmark mark = ds.bookmark();
        ds.last();
        QVERIFY(ds.gotoBookmark(mark));
        QCOMPARE(ds.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("B-2"));
        // The bookmark stays valid across a refresh and still leads to B-2.
        ds.refresh();
        QVERIFY(ds.bookmarkValid(mark));
        ds.first();
        QVERIFY(ds.gotoBookmark(mark));
        QCOMPARE(ds.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("B-2"));
        // Removing the bookmarked record makes the bookmark invalid, and gotoBookmark then returns
        // false.
        ds.remove();
        QVERIFY(!ds.bookmarkValid(mark));
        QVERIFY(!ds.gotoBookmark(mark));

        // A record added here stays the current one when the table is read again, wherever its order puts it.
        Dataset points;
        points.setConnection(&c_);
        points.setTableName(QStringLiteral("testpoints"));
        // The two index fields are separated by ';', so points sort by gage and then by name.
        points.setIndexFieldNames(QStringLiteral("gage_id;test_point"));
        points.open();
        points.append();
        points.fieldByName(QStringLiteral("gage_id")).setValue(ids_[0]);
        points.fieldByName(QStringLiteral("test_point")).setAsString(QStringLiteral("Added"));
        // Under A-1, the lowest key, "Added" sorts before "Full" and "Zero", so after the refresh
        // it is record 0 and is still current.
        points.post();
        points.refresh();
        QCOMPARE(points.fieldByName(QStringLiteral("test_point")).asString(), QStringLiteral("Added"));
        QCOMPARE(points.recNo(), 0);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("shown");
        // Field names in a filter ignore case, so CheckedOut matches checkedout; the values 1 and
        // 2 pass.
        QTest::newRow("checked out") << "CheckedOut>0" << QStringList{"B-2", "C-3"};
        QTest::newRow("in stock") << "checkedout = 0" << QStringList{"A-1"};
        // Frequency > 0 keeps A-1 (12) and B-2 (6); not (active = 0) then removes B-2, whose
        // active is 0.
        QTest::newRow("and, not, parentheses") << "(frequency > 0) and not (active = 0)" << QStringList{"A-1"};
        // 'a-1' matches A-1, so text comparison in a filter ignores case. Frequency <= 0 adds C-3,
        // whose frequency is 0.
        QTest::newRow("or") << "gagesn = 'a-1' or frequency <= 0" << QStringList{"A-1", "C-3"};
        // A doubled quote inside the literal stands for one quote, so the text is it's and no
        // serial number equals it.
        QTest::newRow("text with quote") << "gagesn <> 'it''s'" << QStringList{"A-1", "B-2", "C-3"};
        // GageUser is never set, so it is NULL in every row; "= NULL" matches all three rows.
        QTest::newRow("null") << "GageUser = NULL" << QStringList{"A-1", "B-2", "C-3"};
        // B-2 falls due on exactly 2025-02-15, so >= includes it; C-3 falls due later.
        QTest::newRow("date") << "duedate >= '2025-02-15'" << QStringList{"B-2", "C-3"};
    }

    void filter()
    {
        QFETCH(QString, expression);
        QFETCH(QStringList, shown);
        Dataset ds;
        openMaster(ds);
        ds.setFilter(expression);
        ds.setFiltered(true);
        QStringList names;
        // The loop visits only records that pass the filter, from first until eof.
        for (ds.first(); !ds.eof(); ds.next())
            names << ds.fieldByName(QStringLiteral("gagesn")).asString();
        QCOMPARE(names, shown);
        // Turning filtering off shows all three records again, without a new filter.
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), 3);
    }

    void filterFollowsPostedValues()
    {
        Dataset log;
        openMaster(log);
        log.setFilter(QStringLiteral("CheckedOut>0"));
        log.setFiltered(true);
        QCOMPARE(log.recordCount(), 2);
        // The cursor is on B-2, the first record with checkedout > 0.
        log.edit();
        log.fieldByName(QStringLiteral("checkedout")).setAsInteger(0);   // checked in
        // The filter is applied again on post: B-2 no longer passes, so one record is left and the
        // cursor moves to C-3.
        log.post();
        QCOMPARE(log.recordCount(), 1);
        QCOMPARE(log.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("C-3"));
        // An expression that cannot be parsed throws, and the filter in use stays as it was.
        QVERIFY_THROWS_EXCEPTION(DbError, log.setFilter(QStringLiteral("frequency >")));
        QCOMPARE(log.filter(), QStringLiteral("CheckedOut>0"));
    }

    void badFilterIsUndone()
    {
        Dataset ds;
        openMaster(ds);
        // The filter is only parsed when filtering is turned on, so the error shows up in
        // setFiltered instead of here.
        ds.setFilter(QStringLiteral("frequency >"));   // kept unread while the filter is off
        // The failed setFiltered leaves filtering off, and all three records stay visible.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setFiltered(true));
        QVERIFY(!ds.isFiltered());
        QCOMPARE(ds.recordCount(), 3);
    }

    void masterDetail()
    {
        Dataset master;
        openMaster(master);
        // The DataSource carries the master's current record to the detail dataset.
        DataSource source(&master);
        Dataset points;
        points.setConnection(&c_);
        points.setTableName(QStringLiteral("testpoints"));
        points.setIndexFieldNames(QStringLiteral("gage_id;test_point"));
        // The master field is named Gage_ID and the detail field gage_id, so the link matches
        // names without regard to case.
        points.setMasterSource(&source, QStringLiteral("Gage_ID"), QStringLiteral("gage_id"));
        points.open();
        // With the master on A-1, the detail shows A-1's two points.
        QCOMPARE(points.recordCount(), 2);
        QCOMPARE(points.fieldByName(QStringLiteral("test_point")).asString(), QStringLiteral("Full"));   // index order
        // Moving the master to B-2 refreshes the detail to B-2's single point.
        master.next();
        QCOMPARE(points.recordCount(), 1);
        points.append();
        points.fieldByName(QStringLiteral("test_point")).setAsString(QStringLiteral("New"));
        // The link field is not set here; the post fills gage_id from the master, so the new point
        // belongs to B-2.
        points.post();
        QCOMPARE(scalarInt(QStringLiteral("SELECT gage_id FROM testpoints WHERE test_point = 'New'")), ids_[1]);
        // C-3 has no points, so the detail becomes empty.
        master.next();
        QCOMPARE(points.recordCount(), 0);

        // While the master's views are paused the detail stays; it catches up once they resume.
        {
            // For the guard's scope, the master's views are paused, so the detail keeps C-3's
            // empty set while the master is back on A-1. When the guard goes, the detail catches
            // up to A-1's two points.
            Dataset::UpdateGuard guard(&master);
            master.first();
            QCOMPARE(points.recordCount(), 0);
        }
        QCOMPARE(points.recordCount(), 2);
    }

    void booleansAndDates_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QDateTime>("due");
        QTest::newRow("true, date and time") << true << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        QTest::newRow("false, midnight") << false << QDateTime(QDate(1999, 12, 31), QTime(0, 0));
    }

    void booleansAndDates()
    {
        QFETCH(bool, active);
        QFETCH(QDateTime, due);
        {
            Dataset ds;
            openMaster(ds);
            ds.edit();
            ds.fieldByName(QStringLiteral("active")).setAsBoolean(active);
            ds.fieldByName(QStringLiteral("duedate")).setAsDateTime(due);
            ds.post();
        }
        Dataset again;
        openMaster(again);
        QCOMPARE(again.fieldByName(QStringLiteral("Active")).asBoolean(), active);
        QCOMPARE(again.fieldByName(QStringLiteral("DueDate")).asDateTime(), due);
        // What other programs (and the overdue filter) read: -1/0 and the text form on SQLite.
        const QVariant stored = c_.scalar(QStringLiteral("SELECT active FROM gagemaster WHERE gage_id = ?"), {ids_[0]});
        // On every back end, a stored value other than zero reads as true.
        QCOMPARE(stored.toInt() != 0, active);
        if (backend_ == QLatin1String("sqlite")) {
            // SQLite stores true as -1 and stores the date as text in the form yyyy-MM-dd
            // HH:mm:ss.
            QCOMPARE(stored.toInt(), active ? -1 : 0);
            QCOMPARE(c_.scalar(QStringLiteral("SELECT duedate FROM gagemaster WHERE gage_id = ?"), {ids_[0]}).toString(),
                     due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
    }

    // A BOOLEAN column is a boolean on every back end, also where the driver hands it out as a number: grids show
    // True/False and editors a check box alike. Tables and queries (with the table named in FROM) both.
    void booleanColumnsByDeclaredType_data()
    {
        QTest::addColumn<QString>("sql");   // empty: the table gagemaster
        QTest::newRow("table") << QString();
        // The table carries the alias g, and the boolean type is still found through the table
        // named in FROM.
        QTest::newRow("query") << QStringLiteral("SELECT * FROM gagemaster g WHERE frequency >= 0 ORDER BY gage_id");
    }

    void booleanColumnsByDeclaredType()
    {
        QFETCH(QString, sql);
        Dataset ds;
        if (sql.isEmpty()) {
            openMaster(ds);
        } else {
            ds.setConnection(&c_);
            ds.setSql(sql);
            ds.open();
        }
        const int active = ds.fieldIndex(QStringLiteral("active"));
        QCOMPARE(ds.fieldType(active), Field::Boolean);
        // Checkedout is a number column, so it stays Integer even though it holds small values.
        QCOMPARE(ds.fieldType(ds.fieldIndex(QStringLiteral("checkedout"))), Field::Integer);   // a number stays one
        // A boolean shows as the text True or False: A-1 has active -1 and B-2 has 0.
        QCOMPARE(ds.fieldByName(QStringLiteral("active")).asString(), QStringLiteral("True"));
        ds.next();
        QCOMPARE(ds.fieldByName(QStringLiteral("active")).asString(), QStringLiteral("False"));
        // A boolean field added later is one as well when the table is read again.
        c_.exec(QStringLiteral("ALTER TABLE gagemaster ADD Sealed %1")
                    .arg(backend_ == QLatin1String("mariadb") ? QStringLiteral("TINYINT(1)") : QStringLiteral("BOOLEAN")));
        // Closing and opening again reads the column list fresh, which picks up the new Sealed
        // column.
        ds.close();
        ds.open();
        QCOMPARE(ds.fieldType(ds.fieldIndex(QStringLiteral("Sealed"))), Field::Boolean);
        // Init does not recreate tables, so the added column is dropped here to leave gagemaster
        // as other tests expect it.
        c_.exec(QStringLiteral("ALTER TABLE gagemaster DROP COLUMN Sealed"));
    }

    // A plain date, a time of day and a date with time are three kinds of field; a currency is a number with cents.
    // A time typed as "10:30" is stored and read back as that time.
    void dateTimeAndCurrencyKinds()
    {
        const bool mariadb = backend_ == QLatin1String("mariadb");
        c_.exec(QStringLiteral("DROP TABLE IF EXISTS kinds"));
        // The DDL differs by dialect: MariaDB uses AUTO_INCREMENT and DECIMAL(19,4), the others
        // use AUTOINCREMENT and CURRENCY.
        c_.exec(mariadb ? QStringLiteral("CREATE TABLE kinds (id INTEGER PRIMARY KEY AUTO_INCREMENT, d DATE, t TIME, "
                                         "dt DATETIME, money DECIMAL(19,4))")
                        : QStringLiteral("CREATE TABLE kinds (id INTEGER PRIMARY KEY AUTOINCREMENT, d DATE, t TIME, "
                                         "dt DATETIME, money CURRENCY)"));
        {
            Dataset ds;
            ds.setConnection(&c_);
            ds.setTableName(QStringLiteral("kinds"));
            ds.open();
            QCOMPARE(ds.fieldType(ds.fieldIndex(QStringLiteral("d"))), Field::Date);
            QCOMPARE(ds.fieldType(ds.fieldIndex(QStringLiteral("t"))), Field::Time);
            QCOMPARE(ds.fieldType(ds.fieldIndex(QStringLiteral("dt"))), Field::DateTime);
            if (backend_ == QLatin1String("sqlite"))   // the declared type; ODBC drivers give decimals their own way
                QCOMPARE(ds.fieldType(ds.fieldIndex(QStringLiteral("money"))), Field::Float);
            ds.append();
            ds.fieldByName(QStringLiteral("d")).setAsString(QStringLiteral("2024-11-13"));
            // The time is given without seconds; the checks below expect it back as exactly 10:30.
            ds.fieldByName(QStringLiteral("t")).setAsString(QStringLiteral("10:30"));
            ds.fieldByName(QStringLiteral("money")).setAsFloat(12.34);
            ds.post();
        }
        Dataset again;
        again.setConnection(&c_);
        again.setTableName(QStringLiteral("kinds"));
        again.open();
        // Field::toTime turns the stored form into a QTime, whatever type the driver returned.
        QCOMPARE(Field::toTime(again.fieldByName(QStringLiteral("t")).value()), QTime(10, 30));
        // Times and dates show as text in the locale's short format.
        QCOMPARE(again.fieldByName(QStringLiteral("t")).asString(), QLocale().toString(QTime(10, 30), QLocale::ShortFormat));
        QCOMPARE(again.fieldByName(QStringLiteral("d")).asDateTime().date(), QDate(2024, 11, 13));
        QCOMPARE(again.fieldByName(QStringLiteral("d")).asString(), QLocale().toString(QDate(2024, 11, 13), QLocale::ShortFormat));
        // The currency value comes back as 12.34 under an exact comparison.
        QCOMPARE(again.fieldByName(QStringLiteral("money")).asFloat(), 12.34);
        // Init does not clear this table, so it is dropped at the end of the test.
        c_.exec(QStringLiteral("DROP TABLE kinds"));
    }

    void quotesAndBackslashesStayIntact()
    {
        // The text mixes single and double quotes, backslashes, a doubled quote and a comment
        // marker; it must survive both the post and locate unchanged.
        const QString text = QStringLiteral("O'Brien \\ C:\\temp\\new \"q\" ''; --");
        Dataset ds;
        openMaster(ds);
        ds.edit();
        ds.fieldByName(QStringLiteral("gagememo")).setAsString(text);
        ds.post();
        QCOMPARE(c_.scalar(QStringLiteral("SELECT gagememo FROM gagemaster WHERE gage_id = ?"), {ids_[0]}).toString(), text);
        QVERIFY(ds.locate(QStringLiteral("gagememo"), {text}));
    }

    void execCountsChangedRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        // Frequency > 0 holds for A-1 and B-2, so exec reports 2 rows.
        QTest::newRow("update two") << "UPDATE gagemaster SET GageUser = 'x' WHERE frequency > 0" << 2;
        QTest::newRow("update none") << "UPDATE gagemaster SET GageUser = 'x' WHERE 1 = 0" << 0;
        // After the three-row update just before it, a DDL statement must report 0, not 3.
        QTest::newRow("ddl after an update") << "CREATE TABLE scratch (id INTEGER)" << 0;
        QTest::newRow("select") << "SELECT * FROM gagemaster" << 0;
    }

    void execCountsChangedRows()
    {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        // Scratch is dropped first so the DDL row can create it again.
        c_.exec(QStringLiteral("DROP TABLE IF EXISTS scratch"));
        c_.exec(QStringLiteral("UPDATE gagemaster SET GageType = 'y'"));   // three rows: a stale count must not show
        QCOMPARE(c_.exec(sql), rows);
    }

    void transactions()
    {
        c_.beginTransaction();
        c_.exec(QStringLiteral("DELETE FROM testpoints WHERE gage_id = ?"), {ids_[0]});
        c_.exec(QStringLiteral("DELETE FROM gagemaster WHERE gage_id = ?"), {ids_[0]});
        // The rollback undoes both deletes, so the counts are back to 3 and 3.
        c_.rollback();
        QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM gagemaster")), 3);
        QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM testpoints")), 3);
        c_.beginTransaction();
        c_.exec(QStringLiteral("DELETE FROM gagemaster WHERE gage_id = ?"), {ids_[0]});
        // After the commit, the delete of A-1 stays, leaving 2 rows.
        c_.commit();
        QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM gagemaster")), 2);
    }

    void tableModel()
    {
        Dataset ds;
        openMaster(ds);
        DataSource source(&ds);
        DatasetModel model(&source);
        QCOMPARE(model.rowCount(), 3);
        // ColumnOfField ignores case, but the header shows the field's own name.
        const int sn = model.columnOfField(QStringLiteral("GAGESN"));
        QCOMPARE(model.headerData(sn, Qt::Horizontal).toString(), QStringLiteral("gagesn"));
        QCOMPARE(model.data(model.index(1, sn)).toString(), QStringLiteral("B-2"));
        // The key column is not editable through the model.
        QVERIFY(!(model.flags(model.index(0, model.columnOfField(QStringLiteral("gage_id")))) & Qt::ItemIsEditable));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // SetData on row 2 moves the dataset to that record and puts it in edit state, and the
        // model emits exactly one dataChanged.
        QVERIFY(model.setData(model.index(2, sn), QStringLiteral("C-33")));
        QCOMPARE(ds.recNo(), 2);
        QVERIFY(ds.isEditing());
        QCOMPARE(changed.count(), 1);
        ds.post();
        QCOMPARE(model.data(model.index(2, sn)).toString(), QStringLiteral("C-33"));
        // Changing the filter resets the model, which then shows the two checked-out rows.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        ds.setFilter(QStringLiteral("CheckedOut>0"));
        ds.setFiltered(true);
        QVERIFY(reset.count() >= 1);
        QCOMPARE(model.rowCount(), 2);
    }

    // A yes/no field is a check box in a grid whatever the back end stored for true; a number is not.
    void modelShowsBooleansAsCheckBoxes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("checkState");   // invalid: no check box
        QTest::newRow("true as -1") << "active" << QVariant(-1) << QVariant(int(Qt::Checked));
        QTest::newRow("true as 1") << "active" << QVariant(1) << QVariant(int(Qt::Checked));
        QTest::newRow("false") << "active" << QVariant(0) << QVariant(int(Qt::Unchecked));
        // A null integer counts as false and shows unchecked.
        QTest::newRow("never set") << "active" << QVariant(QMetaType(QMetaType::Int)) << QVariant(int(Qt::Unchecked));
        // An integer column has no check state, so the role returns an invalid variant.
        QTest::newRow("a number") << "checkedout" << QVariant(1) << QVariant();
    }

    void modelShowsBooleansAsCheckBoxes()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, checkState);
        // The value is written by plain SQL, so the model sees whatever form the back end stores.
        c_.exec(QStringLiteral("UPDATE gagemaster SET %1 = ? WHERE gagesn = 'B-2'").arg(field), {stored});
        Dataset ds;
        openMaster(ds);
        DataSource source(&ds);
        DatasetModel model(&source);
        // Row 1 is B-2 in gage_id order.
        const QVariant shown = model.data(model.index(1, model.columnOfField(field)), Qt::CheckStateRole);
        QCOMPARE(shown.isValid(), checkState.isValid());
        if (checkState.isValid())
            QCOMPARE(shown.toInt(), checkState.toInt());
    }

    // A due date that is no date (SQLite keeps any text) shows its text marked, in red; a date shows as a date.
    void modelMarksATextThatIsNoDate()
    {
        // The SQLite ODBC driver hands such a cell over as a date it could not read, without its text.
        if (backend_ != QLatin1String("sqlite"))
            QSKIP("only the SQLite file keeps a text in a date column and reads it back");
        // SQLite keeps the text 'soon' in the date column as it is.
        c_.exec(QStringLiteral("UPDATE gagemaster SET duedate = 'soon' WHERE gagesn = 'A-1'"));
        c_.exec(QStringLiteral("UPDATE gagemaster SET duedate = '2027-03-04 00:00:00' WHERE gagesn = 'B-2'"));
        Dataset ds;
        openMaster(ds);
        DataSource source(&ds);
        DatasetModel model(&source);
        const int due = model.columnOfField(QStringLiteral("duedate"));
        // The display role adds " (not a date)" and the foreground is red, while the edit role
        // gives back the bare text.
        QCOMPARE(model.data(model.index(0, due)).toString(), QStringLiteral("soon (not a date)"));
        QCOMPARE(model.data(model.index(0, due), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QCOMPARE(model.data(model.index(0, due), Qt::EditRole).toString(), QStringLiteral("soon"));
        QCOMPARE(model.data(model.index(1, due)).toString(), QLocale().toString(QDate(2027, 3, 4), QLocale::ShortFormat));
        // A readable date gets no foreground role, so it keeps the default color.
        QVERIFY(!model.data(model.index(1, due), Qt::ForegroundRole).isValid());
        c_.exec(QStringLiteral("UPDATE gagemaster SET duedate = NULL WHERE gagesn = 'A-1'"));
    }
};

// This creates a main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
