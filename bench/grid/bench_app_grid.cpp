// The Find Gage grid as the program runs it: a database made from data/schema.sql with many gages, the data
// module's master table read whole, the grid bound to it, a layout restored. Times showing it, filtering by a
// serial-number prefix in the filter row and sorting by due date; then the same queries in the sqlite3 tool.
// Run by hand: build/bench/grid/bench_app_grid [gages]
#include "../../tests/platform/db/TestBackends.h"
#include "BenchSupport.h"

#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/ui/layouts/GridBinding.h"
#include "app/ui/layouts/GridLayouts.h"
#include "platform/grid/GridView.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Fills the gagemaster table that makeSqliteFile created with `gages` random rows. It uses its own
// connection, named "fill", and one transaction, so the rows are written in a single commit rather
// than one each. Any failed insert stops the program.
void addGages(const QString &path, int gages)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(path));
    QSqlQuery q(db);
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO gagemaster (gagesn, GageDescription, GageType, GageLocation, duedate, frequency,"
                             " checkedout) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // A fixed seed, so every run writes the same rows and timings can be compared between runs.
    QRandomGenerator random(20261213);
    const QStringList kinds{"Caliper", "Micrometer", "Gauge block", "Height gauge", "Thread gauge", "Ring gauge"};
    const QDate first(2020, 1, 1);
    for (int i = 0; i < gages; ++i) {
        // Serial numbers are two random capitals and a five-digit zero-padded number: A, B and
        // 1234 give "AB01234". About one serial in 6,760 begins with "AB1", so roughly 15 of the
        // default 100,000 gages.
        q.addBindValue(QStringLiteral("%1%2%3").arg(QChar(u'A' + random.bounded(26))).arg(QChar(u'A' + random.bounded(26)))
                           .arg(random.bounded(100000), 5, 10, QChar(u'0')));
        q.addBindValue(QStringLiteral("Gage number %1").arg(i));
        q.addBindValue(kinds[random.bounded(int(kinds.size()))]);
        q.addBindValue(QStringLiteral("Bench %1").arg(random.bounded(200)));
        // Due dates fall within the 3,650 days from 2020-01-01 and are stored as text with a
        // midnight time.
        q.addBindValue(first.addDays(random.bounded(3650)).toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        q.addBindValue(random.bounded(25));
        q.addBindValue(random.bounded(3));
        if (!q.exec())
            qFatal("insert failed: %s", qPrintable(q.lastError().text()));
    }
    db.commit();
    db.close();
    // The query and the database handle are released before removeDatabase, because Qt expects
    // nothing to be using a connection when it is removed.
    q = QSqlQuery();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

}  // namespace

int main(int argc, char **argv)
{
    // With no platform set, the offscreen one is used so the benchmark runs without a display. A
    // platform given in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With no argument there are 100,000 gages. An argument that is not a number reads as 0 and
    // adds none.
    const int gages = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    QTemporaryDir dir;
    // Points the program's user-data path at the temporary folder, so anything written under it
    // during the run is removed along with the folder.
    ProductCodes::UserDataPath = dir.path() + QLatin1Char('/');
    const QString path = dir.filePath(QStringLiteral("gages.mdb"));
    testdb::makeSqliteFile(path);
    // The fill time only appears in the heading line; no step in the table includes it.
    const double made = millis([&] { addGages(path, gages); });

    TDataModule1 module;
    // The global pointer refers to this stack object and is set back to null before main returns,
    // while the module still exists.
    DataModule1 = &module;
    QString error;
    if (!module.ADOConnection1.openSqliteFile(path, &error))
        qFatal("%s", qPrintable(error));
    // Only opening the master table is timed. The connection was opened just before, outside the
    // timing.
    const double read = millis([&] { module.MasterTable.open(); });

    GridView grid;
    grid.setObjectName(QStringLiteral("cxFindGageGridDBTableView1"));
    grid.setMultiSelect(true);
    grid.resize(1200, 800);
    // Binding, showing, running the queued events and grabbing the viewport are timed as one step.
    // The grab forces a real paint of the visible rows, even on the offscreen platform.
    const double shown = millis([&] {
        bind_grid(&grid, &module.MasterDataSource);
        grid.show();
        QApplication::processEvents();
        grid.treeView()->viewport()->grab();
    });

    const int sn = grid.columnOfField(QStringLiteral("gagesn"));
    const int due = grid.columnOfField(QStringLiteral("duedate"));
    // The first filter is timed on its own, because it may pay one-off costs that the repeats
    // below do not.
    const double filterFirst = millis([&] { grid.setColumnFilter(sn, QStringLiteral("AB1")); });
    const int filtered = grid.visibleRowCount();
    // The second lambda clears the filter again, so no repeat finds the filter already set.
    const double filterAgain = median([&] { grid.setColumnFilter(sn, QStringLiteral("AB1")); },
                                      [&] { grid.setColumnFilter(sn, QString()); });
    // The filter is cleared so the sort timings run over every row.
    grid.clearFilter();
    const double sortFirst = millis([&] { grid.sortByColumn(due, Qt::AscendingOrder); });
    const double sortAgain = median([&] { grid.sortByColumn(due, Qt::DescendingOrder); }, [&] { grid.clearSorting(); });

    // A user's stored layout (filter and sort included) applied at login, as the login handler does.
    grid.setColumnFilter(sn, QStringLiteral("AB1"));
    GridLayouts layouts({&grid, nullptr, nullptr, nullptr});
    layouts.store(QStringLiteral("bench"));
    // The filter and sort are cleared after storing, so the timed restore has to apply both again.
    grid.clearFilter();
    grid.clearSorting();
    const double restored = millis([&] { layouts.restore(QStringLiteral("bench")); });

    // The four queries match the table rows in order: the whole read, the prefix filter, the sort,
    // and filter plus sort. The last is set beside the layout restore.
    const QStringList cli = sqliteTimes(path, {QStringLiteral("SELECT * FROM gagemaster;"),
                                               QStringLiteral("SELECT * FROM gagemaster WHERE gagesn LIKE 'AB1%';"),
                                               QStringLiteral("SELECT * FROM gagemaster ORDER BY duedate;"),
                                               QStringLiteral("SELECT * FROM gagemaster WHERE gagesn LIKE 'AB1%' ORDER BY duedate;")});
    // Shows "n/a" for any timing the tool did not give, for example when sqlite3 is not installed.
    auto cliAt = [&cli](int i) { return cli.value(i, QStringLiteral("n/a")); };

    std::printf("Find Gage grid over %d gages of the program's schema (database filled in %.0f ms)\n", gages, made);
    std::printf("%-48s %10s %12s\n", "step", "grid ms", "sqlite3 ms");
    std::printf("%-48s %10.1f %12s\n", "master table read whole (data module)", read, qPrintable(cliAt(0)));
    std::printf("%-48s %10.1f %12s\n", "show (bind, lay out, first paint)", shown, "");
    std::printf("%-48s %10.1f %12s\n", "filter row: gagesn begins with AB1 (first)", filterFirst, qPrintable(cliAt(1)));
    std::printf("%-48s %10.1f %12s\n", "filter row: gagesn begins with AB1 (again)", filterAgain, "");
    std::printf("%-48s %10.1f %12s\n", "sort by duedate (first)", sortFirst, qPrintable(cliAt(2)));
    std::printf("%-48s %10.1f %12s\n", "sort by duedate (again)", sortAgain, "");
    std::printf("%-48s %10.1f %12s\n", "restore a layout with filter and sort", restored, qPrintable(cliAt(3)));
    std::printf("rows after filter: %d\n", filtered);
    DataModule1 = nullptr;
    return 0;
}
