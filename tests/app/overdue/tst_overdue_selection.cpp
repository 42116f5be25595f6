// Which gages the overdue query selects on a real back end, for each horizon and with the uses option off and on.
// Built twice: on an SQLite file (the Access kind) and, with TARNWICK_BACKEND_MARIADB, on MariaDB through ODBC.
#include "app/data/OverdueSelection.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"

#include "tests/app/ui/FixtureDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool odbcBackend()
{
#ifdef TARNWICK_BACKEND_MARIADB
    return true;
#else
    return false;
#endif
}

struct Gage
{
    const char *serial;
    int dueInDays;         // relative to today
    int active;            // as stored: -1 from the program, 1 from a script or another tool, 0 inactive
    QVariant frequency;    // null: never due
    int uses;
    int maxUses;
};

// Today is whatever day the test runs; every due date is counted from it, so the horizons cut at known places.
const Gage gages[] = {
    {"due-yesterday", -1, -1, 12, 0, 10},
    {"due-today", 0, -1, 12, 0, 10},
    {"due-tomorrow", 1, -1, 12, 0, 10},
    {"due-in-6-days", 6, -1, 12, 0, 10},
    {"due-in-7-days", 7, -1, 12, 0, 10},
    {"due-in-20-days", 20, -1, 12, 0, 10},
    {"due-in-90-days", 90, -1, 12, 0, 10},
    {"inactive-past", -10, 0, 12, 0, 10},
    {"active-one-past", -10, 1, 12, 0, 10},
    {"frequency-0-past", -10, -1, 0, 0, 10},
    {"frequency-null-past", -10, -1, QVariant(), 0, 10},
    {"uses-over-future", 90, -1, 12, 11, 10},
    {"uses-at-max-future", 90, -1, 12, 10, 10},
    {"uses-over-inactive-freq0", -10, 0, 0, 5, 3},
};

}  // namespace

class OverdueSelectionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void selection_data();
    void selection();

private:
    void createSqlite();
    QString createMariaDb();
    QStringList selected(const QString &sql);
    QTemporaryDir dir_;
    Connection connection_;
    bool odbc_ = false;
};

void OverdueSelectionTest::createSqlite()
{
    const QString path = dir_.filePath(QStringLiteral("gages.mdb"));
    QString error;
    {
        fixture::Database db;
        QVERIFY2(db.create(path, &error), qPrintable(error));
    }
    QVERIFY2(connection_.openSqliteFile(path, &error), qPrintable(error));
}

// "" when the server is ready, else why not (a reason starting with "skip:" allows skipping outside CI).
QString OverdueSelectionTest::createMariaDb()
{
    const QString dsn = qEnvironmentVariable("TARNWICK_MARIADB_DSN");
    if (!QFileInfo::exists(dsn)) {
        if (QFileInfo::exists(QFileInfo(dsn).dir().filePath(QStringLiteral("skipped"))))
            return QStringLiteral("skip: no MariaDB server installed");
        return QStringLiteral("no MariaDB file DSN at ") + dsn;
    }
    QString error;
    if (!connection_.openDsnFile(dsn, &error))
        return error;
    if (connection_.dialect() != 2)
        return QStringLiteral("MariaDB did not give dialect 2");
    // A table of this session only: other tests may use the same database at the same time.
    connection_.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE gagemaster (gage_id INT AUTO_INCREMENT PRIMARY KEY, gagesn VARCHAR(50), "
        "duedate DATETIME, frequency INT, active TINYINT, UsesSinceCalibration INT, MaxUses INT)"));
    odbc_ = true;
    return {};
}

void OverdueSelectionTest::initTestCase()
{
    QVERIFY(dir_.isValid());
#ifdef TARNWICK_BACKEND_MARIADB
    const QString problem = createMariaDb();
    if (problem.startsWith(QLatin1String("skip:")) && qEnvironmentVariable("CI") != QLatin1String("true"))
        QSKIP(qPrintable(problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
#else
    createSqlite();
    QVERIFY(connection_.isOpen());
#endif
    const QDate today = QDate::currentDate();
    for (const Gage &gage : gages) {
        const QDateTime due(today.addDays(gage.dueInDays), QTime(0, 0));
        const QVariant dueValue = connection_.isSqlite() ? QVariant(Field::dateTimeText(due)) : QVariant(due);
        connection_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, duedate, frequency, active, "
                                        "UsesSinceCalibration, MaxUses) VALUES (?, ?, ?, ?, ?, ?)"),
                         {QString::fromLatin1(gage.serial), dueValue, gage.frequency, gage.active,
                          gage.uses, gage.maxUses});
    }
    // An SQLite file keeps any text in a date column: a due date that is no date, on an active gage and an inactive one.
    if (connection_.isSqlite())
        for (const char *serial : {"not-a-date", "not-a-date-inactive"})
            connection_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, duedate, frequency, active, "
                                            "UsesSinceCalibration, MaxUses) VALUES (?, 'soon', 12, ?, 0, 10)"),
                             {QString::fromLatin1(serial), QByteArrayView(serial) == "not-a-date" ? -1 : 0});
}

void OverdueSelectionTest::cleanupTestCase()
{
    connection_.close();
}

QStringList OverdueSelectionTest::selected(const QString &sql)
{
    Dataset dataset;
    dataset.setConnection(&connection_);
    dataset.setSql(sql);
    dataset.open();
    QStringList serials;
    for (dataset.first(); !dataset.eof(); dataset.next())
        serials << dataset.fieldByName(QStringLiteral("gagesn")).asString();
    serials.sort();
    return serials;
}

void OverdueSelectionTest::selection_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("byUses");
    QTest::addColumn<QStringList>("expected");

    // On an SQLite file a due date that is no date cannot be known: the active gage is listed as due.
    // A gage stored with active 1 (a script's or another tool's true) is as active as one with -1.
    const QStringList day = (odbcBackend() ? QStringList() : QStringList{"not-a-date"})
                            + QStringList{"active-one-past", "due-today", "due-yesterday"};
    const QStringList week = day + QStringList{"due-in-6-days", "due-tomorrow"};
    // 20 days ahead is inside one calendar month from any day of the year.
    const QStringList month = week + QStringList{"due-in-20-days", "due-in-7-days"};
    const QStringList uses{"uses-over-future", "uses-over-inactive-freq0"};
    auto sorted = [](QStringList list) { list.sort(); return list; };

    QTest::newRow("day") << 1 << false << sorted(day);
    QTest::newRow("week") << 2 << false << sorted(week);
    QTest::newRow("month") << 3 << false << sorted(month);
    QTest::newRow("day with uses") << 1 << true << sorted(day + uses);
    QTest::newRow("week with uses") << 2 << true << sorted(week + uses);
    QTest::newRow("month with uses") << 3 << true << sorted(month + uses);
}

void OverdueSelectionTest::selection()
{
    QFETCH(int, choice);
    QFETCH(bool, byUses);
    QFETCH(QStringList, expected);
    const QDate horizon = overdue_horizon_for(choice, QDate::currentDate());
    const QString sql = overdue_statement(odbc_, connection_.dialect(), horizon, byUses);
    try {
        QCOMPARE(selected(sql), expected);
    } catch (const DbError &error) {
        QFAIL(qPrintable(sql + QStringLiteral(": ") + error.message()));
    }
}

QTEST_GUILESS_MAIN(OverdueSelectionTest)
#include "tst_overdue_selection.moc"
