// Adding and dropping columns of each type, and "Clean Database", on a real back end: an SQLite file (directly and
// through the SQLite ODBC driver) and MariaDB through ODBC (built once per back end, TARNWICK_BACKEND). A column
// added is one the program's datasets can write and read back; cleaning removes the orphans and nothing else, or on
// an error nothing at all.
#include "app/data/DatabaseAdmin.h"
#include "app/data/DatabaseClean.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "tests/platform/db/TestBackends.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace DatabaseAdmin;

namespace {

qint64 insert(Connection &c, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = c.select(sql, values);
    return c.lastInsertId(q).toLongLong();
}

// Keys of a table, ascending: what a test compares before and after.
QList<qint64> keys(Connection &c, const QString &table, const QString &key)
{
    QList<qint64> list;
    QSqlQuery q = c.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(key, table));
    while (q.next())
        list << q.value(0).toLongLong();
    return list;
}

}  // namespace

class AdminColumnsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addAndDrop_data();
    void addAndDrop();
    void refusedNamesReachNoStatement();
    void cleanRemovesOnlyOrphans();
    void cleanFailureRemovesNothing();

private:
    QTemporaryDir dir_;
    Connection c_;
    QString backend_ = QStringLiteral(TARNWICK_BACKEND);
};

void AdminColumnsTest::init()
{
    QString why;
    c_.close();
    if (!testdb::openBackend(backend_, c_, dir_.path(), &why))
        QSKIP(qPrintable(why));
}

void AdminColumnsTest::cleanup()
{
    c_.close();
}

void AdminColumnsTest::addAndDrop_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");   // written through a dataset and read back
    const QString longText = QString(3000, QLatin1Char('m')) + QStringLiteral(" end");
    const struct
    {
        const char *label;
        SqlDialect::AddedFieldType type;
        QVariant value;
    } types[] = {
        {"Integer", SqlDialect::ftInteger, QVariant(qint64(123456))},
        {"Text(50)", SqlDialect::ftText50, QVariant(QString(50, QLatin1Char('t')))},
        {"Text(255)", SqlDialect::ftText255, QVariant(QString(255, QLatin1Char('u')))},
        {"Memo", SqlDialect::ftMemo, QVariant(longText)},
        // A column type without text affinity would store this as the number 120 on SQLite.
        {"Memo, digits only", SqlDialect::ftMemo, QVariant(QStringLiteral("00120"))},
        {"Date", SqlDialect::ftDate, QVariant(QDate(2025, 3, 4))},
        {"Decimal", SqlDialect::ftDecimal, QVariant(1234.125)},
        {"Boolean", SqlDialect::ftBoolean, QVariant(true)},
    };
    for (int table : {int(GageTable), int(CalibrationTable)})
        for (const auto &t : types)
            QTest::addRow("%s, %s", table == GageTable ? "gage" : "calibration", t.label)
                << table << int(t.type) << QStringLiteral("ExtraField") << t.value;
    // A keyword as a name works because the driver quotes it.
    QTest::newRow("gage, keyword as name") << int(GageTable) << int(SqlDialect::ftText50) << QStringLiteral("Select")
                                           << QVariant(QStringLiteral("quoted"));
    // Letters of any script, quoted the same way.
    QTest::newRow("gage, umlaut in the name") << int(GageTable) << int(SqlDialect::ftText50) << QStringLiteral("Pr\u00fcfer")
                                              << QVariant(QStringLiteral("J. M\u00fcller"));
    QTest::newRow("calibration, cyrillic name") << int(CalibrationTable) << int(SqlDialect::ftDate)
                                                << QStringLiteral("\u0414\u0430\u0442\u0430_2") << QVariant(QDate(2026, 12, 14));
}

