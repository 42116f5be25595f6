// Check-out and check-in of many selected gages as the program runs them: run_status_command (all gages in one
// transaction with a savepoint each, committed once; with the log on, the log file attached to the same connection
// and committed with them), then the data module's master, check-in and overdue tables read the changed gages
// again. Beside it, the peer: the sqlite3 tool running the same statements one transaction per gage, as the program
// did before, and for reference the same statements in one transaction.
// Run by hand: build/bench/checkout/bench_checkout [gages] [selected] [folder]
// The folder (default: a temporary one) decides the disk: each commit waits for it, so a RAM disk (/dev/shm) shows
// the program's own share.
#include "../../tests/platform/db/TestBackends.h"
#include "../grid/BenchSupport.h"

#include "app/common/ProductCodes.h"
#include "app/data/CheckOutLog.h"
#include "app/data/CheckOutOperations.h"
#include "app/data/DataUnit1.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void fill(Connection &db, int gages)
{
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO gagemaster (gagesn, duedate, frequency, active, checkedout, GageUser, UsesSinceCalibration, "
        "GageDescription, GageType, GageLocation) "
        "SELECT printf('GAGE-%06d', i), printf('2026-%02d-%02d 00:00:00', i % 12 + 1, i % 28 + 1), 12, -1, 0, "
        "'user' || (i % 50), i % 100, 'Digital caliper 0-150 mm, number ' || i, 'Caliper', 'Tool crib ' || (i % 20) "
        "FROM n").arg(gages));
}

void makeLog(const QString &path)
{
    testdb::makeSqliteFile(path);   // any SQLite file; the log table is added below
    Connection log;
    log.openSqliteFile(path);
    for (const QString &s : testdb::schemaStatements(QStringLiteral("checkout-schema.sql"), false))
        log.exec(s);
}

// The same work in the sqlite3 tool: per gage a transaction that reads it and changes it (`perGage`), or all of
// them in one. Wall time in ms.
double sqliteTool(const QString &path, const QVariantList &ids, bool out, bool perGage)
{
    QString script = perGage ? QString() : QStringLiteral("BEGIN;\n");
    for (const QVariant &id : ids) {
        const QString key = id.toString();
        if (perGage)
            script += QStringLiteral("BEGIN;");
        script += QStringLiteral("SELECT gagesn, GageUser FROM gagemaster WHERE gage_id = %1;").arg(key);
        script += out ? QStringLiteral("UPDATE gagemaster SET checkedout = 1, checkedoutdate = '2026-12-13 10:00:00' "
                                       "WHERE gage_id = %1 AND (checkedout IS NULL OR checkedout <> 28);"
                                       "UPDATE gagemaster SET UsesSinceCalibration = COALESCE(UsesSinceCalibration, 0) + 1 "
                                       "WHERE gage_id = %1;").arg(key)
                      : QStringLiteral("UPDATE gagemaster SET checkedout = 0, checkedoutkit = 0, GageUser = '' "
                                       "WHERE gage_id = %1 AND (checkedout IS NULL OR checkedout <> 28);").arg(key);
        script += perGage ? QStringLiteral("COMMIT;\n") : QStringLiteral("\n");
    }
    if (!perGage)
        script += QStringLiteral("COMMIT;\n");
    return millis([&] {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path});
        if (!p.waitForStarted())
            return;
        p.write(script.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(120000);
    });
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int gages = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int selected = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;

    QTemporaryDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench-checkout-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench-checkout-XXXXXX"));
    ProductCodes::UserDataPath = dir.path() + QLatin1Char('/');
    const QString path = dir.filePath(QStringLiteral("gages.mdb"));
    testdb::makeSqliteFile(path);
    TDataModule1 module;
    DataModule1 = &module;
    if (!module.ADOConnection1.openSqliteFile(path))
        qFatal("cannot open %s", qPrintable(path));
    fill(module.ADOConnection1, gages);
    module.open_all_datasets();
    makeLog(dir.filePath(QStringLiteral("CheckedOut.mdb")));

    // The selection, from the last selected row to the first: every (gages / selected)-th gage.
    QVariantList ids;
    for (int i = selected - 1; i >= 0; --i)
        ids << qint64(1 + qint64(i) * gages / selected);

    // One command: its wall time, and the part of it spent reading the changed gages into the three tables.
    auto command = [&](TStatusCommand kind, bool withLog, double *reload) {
        return millis([&] {
            StatusCommandRun run;
            run.command = kind;
            run.gageIds = ids;
            if (withLog)
                run.logPath = check_out_log_path(path);
            run.loginName = QStringLiteral("bench");
            const StatusCommandResult result = run_status_command(module.ADOConnection1, run);
            if (result.failed || result.changed != ids.size())
                qFatal("the command failed: %s", qPrintable(result.error));
            *reload = millis([&] {
                reload_gages({&module.MasterTable, &module.GageLogTable, &module.OverDueTable}, result.changedIds);
            });
        });
    };
    auto medianOf = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("gages %d, selected %d, in %s: all gages in one transaction (a savepoint each), then three tables "
                "read the changed gages again\n", gages, selected, qPrintable(dir.path()));
    std::printf("(median of 3; goal: under 300 ms each, log on or off; the reading again is part of the total)\n");
    std::vector<double> results;
    for (bool withLog : {false, true}) {
        std::vector<double> out, in, reloadOut, reloadIn;
        for (int pass = 0; pass < 3; ++pass) {
            double r = 0;
            out.push_back(command(TStatusCommand::CheckOut, withLog, &r));
            reloadOut.push_back(r);
            in.push_back(command(TStatusCommand::CheckIn, withLog, &r));
            reloadIn.push_back(r);
        }
        results.push_back(medianOf(out));
        results.push_back(medianOf(in));
        std::printf("%-40s %-8s check-out %7.1f ms (reading again %5.1f)   check-in %7.1f ms (reading again %5.1f)\n",
                    "tarnwick, journal as made (rollback)", withLog ? "log on" : "log off", medianOf(out),
                    medianOf(reloadOut), medianOf(in), medianOf(reloadIn));
    }
    const double toolOut = sqliteTool(path, ids, true, true), toolIn = sqliteTool(path, ids, false, true);
    std::printf("%-40s %-8s check-out %7.1f ms                        check-in %7.1f ms\n",
                "sqlite3 tool, one transaction per gage", "log off", toolOut, toolIn);
    const double onceOut = sqliteTool(path, ids, true, false), onceIn = sqliteTool(path, ids, false, false);
    std::printf("%-40s %-8s check-out %7.1f ms                        check-in %7.1f ms\n",
                "sqlite3 tool, all in one transaction", "log off", onceOut, onceIn);
    std::printf("tarnwick / sqlite3 tool per gage (peer): check-out %.3fx (log off), %.3fx (log on); "
                "check-in %.3fx (log off), %.3fx (log on)\n",
                results[0] / toolOut, results[2] / toolOut, results[1] / toolIn, results[3] / toolIn);
    return 0;
}
