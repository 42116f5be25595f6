// A dataset opened on its first rows only (Dataset::setFirstRead): the rest read on demand and before anything that
// needs every row, ending as a whole read would have (TARNWICK_BACKEND: sqlite, sqliteodbc, mariadb).
#include "TestBackends.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/DbError.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

constexpr int gages = 3000;       // every fifth with frequency 0: 2400 rows pass the query
constexpr int passing = 2400;
constexpr int firstRows = 5;

}  // namespace

class TestDatasetFirstRead : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    Connection c_;
    QString backend_ = QStringLiteral(TARNWICK_BACKEND);

    bool mariadb() const { return backend_ == QLatin1String("mariadb"); }
    // Straight from SQLite, or a result MariaDB's driver holds whole; not through the SQLite ODBC driver.
    bool readsFirstRows() const { return backend_ == QLatin1String("sqlite") || mariadb(); }
    // A gage serial number as the text of an SQL expression over a number or a column.
    QString serial(const QString &prefix, const QString &number) const
    {
        return mariadb() ? QStringLiteral("CONCAT('%1', LPAD(%2, 5, '0'))").arg(prefix, number)
                         : QStringLiteral("printf('%1%05d', %2)").arg(prefix, number);
    }

    // The rows of the query with a bound value, as the overdue page's query is read.
    void setQuery(Dataset &ds)
    {
        ds.setConnection(&c_);
        ds.setSql(QStringLiteral("select * from gagemaster where frequency > ?"), {0});
        ds.setUpdateTable(QStringLiteral("gagemaster"));
        ds.setKeyField(QStringLiteral("gage_id"));
    }

    void openFirst(Dataset &ds, int rows = firstRows)
    {
        setQuery(ds);
        ds.setFirstRead(rows);
        ds.open();
    }

    void openWhole(Dataset &ds)
    {
        setQuery(ds);
        ds.open();
    }

    // Every row as shown, with its mark.
    static QStringList shown(Dataset &ds)
    {
        QStringList rows;
        const int serial = ds.fieldIndex(QStringLiteral("gagesn"));
        for (int r = 0; r < ds.recordCount(); ++r)
            rows << ds.valueAt(r, serial).toString();
        return rows;
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!testdb::openBackend(backend_, c_, dir_.path(), &why))
            QSKIP(qPrintable(why));
    }

    void init()
    {
        c_.exec(QStringLiteral("DELETE FROM gagemaster"));
        if (mariadb())
            c_.exec(QStringLiteral("SET SESSION max_recursive_iterations = 100000"));
        const QString fill = QStringLiteral(
            "INSERT INTO gagemaster (gagesn, frequency, active) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT %2, CASE WHEN i % 5 = 0 THEN 0 ELSE 12 END, -1 FROM n");
        c_.exec(fill.arg(gages).arg(serial(QStringLiteral("G-"), QStringLiteral("i"))));
    }

    // Whatever is asked of it, the dataset shows the whole count from the first moment and ends holding what a
    // whole read holds.
    void readsTheRestWhenAsked_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("readsAll");   // every row held after the action (on SQLite itself)
        QTest::newRow("value past the first rows") << "valueAt" << false;
        QTest::newRow("move past the first rows") << "moveTo" << false;
        QTest::newRow("next through every row") << "next" << true;
        QTest::newRow("locate") << "locate" << true;
        QTest::newRow("last") << "last" << true;
        QTest::newRow("filter") << "filter" << true;
        QTest::newRow("refresh") << "refresh" << true;
        QTest::newRow("edit and post") << "post" << true;
        QTest::newRow("bookmark of an unread row") << "bookmark" << true;
        QTest::newRow("reload records") << "reload" << true;
        QTest::newRow("read remaining") << "remaining" << true;
    }

    void readsTheRestWhenAsked()
    {
        QFETCH(QString, action);
        QFETCH(bool, readsAll);
        Dataset whole;
        openWhole(whole);
        QCOMPARE(whole.recordCount(), passing);
        const QStringList all = shown(whole);

        Dataset ds;
        QSignalSpy resets(&ds, &Dataset::rowsReset);
        openFirst(ds);
        QCOMPARE(ds.hasUnreadRows(), readsFirstRows());
        QCOMPARE(ds.recordCount(), passing);   // the whole count before the rest is read
        resets.clear();
        const int serial = ds.fieldIndex(QStringLiteral("gagesn"));
        const int far = passing / 2;
        if (action == QLatin1String("valueAt")) {
            QCOMPARE(ds.valueAt(far, serial).toString(), all[far]);
            QCOMPARE(ds.recNo(), 0);
        } else if (action == QLatin1String("moveTo")) {
            QVERIFY(ds.moveTo(far));
            QCOMPARE(ds.recNo(), far);
            QCOMPARE(ds.fieldByName(QStringLiteral("gagesn")).asString(), all[far]);
        } else if (action == QLatin1String("next")) {
            int steps = 0;
            for (ds.first(); !ds.eof(); ds.next())
                QCOMPARE(ds.fieldByName(QStringLiteral("gagesn")).asString(), all[steps++]);
            QCOMPARE(steps, passing);
        } else if (action == QLatin1String("locate")) {
            QVERIFY(ds.locate(QStringLiteral("gagesn"), {all.last()}));
            QCOMPARE(ds.recNo(), passing - 1);
        } else if (action == QLatin1String("last")) {
            ds.last();
            QCOMPARE(ds.recNo(), passing - 1);
            QCOMPARE(ds.fieldByName(QStringLiteral("gagesn")).asString(), all.last());
        } else if (action == QLatin1String("filter")) {
            ds.setFilter(QStringLiteral("gagesn >= 'G-02000'"));
            ds.setFiltered(true);
            QCOMPARE(ds.recordCount(), 800);
            ds.setFiltered(false);
        } else if (action == QLatin1String("refresh")) {
            ds.refresh();
        } else if (action == QLatin1String("post")) {
            ds.edit();
            ds.fieldByName(QStringLiteral("GageUser")).setValue(QStringLiteral("someone"));
            ds.post();
            QCOMPARE(ds.fieldByName(QStringLiteral("GageUser")).asString(), QStringLiteral("someone"));
        } else if (action == QLatin1String("bookmark")) {
            whole.last();
            QVERIFY(ds.bookmarkValid(whole.bookmark()));
            QVERIFY(ds.gotoBookmark(whole.bookmark()));
            QCOMPARE(ds.recNo(), passing - 1);
        } else if (action == QLatin1String("reload")) {
            whole.last();
            ds.reloadRecords({whole.fieldByName(QStringLiteral("gage_id")).value()});
        } else {
            ds.readRemaining();
        }
        QCOMPARE(ds.hasUnreadRows(), readsFirstRows() && !readsAll);
        QCOMPARE(ds.recordCount(), passing);
        QCOMPARE(shown(ds), all);
        QVERIFY(!ds.hasUnreadRows());   // shown() asked for every row
        // Moving and finding never make the views read again: the count they were given holds.
        const QStringList moves{"valueAt", "moveTo", "next", "locate", "last", "bookmark", "remaining"};
        if (moves.contains(action))
            QCOMPARE(resets.size(), 0);
    }

    // Rows read later get the marks a whole read gives them: the key where it is a whole number, else numbers of
    // the dataset's own in row order.
    void marksAreThoseOfAWholeRead_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("whole-number key") << "gage_id";
        QTest::newRow("text key") << "gagesn";
    }

    void marksAreThoseOfAWholeRead()
    {
        QFETCH(QString, key);
        Dataset whole, ds;
        openWhole(whole);
        whole.close();
        whole.setKeyField(key);
        whole.open();
        setQuery(ds);
        ds.setKeyField(key);
        ds.setFirstRead(firstRows);
        ds.open();
        QCOMPARE(ds.hasUnreadRows(), readsFirstRows());
        for (int r = 0; r < passing; r += 7) {
            QVERIFY(ds.moveTo(r) && whole.moveTo(r));
            QCOMPARE(ds.bookmark(), whole.bookmark());
        }
    }

    // This connection changes rows the read has not reached yet: once every row is read, the count is the rows
    // held and the views are told to read again.
    void endsConsistentWhenTheCountChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("byView");
        QTest::addColumn<int>("rows");
        const QString removed = QStringLiteral("DELETE FROM gagemaster WHERE gagesn > 'G-02000'");
        const QString added = QStringLiteral("INSERT INTO gagemaster (gagesn, frequency) SELECT %1, 6 FROM gagemaster "
                                             "WHERE gagesn <= 'G-00100'")
                                  .arg(mariadb() ? QStringLiteral("CONCAT('N', gagesn)") : QStringLiteral("'N' || gagesn"));
        QTest::newRow("rows removed, read on by a command") << removed << false << 1600;
        QTest::newRow("rows removed, read on by a view") << removed << true << 1600;
        QTest::newRow("rows added, read on by a command") << added << false << passing + 100;
        QTest::newRow("rows added, read on by a view") << added << true << passing + 100;
    }

    void endsConsistentWhenTheCountChanged()
    {
        if (!readsFirstRows())
            QSKIP("read whole through the driver: nothing is left to read");
        QFETCH(QString, change);
        QFETCH(bool, byView);
        QFETCH(int, rows);
        // The rest is what the count counted: MariaDB's driver holds the result as the server gave it, and on the
        // SQLite file a change never begins while a read is open, so the read's rest is held first. A read made
        // after the change finds the changed rows.
        const int changed = rows;
        rows = passing;
        Dataset ds;
        DataSource source;
        source.setDataset(&ds);
        DatasetModel model(&source);
        QSignalSpy modelResets(&model, &QAbstractItemModel::modelReset);
        openFirst(ds);
        QVERIFY(ds.hasUnreadRows());
        QCOMPARE(model.rowCount(), passing);
        modelResets.clear();
        c_.exec(change);
        const int resets = rows == passing ? 0 : 1;
        if (byView) {
            // A view asks for the last row it believes in, while it paints: it is told after.
            QCOMPARE(model.index(passing - 1, 1).data(Qt::EditRole).isValid(), rows >= passing);
            QCOMPARE(modelResets.size(), 0);
            QTRY_COMPARE(modelResets.size(), resets);
        } else {
            ds.readRemaining();
            QCOMPARE(modelResets.size(), resets);
        }
        QVERIFY(!ds.hasUnreadRows());
        QCOMPARE(ds.recordCount(), rows);
        QCOMPARE(model.rowCount(), rows);
        QVERIFY(ds.valueAt(rows - 1, 0).isValid());
        QVERIFY(!ds.valueAt(rows, 0).isValid());
        Dataset whole;
        openWhole(whole);
        QCOMPARE(whole.recordCount(), changed);
    }

    // Only rows straight from SQLite, all of them shown, are read in part; the rest is read whole as always.
    void readsWholeWhereItCannotReadInPart_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("inPart");
        QTest::newRow("query") << "" << true;
        QTest::newRow("table") << "table" << true;
        QTest::newRow("filter") << "filter" << false;
        QTest::newRow("master link") << "master" << false;
        QTest::newRow("no more rows than the first") << "few" << false;
        QTest::newRow("no first rows asked") << "none" << false;
        QTest::newRow("second open") << "again" << false;
    }

    void readsWholeWhereItCannotReadInPart()
    {
        QFETCH(QString, setup);
        QFETCH(bool, inPart);
        Dataset master;
        master.setConnection(&c_);
        master.setTableName(QStringLiteral("gagemaster"));
        master.open();
        DataSource masterSource;
        masterSource.setDataset(&master);

        Dataset ds;
        setQuery(ds);
        int first = firstRows;
        int expected = passing;
        if (setup == QLatin1String("table")) {
            ds.setTableName(QStringLiteral("gagemaster"));
            ds.setIndexFieldNames(QStringLiteral("gagesn"));
            expected = gages;
        } else if (setup == QLatin1String("filter")) {
            ds.setFilter(QStringLiteral("gagesn < 'G-00011'"));
            ds.setFiltered(true);
            expected = 8;
        } else if (setup == QLatin1String("master")) {
            ds.setMasterSource(&masterSource, QStringLiteral("gage_id"), QStringLiteral("gage_id"));
            expected = 1;
        } else if (setup == QLatin1String("few")) {
            first = passing;
        } else if (setup == QLatin1String("none")) {
            first = 0;
        }
        ds.setFirstRead(first);
        ds.open();
        if (setup == QLatin1String("again")) {
            ds.readRemaining();
            ds.close();
            ds.open();   // the first rows were asked for one open only
        }
        QCOMPARE(ds.hasUnreadRows(), inPart && readsFirstRows());
        QCOMPARE(ds.recordCount(), expected);
    }

    // Closing drops the rows not read; the read ends with it.
    void closeEndsTheRead()
    {
        Dataset ds;
        openFirst(ds);
        QCOMPARE(ds.hasUnreadRows(), readsFirstRows());
        ds.close();
        QVERIFY(!ds.hasUnreadRows());
        QCOMPARE(ds.recordCount(), 0);
        QVERIFY(!ds.moveTo(firstRows + 1));
        ds.open();
        QCOMPARE(ds.recordCount(), passing);
        QVERIFY(!ds.hasUnreadRows());
    }

    // The connection closed and opened again (as after a lost server connection) took the open read with it: the
    // rest is not read from what is left of it, the dataset ends with the rows it holds, and a refresh reads all.
    void connectionOpenedAgainEndsTheRead()
    {
        if (!readsFirstRows())
            QSKIP("read whole through the driver: nothing is left to read");
        Dataset ds;
        openFirst(ds);
        QVERIFY(ds.hasUnreadRows());
        c_.close();
        testdb::openSameDatabase(backend_, c_, dir_.path());
        QSignalSpy resets(&ds, &Dataset::rowsReset);
        try {
            ds.readRemaining();
            QFAIL("the rest was read from a read that went with the closed connection");
        } catch (const DbError &e) {
            QCOMPARE(e.cause(), DbError::Cause::LostConnection);
        }
        QVERIFY(!ds.hasUnreadRows());
        QCOMPARE(ds.recordCount(), firstRows);
        QCOMPARE(resets.size(), 1);
        ds.refresh();
        QCOMPARE(ds.recordCount(), passing);
        QVERIFY(!ds.hasUnreadRows());
    }

    // Once the rest is read the file is free: another program writes at once.
    void anotherConnectionWritesAfterTheRest()
    {
        Dataset ds;
        openFirst(ds);
        ds.readRemaining();
        Connection other;
        testdb::openSameDatabase(backend_, other, dir_.path());
        QCOMPARE(other.exec(QStringLiteral("UPDATE gagemaster SET GageUser = 'other' WHERE gagesn = 'G-00001'")), 1);
        other.close();
    }
};

QTEST_MAIN(TestDatasetFirstRead)
#include "tst_dataset_firstread.moc"
