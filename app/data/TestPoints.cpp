/*
 * Reads and writes test points and their per-calibration results through the connection's SQL.
 * load_test_points gives the rows, load_test_point_results fills their result texts by test point
 * key, and save or add writes them back. The two deletes run both of their statements in one
 * transaction. build_compiled_test_points copies a calibration's points and results into an
 * in-memory dataset for reports.
 */
#include "app/data/TestPoints.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QHash>
#include <QSqlQuery>

namespace TestPoints {

namespace {

// Runs `work` in one transaction: all of it or, after a rollback, none of it; run again after a deadlock.
template<typename Work>
void in_transaction(Connection &connection, Work work)
{
    // The rollback and rerun live in Connection::runInTransaction; this wrapper only passes the
    // work on.
    connection.runInTransaction(work);
}

}  // namespace

QList<Row> load_test_points(Connection &connection, const QVariant &gageId)
{
    QList<Row> rows;
    // A null key, or one that reads as empty text, returns before any query.
    if (gageId.isNull() || gageId.toString().isEmpty())
        return rows;
    // The id as second sort key keeps points with equal names in a fixed order.
    QSqlQuery q = connection.select(QStringLiteral("SELECT testpoint_id, test_point FROM testpoints WHERE gage_id = ?"
                                                   " ORDER BY test_point, testpoint_id"),
                                    {gageId});
    while (q.next())
        rows << Row{q.value(0).toLongLong(), q.value(1).toString(), QString()};
    return rows;
}

void load_test_point_results(Connection &connection, qint64 calibrationId, QList<Row> &rows)
{
    QHash<qint64, QString> results;
    QSqlQuery q = connection.select(QStringLiteral("SELECT testpoint_id, result FROM testpointresults"
                                                   " WHERE calibration_id = ? ORDER BY testpointresults_id"),
                                    {calibrationId});
    // Rows arrive in id order and insert overwrites, so for a test point with several stored
    // results the last one stored wins.
    while (q.next())
        results.insert(q.value(0).toLongLong(), q.value(1).toString());
    // results.value answers an empty string for a point with no stored result, so every row's old
    // result is replaced.
    for (Row &row : rows)
        row.result = results.value(row.testpointId);
}

void save_test_point_results(Connection &connection, qint64 calibrationId, const QList<Row> &rows)
{
    // The delete must come first: the inserts then make the stored set equal to the rows, with
    // nothing left from an earlier save.
    connection.exec(QStringLiteral("DELETE FROM testpointresults WHERE calibration_id = ?"), {calibrationId});
    add_test_point_results(connection, calibrationId, rows);
}

void add_test_point_results(Connection &connection, qint64 calibrationId, const QList<Row> &rows)
{
    for (const Row &row : rows) {
        // A row with an empty name stores nothing, so its result is dropped.
        if (row.name.isEmpty())
            continue;
        connection.exec(QStringLiteral("INSERT INTO testpointresults (calibration_id, testpoint_id, result)"
                                       " VALUES (?, ?, ?)"),
                        {calibrationId, row.testpointId, row.result});
    }
}

void delete_test_point(Connection &connection, qint64 testpointId)
{
    in_transaction(connection, [&] {
        // Results go first, so none is left naming a point that no longer exists.
        connection.exec(QStringLiteral("DELETE FROM testpointresults WHERE testpoint_id = ?"), {testpointId});
        connection.exec(QStringLiteral("DELETE FROM testpoints WHERE testpoint_id = ?"), {testpointId});
    });
}

void delete_calibration(Connection &connection, qint64 calibrationId)
{
    in_transaction(connection, [&] {
        connection.exec(QStringLiteral("DELETE FROM testpointresults WHERE calibration_id = ?"), {calibrationId});
        connection.exec(QStringLiteral("DELETE FROM calibrationheader WHERE calibration_id = ?"), {calibrationId});
    });
}

void build_compiled_test_points(Connection &connection, Dataset &compiled, qint64 calibrationId)
{
    // Cleared one record at a time from the front until the dataset is empty.
    while (!compiled.isEmpty()) {
        compiled.first();
        compiled.remove();
    }
    const QVariant gageId = connection.scalar(
        QStringLiteral("SELECT gage_id FROM calibrationheader WHERE calibration_id = ?"), {calibrationId});
    // A calibration id with no header row leaves the dataset empty.
    if (!gageId.isValid())
        return;
    QList<Row> points;
    QSqlQuery q = connection.select(QStringLiteral("SELECT testpoint_id, test_point FROM testpoints WHERE gage_id = ?"),
                                    {gageId});
    while (q.next())
        points << Row{q.value(0).toLongLong(), q.value(1).toString(), QString()};
    for (Row &point : points) {
        // An unnamed point skips the query and keeps its empty result.
        if (!point.name.isEmpty())
            point.result = connection.scalar(QStringLiteral("SELECT result FROM testpointresults WHERE testpoint_id = ?"
                                                            " AND calibration_id = ? ORDER BY testpointresults_id"),
                                             {point.testpointId, calibrationId}).toString();
        compiled.append();
        compiled.fieldByName(QStringLiteral("testpoint")).setAsString(point.name);
        compiled.fieldByName(QStringLiteral("result")).setAsString(point.result);
        compiled.fieldByName(QStringLiteral("calibration_id")).setAsInteger(calibrationId);
        compiled.post();
    }
}

}  // namespace TestPoints
