// Times a GridView over an SQLite table of gage-like rows: showing it, filtering by a serial-number prefix and
// sorting by due date; then the same three queries in the sqlite3 command-line tool, for scale.
#include "BenchTableModel.h"
#include "BenchSupport.h"

#include "platform/grid/GridView.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Creates its own gagemaster table and fills it with `rows` random rows in one transaction. The
// connection named "bench" is left open, because main reads the table through it afterwards.
void makeDatabase(const QString &path, int rows)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("cannot create %s", qPrintable(path));
    QSqlQuery q(db);
    // The text columns use NOCASE collation, so SQLite compares them without regard to ASCII case,
    // both in this file's table and in the sqlite3 queries run on it later.
    q.exec(QStringLiteral("CREATE TABLE gagemaster (gage_id INTEGER PRIMARY KEY AUTOINCREMENT, gagesn TEXT COLLATE NOCASE,"
                          " gagedesc TEXT COLLATE NOCASE, manufacturer TEXT COLLATE NOCASE, location TEXT COLLATE NOCASE,"
                          " duedate TEXT, calibrationdate TEXT, frequency INTEGER, checkedout INTEGER, active INTEGER)"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO gagemaster (gagesn, gagedesc, manufacturer, location, duedate, calibrationdate,"
                             " frequency, checkedout, active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The same fixed seed as the other grid benchmark, so each run writes identical rows here too.
    QRandomGenerator random(20261213);
    const QStringList kinds{"Caliper", "Micrometer", "Gauge block", "Height gauge", "Thread gauge", "Ring gauge"};
    const QDate first(2020, 1, 1);
    for (int i = 0; i < rows; ++i) {
        // Serials are two capitals and five zero-padded digits, for example "AB01234". About one
        // in 6,760 begins with "AB1", some 15 of the default 100,000 rows.
        const QString sn = QStringLiteral("%1%2%3").arg(QChar(u'A' + random.bounded(26))).arg(QChar(u'A' + random.bounded(26)))
                               .arg(random.bounded(100000), 5, 10, QChar(u'0'));
        const QDate due = first.addDays(random.bounded(3650));
        q.addBindValue(sn);
        q.addBindValue(kinds[random.bounded(int(kinds.size()))]);
        q.addBindValue(QStringLiteral("Maker %1").arg(random.bounded(40)));
        q.addBindValue(QStringLiteral("Bench %1").arg(random.bounded(200)));
        q.addBindValue(due.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        // The calibration date is always one year before the due date of the same row.
        q.addBindValue(due.addYears(-1).toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        q.addBindValue(random.bounded(25));
        q.addBindValue(random.bounded(3));
        // active is -1 on every row, the value that AccessSql::rewrite gives the word true.
        q.addBindValue(-1);
        if (!q.exec())
            qFatal("insert failed: %s", qPrintable(q.lastError().text()));
    }
    db.commit();
}


// Grabbing the viewport renders the visible rows into a pixmap, which forces a full paint even on
// the offscreen platform.
void paint(GridView &grid)
{
    grid.treeView()->viewport()->grab();
}

}

int main(int argc, char **argv)
{
    // The offscreen platform is used unless the environment names another, so no display is
    // needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // 100,000 rows by default. An argument that is not a number reads as 0.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gages.db"));
    const double made = millis([&] { makeDatabase(path, rows); });

    // Declared outside the timed lambda so the model outlives it and can be given to the grid.
    std::unique_ptr<BenchTableModel> model;
    const double read = millis([&] {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("bench")));
        // A forward-only query lets Qt skip caching rows it has already passed, which suits this
        // single pass into the model.
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM gagemaster"));
        // The hash marks duedate and calibrationdate with QMetaType::QDate.
        model = std::make_unique<BenchTableModel>(q, QHash<QString, int>{{"duedate", QMetaType::QDate},
                                                                          {"calibrationdate", QMetaType::QDate}});
    });

    GridView grid;
    grid.resize(1200, 800);
    // Setting the model, showing, running the queued events and the first paint are timed
    // together.
    const double shown = millis([&] {
        grid.setModel(model.get());
        grid.show();
        QApplication::processEvents();
        paint(grid);
    });

    // Looks up the filter and sort columns by field name rather than position.
    const int sn = grid.columnOfField(QStringLiteral("gagesn"));
    const int due = grid.columnOfField(QStringLiteral("duedate"));
    double filterFirst = millis([&] { grid.setColumnFilter(sn, QStringLiteral("AB1")); });
    const int filtered = grid.visibleRowCount();
    // The second lambda clears the filter, so each repeat has to filter again from all rows.
    const double filterAgain = median([&] { grid.setColumnFilter(sn, QStringLiteral("AB1")); },
                                      [&] { grid.setColumnFilter(sn, QString()); });
    grid.clearFilter();
    const double sortFirst = millis([&] { grid.sortByColumn(due, Qt::AscendingOrder); });
    // Sorting descending, with the sort cleared between repeats, keeps each repeat a real reorder.
    const double sortAgain = median([&] { grid.sortByColumn(due, Qt::DescendingOrder); },
                                    [&] { grid.clearSorting(); });
    // No reset lambda is given: each repeat paints the same grid, with any filter and sort already
    // cleared.
    const double repaint = median([&] { paint(grid); });
    // Filtering and then sorting, with both cleared between repeats. This is set beside the fourth
    // sqlite3 query, which filters and orders in one statement.
    const double both = median([&] {
        grid.setColumnFilter(sn, QStringLiteral("AB1"));
        grid.sortByColumn(due, Qt::AscendingOrder);
    }, [&] { grid.clearFilter(); grid.clearSorting(); });

    // Same four queries as the other grid benchmark, in the order the table prints them.
    const QStringList cli = sqliteTimes(path, {QStringLiteral("SELECT * FROM gagemaster;"),
                                               QStringLiteral("SELECT * FROM gagemaster WHERE gagesn LIKE 'AB1%';"),
                                               QStringLiteral("SELECT * FROM gagemaster ORDER BY duedate;"),
                                               QStringLiteral("SELECT * FROM gagemaster WHERE gagesn LIKE 'AB1%' ORDER BY duedate;")});
    // Shows "n/a" where the tool gave fewer timings, for example when sqlite3 is missing.
    auto cliAt = [&cli](int i) { return cli.value(i, QStringLiteral("n/a")); };

    // columnCount is cast to long long to match %lld.
    std::printf("GridView over %d rows, %lld columns (file made in %.0f ms)\n", rows, (long long)model->columnCount(), made);
    std::printf("%-44s %10s %12s\n", "step", "grid ms", "sqlite3 ms");
    std::printf("%-44s %10.1f %12s\n", "read whole result into the model", read, qPrintable(cliAt(0)));
    std::printf("%-44s %10.1f %12s\n", "show (set model, lay out, first paint)", shown, "");
    std::printf("%-44s %10.1f %12s\n", "filter gagesn begins with AB1 (first, keys)", filterFirst, qPrintable(cliAt(1)));
    std::printf("%-44s %10.1f %12s\n", "filter gagesn begins with AB1 (again)", filterAgain, "");
    std::printf("%-44s %10.1f %12s\n", "sort by duedate (first, keys)", sortFirst, qPrintable(cliAt(2)));
    std::printf("%-44s %10.1f %12s\n", "sort by duedate (again)", sortAgain, "");
    std::printf("%-44s %10.1f %12s\n", "filter and sort together", both, qPrintable(cliAt(3)));
    std::printf("%-44s %10.1f %12s\n", "repaint of the visible rows", repaint, "");
    std::printf("rows after filter: %d\n", filtered);
    return 0;
}
