// The server path: 100,000 gages on a private MariaDB server (started by tools/mariadb-fixture, 127.0.0.1 only),
// read through ODBC, each figure from the start of a FRESH process:
//   open    a Dataset of every gage (SELECT *) through the file DSN  vs  the `mariadb` client reading the same rows
//           (SELECT *, batch output to /dev/null, over TCP like the driver); beside it the same rows read cell by
//           cell through Qt's driver, as every dataset read them before they came in blocks
//   start   the program's start to the Overdue page painted on that server  vs  the same start on an SQLite file
//           holding the same gages
// Each figure is the median of several runs. The server is stopped and its folder removed at the end.
// Run: build-rel/bench/db/bench_mariadb_open [gages]   (build-rel: a Release build; needs MariaDB and its ODBC driver)
#include "BenchProcesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

QString fixture() { return QStringLiteral(TARNWICK_SOURCE_DIR_BENCH "/tools/mariadb-fixture"); }

bool run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The server's values from the fixture's file DSN.
QString dsnValue(const QString &dsn, const QString &key)
{
    QFile f(dsn);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && QString::fromUtf8(line.left(eq)).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(line.mid(eq + 1)).trimmed();
    }
    return {};
}

// The client's settings, password included, in a file only this user can read (never on a command line).
bool writeClientOptions(const QString &path, const QString &dsn)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString text = QStringLiteral("[mysql]\nhost=127.0.0.1\nport=%1\nuser=%2\npassword=%3\ndatabase=%4\n")
                             .arg(dsnValue(dsn, QStringLiteral("PORT")), dsnValue(dsn, QStringLiteral("UID")),
                                  dsnValue(dsn, QStringLiteral("PWD")), dsnValue(dsn, QStringLiteral("DATABASE")));
    return f.write(text.toUtf8()) > 0;
}

struct Server
{
    QString dir;
    ~Server()
    {
        if (!dir.isEmpty())
            run(fixture(), {QStringLiteral("stop"), dir});
    }
};

}  // namespace

int main(int argc, char **argv)
{
    if (const int child = bench::runChildIfAsked(argc, argv); child >= 0)
        return child;

    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    QTemporaryDir dir;
    if (client.isEmpty() || !dir.isValid()) {
        std::fprintf(stderr, "the mariadb client is not installed (tools/install-deps)\n");
        return 1;
    }
    Server server;
    const QString serverDir = dir.path() + QStringLiteral("/server");
    if (!run(fixture(), {QStringLiteral("start"), serverDir, QStringLiteral("MariaDB Unicode")})
        || QFile::exists(serverDir + QStringLiteral("/skipped"))) {
        std::fprintf(stderr, "cannot start a MariaDB server (tools/mariadb-fixture)\n");
        return 1;
    }
    server.dir = serverDir;
    const QString dsn = serverDir + QStringLiteral("/mariadb.dsn");
    const QString options = dir.path() + QStringLiteral("/client.cnf");
    const QByteArray fill = bench::schemaStatements(true).join(QStringLiteral(";\n")).toUtf8() + ";\n"
        + bench::fillStatements(rows, 0, true);
    if (!writeClientOptions(options, dsn)
        || !run(client, {QStringLiteral("--defaults-file=") + options, QStringLiteral("--max-allowed-packet=64M")},
                fill)) {
        std::fprintf(stderr, "cannot fill the server\n");
        return 1;
    }

    // The same gages on an SQLite file, and a common documents folder for each start.
    const QString sqliteFolder = dir.path() + QStringLiteral("/sqlite/Orvane/Tarnwick");
    const QString serverFolder = dir.path() + QStringLiteral("/server-start/Orvane/Tarnwick");
    QDir().mkpath(sqliteFolder);
    QDir().mkpath(serverFolder);
    if (!bench::makeSqliteDatabase(sqliteFolder + QStringLiteral("/gages.mdb"), rows, 0)
        || !bench::writeSettings(sqliteFolder, "Database=gages.mdb\r\nDatabaseType=0\r\nOverDueTime=1\r\n")
        || !bench::writeSettings(serverFolder, "DatabaseType=1\r\nDSNFile=" + dsn.toUtf8() + "\r\nOverDueTime=1\r\n")) {
        std::fprintf(stderr, "cannot make the SQLite file\n");
        return 1;
    }

    const QString self = QCoreApplication::applicationFilePath();
    using bench::medianOf;
    const bench::Run open = medianOf(self, {QStringLiteral("--open-dsn"), dsn}, true);
    const bench::Run driver = medianOf(self, {QStringLiteral("--open-dsn-driver"), dsn}, true);
    const bench::Run tool = medianOf(client, {QStringLiteral("--defaults-file=") + options, QStringLiteral("--batch"),
                                              QStringLiteral("--execute=SELECT * FROM gagemaster")},
                                     false);
    const bench::Run start = medianOf(self, {QStringLiteral("--start"), dir.path() + QStringLiteral("/server-start")},
                                      true);
    const bench::Run fileStart = medianOf(self, {QStringLiteral("--start"), dir.path() + QStringLiteral("/sqlite")},
                                          true);

    std::printf("%d gages on MariaDB through ODBC; each figure the median of %d fresh processes\n", rows, bench::runs);
    std::printf("%-48s %9s %9s %7s %s\n", "work", "Tarnwick", "peer", "ratio", "goal");
    std::printf("%-48s %7.0fms %7.0fms %6.2fx %s\n", "open every gage (SELECT *) / mariadb client", open.ms, tool.ms,
                open.ms / tool.ms, "<= 2x");
    std::printf("%-48s %7.0fms %7.0fms %6.2fx %s\n", "  the same rows cell by cell through Qt's driver", driver.ms,
                tool.ms, driver.ms / tool.ms, "(as before)");
    std::printf("%-48s %7.0fms %7.0fms %6.2fx %s\n", "start to the Overdue page / same on SQLite file", start.ms,
                fileStart.ms, start.ms / fileStart.ms, "<= 2x");
    std::printf("(rows read: %ld; overdue rows shown: %ld on MariaDB, %ld on the file)\n", open.value, start.value,
                fileStart.value);
    return 0;
}
