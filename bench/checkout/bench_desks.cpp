// Four desks started at the same moment on one database, each a process of its own running the program's login and
// check-out and check-in commands with the check-out log on, each command begun while a read of the gage table is
// still open (on the server calibration saves of the same gages between them): commands per second from the start to
// the last desk's end, and how many were refused after waiting their turn. The desks are those of the several-desks
// test (tests/app/checkout/DeskRun.h). On the SQLite file, and on MariaDB when a server is running.
// Run by hand: build/bench/checkout/bench_desks [commands per desk] [rounds]
// MariaDB: start the test fixture (ctest -R mariadb_start) and run with the test environment set:
//   TARNWICK_MARIADB_DSN=build/mariadb-fixture/mariadb.dsn ODBCSYSINI=build/odbc ODBCINI=build/odbc/odbc.ini
#include "../../tests/app/checkout/DeskRun.h"
#include "../../tests/platform/db/TestBackends.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kDesks = 4;

struct Round
{
    double perSecond = 0;
    int commands = 0, refused = 0;
    QString problem;
};

Round runRound(const QString &backend, const QString &dir, Connection &db, int commands, bool calibrations, int round)
{
    desks::resetDatabase(db, desks::logPathIn(dir));
    const QString go = dir + QStringLiteral("/go-%1-%2").arg(backend).arg(round);
    std::vector<std::unique_ptr<QProcess>> children;
    QStringList outputs;
    for (int desk = 0; desk < kDesks; ++desk) {
        const QString out = dir + QStringLiteral("/desk-%1-%2-%3.txt").arg(backend).arg(round).arg(desk);
        outputs << out;
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--desk-child"), backend, dir, QString::number(desk), go, out,
                      QString::number(commands), calibrations ? QStringLiteral("1") : QStringLiteral("0")});
        child->waitForStarted();
        children.push_back(std::move(child));
    }
    QElapsedTimer clock;
    desks::touch(go);
    clock.start();
    for (auto &child : children)
        child->waitForFinished(600000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    desks::Tally tally;
    Round result;
    for (const QString &out : std::as_const(outputs))
        if (!desks::readDeskOutput(out, &tally))
            result.problem = tally.problem;
    result.commands = tally.commands;
    result.refused = int(tally.refusals.size());
    result.perSecond = tally.commands / seconds;
    return result;
}

void runBackend(const QString &backend, int commands, int rounds)
{
    QTemporaryDir dir;
    Connection db;
    QString why;
    if (!testdb::openBackend(backend, db, dir.path(), &why)) {
        std::printf("%-8s not run: %s\n", qPrintable(backend), qPrintable(why));
        return;
    }
    desks::fillDatabase(db);
    testdb::makeSqliteFile(desks::logPathIn(dir.path()),
                           testdb::schemaStatements(QStringLiteral("checkout-schema.sql"), false));
    const bool calibrations = backend == QLatin1String("mariadb");
    std::vector<Round> done;
    for (int round = 0; round < rounds; ++round) {
        done.push_back(runRound(backend, dir.path(), db, commands, calibrations, round));
        if (!done.back().problem.isEmpty())
            std::printf("%-8s round %d broke the rules: %s\n", qPrintable(backend), round + 1,
                        qPrintable(done.back().problem));
    }
    std::sort(done.begin(), done.end(), [](const Round &a, const Round &b) { return a.perSecond < b.perSecond; });
    const Round &median = done[done.size() / 2];
    int refused = 0, all = 0;
    for (const Round &r : done) {
        refused += r.refused;
        all += r.commands;
    }
    std::printf("%-8s %d desks x %d commands%s, median of %d rounds: %.1f commands/s; refused %d of %d\n",
                qPrintable(backend), kDesks, commands, calibrations ? " (every 4th a calibration save)" : "",
                rounds, median.perSecond, refused, all);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 9 && std::strcmp(argv[1], "--desk-child") == 0) {
        const QStringList args = app.arguments();
        return desks::runDesk(args.at(2), args.at(3), args.at(4).toInt(), args.at(5), args.at(6), args.at(7).toInt(),
                              args.at(8) == QLatin1String("1"));
    }
    const int commands = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    for (const char *backend : {"sqlite", "mariadb"})
        runBackend(QString::fromLatin1(backend), commands, rounds);
    return 0;
}
