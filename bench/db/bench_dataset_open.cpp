// Opening gages, each in a FRESH process, against the sqlite3 command-line tool on the same file:
//   open    a Dataset of every gage (SELECT *), process start to rows read  vs  `sqlite3 file "SELECT * ..."`
//   start   the program's own start (data module, main window, login, Overdue page painted), process start to shown
//   memos   the same start with the first 8 gages holding a memo of 1 MB each  vs  the start without
//   memory  resident memory of the started program with every gage open
// Each figure is the median of several runs; the first open of a process is what a user waits for, so every run
// is a new process (the parent runs this same executable as its child).
// Run: build-rel/bench/db/bench_dataset_open [gages]   (build-rel: a Release build)
#include "BenchProcesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int memoGages = 8;

// A common documents folder with the program's folder, its settings and a database of `rows` gages.
bool makeFolder(const QTemporaryDir &dir, int rows, int memos, QString *database)
{
    const QString folder = dir.path() + QStringLiteral("/Orvane/Tarnwick/");
    QDir().mkpath(folder);
    *database = folder + QStringLiteral("gages.mdb");
    return bench::makeSqliteDatabase(*database, rows, memos)
        && bench::writeSettings(folder, "Database=gages.mdb\r\nDatabaseType=0\r\nOverDueTime=1\r\n");
}

}  // namespace

int main(int argc, char **argv)
{
    if (const int child = bench::runChildIfAsked(argc, argv); child >= 0)
        return child;

    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir plain, withMemos;
    QString path, memoPath;
    if (!makeFolder(plain, rows, 0, &path) || !makeFolder(withMemos, rows, memoGages, &memoPath)) {
        std::fprintf(stderr, "cannot make the database\n");
        return 1;
    }

    const QString self = QCoreApplication::applicationFilePath();
    using bench::medianOf;
    const bench::Run open = medianOf(self, {QStringLiteral("--open"), path}, true);
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const bench::Run tool = sqlite3.isEmpty()
        ? bench::Run{}
        : medianOf(sqlite3, {path, QStringLiteral("SELECT * FROM gagemaster")}, false);
    const bench::Run start = medianOf(self, {QStringLiteral("--start"), plain.path()}, true);
    const bench::Run memoStart = medianOf(self, {QStringLiteral("--start"), withMemos.path()}, true);

    std::printf("%d gages; each figure the median of %d fresh processes\n", rows, bench::runs);
    std::printf("%-52s %9s %9s %7s %s\n", "work", "Tarnwick", "sqlite3", "ratio", "goal");
    if (tool.ms > 0)
        std::printf("%-52s %7.0fms %7.0fms %6.2fx %s\n", "open every gage, fresh process (SELECT *)", open.ms, tool.ms,
                    open.ms / tool.ms, "<= 2x");
    else
        std::printf("%-52s %7.0fms %9s %7s\n", "open every gage, fresh process (SELECT *)", open.ms, "n/a", "");
    std::printf("%-52s %7.0fms %9s %7s %s\n", "start to the Overdue page shown", start.ms, "", "", "< 700 ms");
    std::printf("%-52s %7.0fms %9s %6.2fx %s\n", "the same start, 8 gages with a 1 MB memo each", memoStart.ms, "",
                memoStart.ms / start.ms, "vs no memos");
    std::printf("%-52s %7.0fMB %9s %7s %s\n", "resident memory, started with every gage open", start.rssKb / 1024.0,
                "", "", "< 150 MB");
    std::printf("(rows read: %ld; overdue rows shown: %ld, with memos %ld; resident after the open alone: %.0f MB)\n",
                open.value, start.value, memoStart.value, open.rssKb / 1024.0);
    return 0;
}