void AdminColumnsTest::addAndDrop()
{
    QFETCH(int, table);
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    const AdminTable which = AdminTable(table);
    const QString tableName = which == GageTable ? QStringLiteral("gagemaster") : QStringLiteral("calibrationheader");
    const QString key = which == GageTable ? QStringLiteral("gage_id") : QStringLiteral("calibration_id");
    const qint64 id = which == GageTable
        ? insert(c_, QStringLiteral("INSERT INTO gagemaster (gagesn) VALUES (?)"), {QStringLiteral("G-1")})
        : insert(c_, QStringLiteral("INSERT INTO calibrationheader (gage_id, NumUses) VALUES (?, ?)"), {7, 3});
    const QStringList before = column_names(c_, which);
    if (!driver_keeps_name(c_, name)) {
        // The SQLite ODBC driver garbles names beyond Latin-1 in the columns of a result; "Add Field" refuses them
        // there. The direct file and MariaDB keep every name.
        QCOMPARE(backend_, QStringLiteral("sqliteodbc"));
        return;
    }

    const QString typeText = column_type(backend_of(c_), SqlDialect::AddedFieldType(type));
    c_.exec(add_column_sql(which, quoted_field_name(c_, name), typeText));
    QCOMPARE(existing_column(c_, which, name.toLower()).compare(name, Qt::CaseInsensitive), 0);
    QCOMPARE(column_names(c_, which).size(), before.size() + 1);

    // The program writes and reads the new column as it does any other.
    Dataset ds;
    ds.setConnection(&c_);
    ds.setTableName(tableName);
    ds.open();
    // A Date field holds a date and a time, as the program's own date columns do, and gets their date editor.
    if (type == SqlDialect::ftDate)
        QCOMPARE(ds.fieldType(ds.fieldIndex(name)), Field::DateTime);
    QVERIFY(ds.locate(key, {id}));
    ds.edit();
    Field field = ds.fieldByName(name);
    switch (value.typeId()) {
    case QMetaType::Bool:
        field.setAsBoolean(value.toBool());
        break;
    case QMetaType::QDate:
        field.setAsDateTime(value.toDate().startOfDay());
        break;
    case QMetaType::Double:
        field.setAsFloat(value.toDouble());
        break;
    default:
        field.setValue(value);
    }
    ds.post();
    ds.close();
    ds.open();
    QVERIFY(ds.locate(key, {id}));
    field = ds.fieldByName(name);
    switch (value.typeId()) {
    case QMetaType::Bool:
        QCOMPARE(field.asBoolean(), true);
        break;
    case QMetaType::QDate:
        QCOMPARE(field.asDateTime().date(), value.toDate());
        break;
    case QMetaType::Double:
        QCOMPARE(field.asFloat(), value.toDouble());
        break;
    case QMetaType::LongLong:
        QCOMPARE(field.asInteger(), value.toLongLong());
        break;
    default:
        QCOMPARE(field.asString(), value.toString());
    }
    ds.close();

    c_.exec(drop_column_sql(which, quoted_field_name(c_, name)));
    QVERIFY(existing_column(c_, which, name).isEmpty());
    QCOMPARE(column_names(c_, which), before);
    QCOMPARE(keys(c_, tableName, key), QList<qint64>{id});
}

// A name that is not an identifier is refused before any statement is built; the table keeps its columns.
void AdminColumnsTest::refusedNamesReachNoStatement()
{
    const QStringList before = column_names(c_, GageTable);
    for (const QString &name : {QStringLiteral("a INT, b"), QStringLiteral("x\"; DROP TABLE gagemaster; --"),
                                QStringLiteral("x`y"), QString(65, QLatin1Char('n'))}) {
        QVERIFY_THROWS_EXCEPTION(DbError, quoted_field_name(c_, name));
        QVERIFY(!field_name_problem(backend_of(c_), name).isEmpty());
    }
    QCOMPARE(column_names(c_, GageTable), before);
}

