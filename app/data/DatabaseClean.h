#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Connection;
class Dataset;

// "Clean Database" and compacting the database file. Cleaning removes the rows whose parent row no longer exists,
// in three passes (calibrations and test points of missing gages, then results of missing test points), all in one
// transaction: either every orphan goes or, on an error, none does. Compacting is SQLite's VACUUM on the open file,
// with a copy of the file kept beside it until the VACUUM has succeeded.
namespace DatabaseClean {

struct Summary
{
    int checked = 0;   // child rows looked at, over all three passes
    int removed = 0;   // of these, rows without parent that were deleted
};

// One pass of the cleaning: each row of `child` must have a row of `parent` with the same `key`.
struct Link
{
    const char *child;
    const char *childKey;   // the child's own key, by which an orphan is deleted
    const char *key;
    const char *parent;
    const char *status;     // "Deleted ... ID #", followed by the orphan's key value
};
// The three passes, in their order.
const QList<Link> &links();

// Runs the three passes in one transaction. `status` gets the status text of every removed row; `pump` runs once
// per row so the window stays painted. Raises DbError after rolling back: nothing is removed then.
Summary clean_database(Connection &connection, const std::function<void(const QString &)> &status = {},
                       const std::function<void()> &pump = {});

// The copy kept while compacting: "tmp_" followed by the file's name, in the file's folder.
QString compact_copy_path(const QString &databaseFile);

// Compacts the SQLite file the connection has open. Every dataset on the connection must be closed (see
// DatasetPause). An old copy is replaced by a fresh one first; a copy that cannot be made stops before anything is
// touched. After a successful VACUUM the copy is removed; after a failure it stays. Returns "" on success, else the
// error's message (the file itself is unchanged then: SQLite's VACUUM is all or nothing).
QString compact_database(Connection &connection);

}  // namespace DatabaseClean

// Closes every open dataset (not the in-memory ones) among the children of `owner` for its lifetime and opens them
// again, in their order, when it ends or when reopen() is called. Compacting needs no statement open on the file;
// after a failed column change or cleaning it brings the program back to what the database holds.
class DatasetPause
{
public:
    explicit DatasetPause(QObject *owner);
    ~DatasetPause();
    DatasetPause(const DatasetPause &) = delete;
    DatasetPause &operator=(const DatasetPause &) = delete;

    // Opens the closed datasets again. Returns the first error's message, or "" when all opened.
    QString reopen();

private:
    QList<QPointer<Dataset>> closed_;
};
