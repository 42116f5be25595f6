#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Connection;
class Dataset;

// A gage's named test points and a calibration's results, one text per test point. The Calibration page shows one
// row per test point of the gage (name order) with the result typed or loaded; results are stored and found again
// by the test point's key, never by position, so a point added or renamed later cannot shift the results of a
// past calibration into the wrong rows.
namespace TestPoints {

struct Row
{
    qint64 testpointId = 0;
    QString name;
    QString result;
};

// The test points of the gage, in name order, with empty results. An empty key (a gage not yet stored): none.
QList<Row> load_test_points(Connection &connection, const QVariant &gageId);

// Empties every result, then puts each stored result of the calibration into the row of its test point. Results
// whose test point has no row stay unshown.
void load_test_point_results(Connection &connection, qint64 calibrationId, QList<Row> &rows);

// Replaces the stored results of the calibration by the rows: one result per row whose name is not empty (an empty
// result text is stored as such). Runs inside the caller's transaction; raises DbError.
void save_test_point_results(Connection &connection, qint64 calibrationId, const QList<Row> &rows);
// The results of a calibration just recorded, which has none yet: no delete before them, so on a server no lock is
// taken on the results of calibrations that do not exist (another save's would wait on it, and it on theirs).
void add_test_point_results(Connection &connection, qint64 calibrationId, const QList<Row> &rows);

// Deletes a test point and every result stored for it, in one transaction; raises DbError after rolling back.
void delete_test_point(Connection &connection, qint64 testpointId);

// Deletes a calibration and its results, in one transaction; raises DbError after rolling back.
void delete_calibration(Connection &connection, qint64 calibrationId);

// Fills `compiled` (in memory: testpoint, result, calibration_id) with every test point of the calibration's gage,
// in the order the database returns them, each with its result in that calibration (empty when none or when the
// point has no name).
void build_compiled_test_points(Connection &connection, Dataset &compiled, qint64 calibrationId);

}  // namespace TestPoints
