// Time to open a gagemaster of N rows (default 100,000) into a Dataset, against the sqlite3 command-line tool
// reading every column of the same rows to /dev/null. Prints both times (best of five) and their ratio.
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

bool makeDatabase(const QString &path, int rows)
{
    QFile schema(QStringLiteral(TARNWICK_SOURCE_DIR_BENCH "/data/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray fill = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO gagemaster (gagesn, suffix, duedate, frequency, active, checkedout, GageUser, "
        "UsesSinceCalibration, MaxUses, GageDescription, GageType, GageLocation, gagememo) "
        "SELECT printf('GAGE-%06d', i), '00', printf('2026-%02d-%02d 00:00:00', i % 12 + 1, i % 28 + 1), 12, "
        "CASE WHEN i % 7 = 0 THEN 0 ELSE -1 END, i % 3, 'user' || (i % 50), i % 100, 200, "
        "'Digital caliper 0-150 mm, number ' || i, 'Caliper', 'Tool crib ' || (i % 20), "
        "'Calibrated by the lab; certificate on file.' FROM n").arg(rows).toUtf8();
    const bool ok = sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

template <typename F>
double bestOf(int runs, F &&f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gages.mdb"));
    if (!makeDatabase(path, rows)) {
        std::fprintf(stderr, "cannot make the database\n");
        return 1;
    }
    Connection connection;
    QString error;
    if (!connection.openSqliteFile(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    int count = 0;
    const double dataset = bestOf(5, [&] {
        Dataset ds;
        ds.setConnection(&connection);
        ds.setTableName(QStringLiteral("gagemaster"));
        ds.open();
        count = ds.recordCount();
    });

    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    double tool = 0;
    if (!sqlite3.isEmpty()) {
        tool = bestOf(5, [&] {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(sqlite3, {path, QStringLiteral("SELECT * FROM gagemaster")});
            p.waitForFinished(-1);
        });
    }
    std::printf("rows                    %d\n", count);
    std::printf("Dataset::open           %.1f ms\n", dataset);
    if (tool > 0)
        std::printf("sqlite3 tool, same rows %.1f ms\nratio                   %.2fx (aim: at most 3x)\n", tool,
                    dataset / tool);
    else
        std::printf("sqlite3 tool not found: no ratio\n");
    return 0;
}
