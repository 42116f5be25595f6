// Opening gages, each in a FRESH process, against the sqlite3 command-line tool on the same file:
//   open    a Dataset of every gage (SELECT *), process start to rows read  vs  `sqlite3 file "SELECT * ..."`
//   start   the program's own start (data module, main window, login, Overdue page painted), process start to shown
//   memory  resident memory of the started program with every gage open
// Each figure is the median of several runs; the first open of a process is what a user waits for, so every run
// is a new process (the parent runs this same executable as its child).
// Run: build-rel/bench/db/bench_dataset_open [gages]   (build-rel: a Release build)
#include "app/ui/MainUnit.h"
#include "app/ui/Startup.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/grid/GridView.h"
#include "platform/security/LoginDialog.h"
#include "platform/system/MessageSeam.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int runs = 5;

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
        "'Calibrated by the lab; certificate on file.' FROM n;"
        "INSERT INTO users (loginname, fullname, password, enabled) VALUES ('bench', 'bench', '', -1);"
        "INSERT INTO useraccess (username, permission) SELECT 'bench', permission FROM permissions;")
                                .arg(rows)
                                .toUtf8();
    const bool ok = sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The child's report, then an exit without tearing down: the parent times start to this line.
[[noreturn]] void report(long value)
{
    std::printf("done %ld %ld\n", value, residentKb());
    std::fflush(stdout);
    _exit(0);
}

int childOpen(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Connection connection;
    QString error;
    if (!connection.openSqliteFile(QString::fromLocal8Bit(argv[2]), &error))
        qFatal("%s", qPrintable(error));
    Dataset ds;
    ds.setConnection(&connection);
    ds.setTableName(QStringLiteral("gagemaster"));
    ds.open();
    report(ds.recordCount());
}

int childStart(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TARNWICK_COMMON_DOCUMENTS", argv[2]);
    QApplication app(argc, argv);
    seam::setAnswerer([](const seam::Question &q, QString *) {
        std::fprintf(stderr, "message: %s %s\n", qPrintable(q.title), qPrintable(q.body));
        return 1;
    });
    LoginDialog::setAnswerer([](QString *user, QString *password) {
        *user = QStringLiteral("bench");
        password->clear();
        return true;
    });
    const StartResult start = start_application({QStringLiteral("tarnwick")}, StartReading::OverdueFirst);
    if (start.quit)
        qFatal("the start ended");
    MainForm->show();
    QApplication::processEvents();
    // Shown means painted: the Overdue grid's rows are on the screen.
    MainForm->cxOverdueGridDBTableView1->treeView()->viewport()->grab();
    // To look at what was shown: TARNWICK_BENCH_GRAB=<file.png> saves the window (that run's time counts it).
    if (const QString file = qEnvironmentVariable("TARNWICK_BENCH_GRAB"); !file.isEmpty())
        MainForm->grab().save(file);
    report(MainForm->cxOverdueGridDBTableView1->model()->rowCount());
}

struct Run
{
    double ms = 0;
    long value = 0, rssKb = 0;
};

Run runChild(const QString &program, const QStringList &arguments, bool ownReport)
{
    QProcess p;
    if (!ownReport)
        p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, arguments);
    Run r;
    if (ownReport) {
        while (!p.canReadLine() && p.waitForReadyRead(60000)) {
        }
        r.ms = t.nsecsElapsed() / 1e6;
        const QList<QByteArray> words = p.readLine().trimmed().split(' ');
        r.value = words.value(1).toLong();
        r.rssKb = words.value(2).toLong();
        p.waitForFinished(60000);
    } else {
        p.waitForFinished(-1);
        r.ms = t.nsecsElapsed() / 1e6;
    }
    return r;
}

Run medianOf(const QString &program, const QStringList &arguments, bool ownReport)
{
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(runChild(program, arguments, ownReport));
    std::sort(all.begin(), all.end(), [](const Run &a, const Run &b) { return a.ms < b.ms; });
    return all[all.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--open") == 0)
        return childOpen(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--start") == 0)
        return childStart(argc, argv);

    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Orvane/Tarnwick/");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("gages.mdb");
    QFile ini(folder + QStringLiteral("Tarnwick.ini"));
    if (!makeDatabase(path, rows) || !ini.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot make the database\n");
        return 1;
    }
    ini.write("[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\nOverDueTime=1\r\n");
    ini.close();

    const QString self = QCoreApplication::applicationFilePath();
    const Run open = medianOf(self, {QStringLiteral("--open"), path}, true);
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const Run tool = sqlite3.isEmpty() ? Run{}
                                       : medianOf(sqlite3, {path, QStringLiteral("SELECT * FROM gagemaster")}, false);
    const Run start = medianOf(self, {QStringLiteral("--start"), dir.path()}, true);

    std::printf("%d gages; each figure the median of %d fresh processes\n", rows, runs);
    std::printf("%-52s %9s %9s %7s %s\n", "work", "Tarnwick", "sqlite3", "ratio", "goal");
    if (tool.ms > 0)
        std::printf("%-52s %7.0fms %7.0fms %6.2fx %s\n", "open every gage, fresh process (SELECT *)", open.ms, tool.ms,
                    open.ms / tool.ms, "<= 2x");
    else
        std::printf("%-52s %7.0fms %9s %7s\n", "open every gage, fresh process (SELECT *)", open.ms, "n/a", "");
    std::printf("%-52s %7.0fms %9s %7s %s\n", "start to the Overdue page shown", start.ms, "", "", "< 700 ms");
    std::printf("%-52s %7.0fMB %9s %7s %s\n", "resident memory, started with every gage open", start.rssKb / 1024.0,
                "", "", "< 150 MB");
    std::printf("(rows read: %ld; overdue rows shown: %ld; resident after the open alone: %.0f MB)\n", open.value,
                start.value, open.rssKb / 1024.0);
    return 0;
}
