// The scan window's look-up of a serial number in the gage database, on each back end (an SQLite file, MariaDB
// through ODBC, whose test server compares texts by their bytes).
#include "../../platform/db/TestBackends.h"

#include "app/data/ScanLookup.h"

#include <QTemporaryDir>
#include <QTest>

class TestScanLookup : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    Connection db_;

private slots:
    void init()
    {
        QString why;
        if (!testdb::openBackend(QStringLiteral(TARNWICK_BACKEND), db_, dir_.path(), &why))
            QSKIP(qPrintable(why));
        const QList<QPair<QString, int>> gages{{QStringLiteral("AB12"), 1},
                                               {QStringLiteral("ab12-x"), 0},
                                               {QStringLiteral("O'Neil 5"), 28},
                                               {QStringLiteral("IN-1"), 0}};
        for (const auto &[serial, status] : gages)
            db_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, checkedout) VALUES (?, ?)"), {serial, status});
    }
    void cleanup() { db_.close(); }

    // The code is compared whole, without regard to case, as a value (quotes and SQL in it are only characters).
    void lookUp_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("found");
        QTest::newRow("same case") << "AB12" << "checkedout>0" << true;
        QTest::newRow("other case") << "ab12" << "checkedout>0" << true;
        QTest::newRow("part of a serial") << "AB1" << "checkedout>0" << false;
        QTest::newRow("longer than the serial") << "AB12-" << "checkedout>0" << false;
        QTest::newRow("blank after it") << "AB12 " << "checkedout>0" << false;
        QTest::newRow("condition not met") << "in-1" << "checkedout>0" << false;
        QTest::newRow("condition met") << "in-1" << "checkedout=0" << true;
        QTest::newRow("quote in the serial") << "o'neil 5" << "checkedout>0" << true;
        QTest::newRow("SQL in the code") << "x' or '1'='1" << "checkedout>=0" << false;
        QTest::newRow("empty code") << "" << "checkedout>=0" << false;
    }
    void lookUp()
    {
        QFETCH(QString, code);
        QFETCH(QString, condition);
        QFETCH(bool, found);
        QCOMPARE(gage_exists_where(db_, code, condition), found);
    }
};

QTEST_MAIN(TestScanLookup)
#include "tst_scan_lookup.moc"
