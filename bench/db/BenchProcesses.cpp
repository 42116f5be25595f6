/*
 * Runs each benchmark child as a mode of this same executable and times it from the parent.
 * runChildIfAsked picks the child from argv. Each child does one job, prints a line of words and
 * leaves through report's _exit. runChild starts a process and stops its clock at the first whole
 * line, or at the exit for a peer whose output is discarded, then reads the value and resident
 * memory from the words; medianOf repeats that runs times. schemaStatements, fillStatements and
 * makeSqliteDatabase build the gage table the children read, in SQLite's or MariaDB's SQL.
 */
#include "BenchProcesses.h"

#include "app/data/DataUnit1.h"
#include "app/ui/MainUnit.h"
#include "app/ui/Startup.h"
#include "platform/db/CompactRow.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/grid/GridView.h"
#include "platform/security/LoginDialog.h"
#include "platform/system/MessageSeam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeView>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

// Resident memory in kB from the VmRSS line: "VmRSS:    98304 kB" loses its six-character label to
// mid(6) and gives its first word, 98304. Returns 0 when the file can't be opened or has no such
// line.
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
    // _exit flushes no stdio buffer, so without this a piped stdout would lose the line.
    std::fflush(stdout);
    _exit(0);
}

// argv[2] is a SQLite file, or a DSN file when dsn is set. A failed open ends in qFatal before any
// line, so the parent's wait ends at the exit with a value and memory of 0.
int childOpen(int argc, char **argv, bool dsn)
{
    QCoreApplication app(argc, argv);
    Connection connection;
    QString error;
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (!(dsn ? connection.openDsnFile(path, &error) : connection.openSqliteFile(path, &error)))
        qFatal("%s", qPrintable(error));
    Dataset ds;
    ds.setConnection(&connection);
    ds.setTableName(QStringLiteral("gagemaster"));
    ds.open();
    report(ds.recordCount());
}

// The gage table read as every dataset read it before the rows came in blocks: row by row and cell by cell through
// Qt's driver (with the texts read as UTF-8), each cell into a compact row.
int childOpenThroughDriver(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Connection connection;
    QString error;
    if (!connection.openDsnFile(QString::fromLocal8Bit(argv[2]), &error))
        qFatal("%s", qPrintable(error));
    QSqlQuery q = connection.select(QStringLiteral("SELECT * FROM gagemaster"));
    const int columns = q.record().count();
    std::vector<CompactRow> rows;
    CompactRow::Writer writer;
    while (q.next()) {
        for (int i = 0; i < columns; ++i) {
            QVariant v = q.value(i);
            // An unsigned 32-bit value is made the signed number of the same bits: 4294967295
            // becomes -1, the value the fill gives active gages.
            if (v.typeId() == QMetaType::UInt)
                v = qint64(qint32(v.toUInt()));
            writer.addVariant(v);
        }
        rows.push_back(writer.take());
    }
    report(long(rows.size()));
}

int childStart(int argc, char **argv)
{
    // Set before QApplication exists: the offscreen platform needs no display, and argv[2] names
    // the common documents folder the program reads its settings from.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TARNWICK_COMMON_DOCUMENTS", argv[2]);
    QApplication app(argc, argv);
    // Every message is answered with 1 and echoed to stderr, so no dialog waits; the parent parses
    // only stdout.
    seam::setAnswerer([](const seam::Question &q, QString *) {
        std::fprintf(stderr, "message: %s %s\n", qPrintable(q.title), qPrintable(q.body));
        return 1;
    });
    // The user "bench" with an empty password, the login fillStatements adds with every
    // permission.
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
    // The parent's time ends at this line; the memory is taken once the rest of every page's gages is held, as it
    // is a moment after the paint.
    std::printf("shown %d\n", MainForm->cxOverdueGridDBTableView1->model()->rowCount());
    // Flushed now so the parent stops its clock at "shown" while this process goes on loading.
    std::fflush(stdout);
    // The second line, "done" with the Overdue table's count and the resident memory, comes only
    // after ensure_loaded; runChild takes the memory from it and the value from the "shown" line.
    DataModule1->ensure_loaded();
    report(DataModule1->OverDueTable.recordCount());
}

}  // namespace