// Gages a and b exist, gage c was deleted. Orphans: calibrations of c and one without gage; test points of c; the
// results of c's test points (removed in the same run) and one of a test point that never existed.
void AdminColumnsTest::cleanRemovesOnlyOrphans()
{
    const auto gage = [this](const char *sn) {
        return insert(c_, QStringLiteral("INSERT INTO gagemaster (gagesn) VALUES (?)"), {QLatin1String(sn)});
    };
    const qint64 a = gage("A"), b = gage("B"), c = gage("C");
    c_.exec(QStringLiteral("DELETE FROM gagemaster WHERE gage_id = ?"), {c});
    const auto calibration = [this](const QVariant &g) {
        return insert(c_, QStringLiteral("INSERT INTO calibrationheader (gage_id, NumUses) VALUES (?, 0)"), {g});
    };
    const QList<qint64> keptCalibrations{calibration(a), calibration(a), calibration(b)};
    calibration(c);
    calibration(c);
    calibration(QVariant(QMetaType(QMetaType::LongLong)));   // no gage at all
    const auto point = [this](qint64 g) {
        return insert(c_, QStringLiteral("INSERT INTO testpoints (gage_id, test_point) VALUES (?, 'p')"), {g});
    };
    const qint64 pa = point(a), pb = point(b), pc1 = point(c), pc2 = point(c);
    const auto result = [this](qint64 p) {
        return insert(c_, QStringLiteral("INSERT INTO testpointresults (calibration_id, testpoint_id, result) "
                                         "VALUES (1, ?, 'r')"), {p});
    };
    const QList<qint64> keptResults{result(pa), result(pa), result(pb)};
    result(pc1);
    result(pc1);
    result(pc2);
    result(pc2 + 1000);
    c_.exec(QStringLiteral("INSERT INTO gagecolumns (fieldname, heading) VALUES ('gagesn', 'S/N')"));
    const int settingsRows = c_.scalar(QStringLiteral("SELECT COUNT(*) FROM gagecolumns")).toInt();

    QStringList statuses;
    int pumped = 0;
    const DatabaseClean::Summary summary = DatabaseClean::clean_database(
        c_, [&statuses](const QString &text) { statuses << text; }, [&pumped] { ++pumped; });
    QCOMPARE(summary.checked, 6 + 4 + 7);
    QCOMPARE(summary.removed, 3 + 2 + 4);
    QCOMPARE(pumped, summary.checked);
    const QString cs = QString::number(c), pc1s = QString::number(pc1), pc2s = QString::number(pc2);
    QCOMPARE(statuses, QStringList({"Deleted calibration ID #" + cs, "Deleted calibration ID #" + cs,
                                    "Deleted calibration ID #0", "Deleted test point ID #" + cs,
                                    "Deleted test point ID #" + cs, "Deleted test point result ID #" + pc1s,
                                    "Deleted test point result ID #" + pc1s, "Deleted test point result ID #" + pc2s,
                                    "Deleted test point result ID #" + QString::number(pc2 + 1000)}));
    QCOMPARE(keys(c_, QStringLiteral("gagemaster"), QStringLiteral("gage_id")), QList<qint64>({a, b}));
    QCOMPARE(keys(c_, QStringLiteral("calibrationheader"), QStringLiteral("calibration_id")), keptCalibrations);
    QCOMPARE(keys(c_, QStringLiteral("testpoints"), QStringLiteral("testpoint_id")), QList<qint64>({pa, pb}));
    QCOMPARE(keys(c_, QStringLiteral("testpointresults"), QStringLiteral("testpointresults_id")), keptResults);
    QCOMPARE(c_.scalar(QStringLiteral("SELECT COUNT(*) FROM gagecolumns")).toInt(), settingsRows);

    // Nothing left to remove: three calibrations, two test points and three results are checked.
    const DatabaseClean::Summary again = DatabaseClean::clean_database(c_);
    QCOMPARE(again.removed, 0);
    QCOMPARE(again.checked, 3 + 2 + 3);
}

// The database refuses to delete one orphan result in the last pass: the orphans of the first two passes stay too.
void AdminColumnsTest::cleanFailureRemovesNothing()
{
    const qint64 gone = insert(c_, QStringLiteral("INSERT INTO gagemaster (gagesn) VALUES ('X')"), {});
    c_.exec(QStringLiteral("DELETE FROM gagemaster WHERE gage_id = ?"), {gone});
    insert(c_, QStringLiteral("INSERT INTO calibrationheader (gage_id) VALUES (?)"), {gone});
    const qint64 p = insert(c_, QStringLiteral("INSERT INTO testpoints (gage_id, test_point) VALUES (?, 'p')"), {gone});
    insert(c_, QStringLiteral("INSERT INTO testpointresults (testpoint_id, result) VALUES (?, 'keep')"), {p});
#ifdef TARNWICK_BACKEND_MARIADB
    c_.exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON testpointresults FOR EACH ROW "
                           "IF OLD.result = 'keep' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF"));
#else
    c_.exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON testpointresults "
                           "WHEN old.result = 'keep' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
#endif
    QVERIFY_THROWS_EXCEPTION(DbError, DatabaseClean::clean_database(c_));
    QCOMPARE(c_.scalar(QStringLiteral("SELECT COUNT(*) FROM calibrationheader")).toInt(), 1);
    QCOMPARE(c_.scalar(QStringLiteral("SELECT COUNT(*) FROM testpoints")).toInt(), 1);
    QCOMPARE(c_.scalar(QStringLiteral("SELECT COUNT(*) FROM testpointresults")).toInt(), 1);
    // The connection is usable afterwards: no transaction was left open.
    c_.exec(QStringLiteral("DROP TRIGGER refuse_delete"));
    QCOMPARE(DatabaseClean::clean_database(c_).removed, 3);
}

QTEST_GUILESS_MAIN(AdminColumnsTest)
#include "tst_admin_columns.moc"