QStringList schemaStatements(bool mysql)
{
    QFile f(QStringLiteral(TARNWICK_SOURCE_DIR_BENCH "/data/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // Comments go before the split so a ';' inside one can't cut a statement.
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    // MariaDB gets its own forms of AUTOINCREMENT, the quoted "order" column and MEMO, and no
    // COLLATE NOCASE.
    if (mysql) {
        text.replace(QStringLiteral("AUTOINCREMENT"), QStringLiteral("AUTO_INCREMENT"));
        text.remove(QStringLiteral(" COLLATE NOCASE"));
        text.replace(QStringLiteral("\"order\""), QStringLiteral("`order`"));
        text.replace(QStringLiteral(" MEMO"), QStringLiteral(" TEXT"));
    }
    QStringList statements;
    for (const QString &s : text.split(QLatin1Char(';')))
        if (!s.trimmed().isEmpty())
            statements << s.trimmed();
    return statements;
}

// Both texts count i from 1 to rows and derive each column from it: i = 14 gives GAGE-000014, due
// 2026-03-15, active 0 (a multiple of 7), checkedout 2, user14 and Tool crib 14.
QByteArray fillStatements(int rows, int memos, bool mysql)
{
    // The same values on both: SQLite's printf and || written with MariaDB's LPAD and CONCAT.
    const QString sqlite = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {rows}) "
        "INSERT INTO gagemaster (gagesn, suffix, duedate, frequency, active, checkedout, GageUser, "
        "UsesSinceCalibration, MaxUses, GageDescription, GageType, GageLocation, gagememo) "
        "SELECT printf('GAGE-%06d', i), '00', printf('2026-%02d-%02d 00:00:00', i % 12 + 1, i % 28 + 1), 12, "
        "CASE WHEN i % 7 = 0 THEN 0 ELSE -1 END, i % 3, 'user' || (i % 50), i % 100, 200, "
        "'Digital caliper 0-150 mm, number ' || i, 'Caliper', 'Tool crib ' || (i % 20), "
        "'Calibrated by the lab; certificate on file.' FROM n;"
        // 52,430 lines of 20 characters: 1 MB.
        "UPDATE gagemaster SET gagememo = replace(hex(zeroblob(26215)), '0', 'Line of the memo.' || char(13, 10)) "
        "WHERE gage_id <= {memos};");
    // MariaDB needs the WITH after INSERT and a higher max_recursive_iterations for the count;
    // REPEAT's 52430 matches the 52430 hex digits of SQLite's zeroblob(26215), each replaced by
    // one line.
    const QString mariadb = QStringLiteral(
        "SET SESSION max_recursive_iterations = 10000000;"
        "INSERT INTO gagemaster (gagesn, suffix, duedate, frequency, active, checkedout, GageUser, "
        "UsesSinceCalibration, MaxUses, GageDescription, GageType, GageLocation, gagememo) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {rows}) "
        "SELECT CONCAT('GAGE-', LPAD(i, 6, '0')), '00', "
        "CONCAT('2026-', LPAD(i % 12 + 1, 2, '0'), '-', LPAD(i % 28 + 1, 2, '0'), ' 00:00:00'), 12, "
        "CASE WHEN i % 7 = 0 THEN 0 ELSE -1 END, i % 3, CONCAT('user', i % 50), i % 100, 200, "
        "CONCAT('Digital caliper 0-150 mm, number ', i), 'Caliper', CONCAT('Tool crib ', i % 20), "
        "'Calibrated by the lab; certificate on file.' FROM n;"
        "UPDATE gagemaster SET gagememo = REPEAT(CONCAT('Line of the memo.', CHAR(13, 10)), 52430) "
        "WHERE gage_id <= {memos};");
    // Added after either fill unchanged; useraccess gets one row per permissions row.
    const QString users = QStringLiteral(
        "INSERT INTO users (loginname, fullname, password, enabled) VALUES ('bench', 'bench', '', -1);"
        "INSERT INTO useraccess (username, permission) SELECT 'bench', permission FROM permissions;");
    // Not QString::arg: printf's %02d would count as a place for it.
    QString fill = mysql ? mariadb : sqlite;
    // Rows 100000 and memos 0 give "WHERE i < 100000" and "WHERE gage_id <= 0".
    fill.replace(QStringLiteral("{rows}"), QString::number(rows)).replace(QStringLiteral("{memos}"), QString::number(memos));
    return (fill + users).toUtf8();
}

bool makeSqliteDatabase(const QString &path, int rows, int memos)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // The split took out every ';', so they are joined back and a last one added; sqlite3_exec
    // runs the whole text in one call.
    const QByteArray schema = schemaStatements(false).join(QStringLiteral(";\n")).toUtf8() + ';';
    // The fill runs only after the schema succeeds; the handle is closed either way.
    const bool ok = sqlite3_exec(db, schema.constData(), nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(db, fillStatements(rows, memos, false).constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

bool writeSettings(const QString &folder, const QByteArray &lines)
{
    QFile ini(folder + QStringLiteral("/Tarnwick.ini"));
    // False when the file can't be opened or nothing is written; the lines follow the header's
    // CRLF.
    return ini.open(QIODevice::WriteOnly) && ini.write("[Tarnwick]\r\n" + lines) > 0;
}

// Every mode needs argv[2]. Each child ends in report or qFatal, so a matched mode never returns
// here; -1 tells main to go on as the parent.
int runChildIfAsked(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--open") == 0)
        return childOpen(argc, argv, false);
    if (argc > 2 && qstrcmp(argv[1], "--open-dsn") == 0)
        return childOpen(argc, argv, true);
    if (argc > 2 && qstrcmp(argv[1], "--open-dsn-driver") == 0)
        return childOpenThroughDriver(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--start") == 0)
        return childStart(argc, argv);
    return -1;
}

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
        // Waits in steps of up to 120 s for a whole line; if the child exits or a wait times out
        // first, the empty line gives a value and memory of 0.
        while (!p.canReadLine() && p.waitForReadyRead(120000)) {
        }
        r.ms = t.nsecsElapsed() / 1e6;
        QList<QByteArray> words = p.readLine().trimmed().split(' ');
        r.value = words.value(1).toLong();
        // "shown 42" then "done 120 98304" gives value 42 and rssKb 98304; an open child's single
        // "done 100000 51200" gives both.
        if (words.value(0) == "shown") {   // a start: the memory comes on the line after, once all is read
            while (!p.canReadLine() && p.waitForReadyRead(120000)) {
            }
            words = p.readLine().trimmed().split(' ');
        }
        r.rssKb = words.value(2).toLong();
        p.waitForFinished(60000);
    } else {
        p.waitForFinished(-1);
        r.ms = t.nsecsElapsed() / 1e6;
    }
    return r;
}

// With runs 9 the fifth run by time is returned whole, so its value and memory are that run's, not
// medians of their own.
Run medianOf(const QString &program, const QStringList &arguments, bool ownReport)
{
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(runChild(program, arguments, ownReport));
    std::sort(all.begin(), all.end(), [](const Run &a, const Run &b) { return a.ms < b.ms; });
    return all[all.size() / 2];
}

}  // namespace bench
