// A check-out of 1,000 gages killed (SIGKILL) in another process while it runs: the database and the check-out
// log hold either none of its gages changed or all of them, each with its log row. The test binary runs the
// check-out itself when started with --check-out-child; the test kills that process at a marker it writes (N gages
// in, or after the command) or after a random delay, then reads the gage database and the log.
#include "../../platform/db/TestBackends.h"

#include "app/data/CheckOutOperations.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kGages = 1000;
constexpr int kAfterCommand = -1;   // the marker comes once the command has returned
constexpr int kNoMarker = 0;        // killed after a random delay

QString logPathIn(const QString &dir)
{
    return dir + QStringLiteral("/CheckedOut.mdb");
}

void writeMarker(const QString &path)
{
    QFile marker(path);
    if (marker.open(QIODevice::WriteOnly))
        marker.write("here");
}

// Waits to be killed; a child the test forgot ends by itself.
[[noreturn]] void waitForTheKill()
{
    for (int i = 0; i < 1200; ++i)
        QThread::msleep(100);
    std::exit(3);
}

// The child: checks out every gage with the log on. `stopAt` > 0 writes the marker after that many gages (the
// transaction still open) and waits; kAfterCommand writes it after the command; kNoMarker just runs.
int runChild(const QString &dir, int stopAt, const QString &marker)
{
    Connection db;
    testdb::openSameDatabase(QStringLiteral(TARNWICK_BACKEND), db, dir);
    StatusCommandRun run;
    run.command = TStatusCommand::CheckOut;
    run.logPath = logPathIn(dir);
    run.loginName = QStringLiteral("clerk");
    QSqlQuery q = db.select(QStringLiteral("SELECT gage_id FROM gagemaster ORDER BY gage_id DESC"));
    while (q.next())
        run.gageIds << q.value(0);
    q.finish();
    int done = 0;
    run.afterGage = [&] {
        if (++done == stopAt) {
            writeMarker(marker);
            waitForTheKill();
        }
    };
    writeMarker(marker + QStringLiteral(".started"));
    const StatusCommandResult result = run_status_command(db, run);
    if (result.failed || result.changed != kGages) {
        std::fprintf(stderr, "child: %d changed, %s\n", result.changed, qPrintable(result.error));
        return 2;
    }
    if (stopAt == kAfterCommand) {
        writeMarker(marker);
        waitForTheKill();
    }
    return 0;
}

}  // namespace

class TestCheckOutCrash : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    Connection db_;

    bool waitForFile(const QString &path, QProcess &child)
    {
        for (int i = 0; i < 6000 && !QFile::exists(path); ++i) {
            if (child.state() == QProcess::NotRunning)
                return QFile::exists(path);
            QThread::msleep(10);
        }
        return QFile::exists(path);
    }

    // The gages checked out (status 1, one use more), and the log's gage numbers.
    QSet<qint64> changedGages()
    {
        QSet<qint64> ids;
        QSqlQuery q = db_.select(QStringLiteral("SELECT gage_id FROM gagemaster WHERE checkedout = 1 AND "
                                                "UsesSinceCalibration = 1"));
        while (q.next())
            ids.insert(q.value(0).toLongLong());
        return ids;
    }
    QList<qint64> loggedGages()
    {
        QList<qint64> ids;
        Connection log;
        if (!log.openSqliteFile(logPathIn(dir_.path())))
            qFatal("the log cannot be opened");
        QSqlQuery q = log.select(QStringLiteral("SELECT GageID FROM GageCheckOut WHERE CheckOutTime IS NOT NULL"));
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }
    void reset()
    {
        db_.exec(QStringLiteral("UPDATE gagemaster SET checkedout = 0, UsesSinceCalibration = 0"));
        Connection log;
        QVERIFY(log.openSqliteFile(logPathIn(dir_.path())));
        log.exec(QStringLiteral("DELETE FROM GageCheckOut"));
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!testdb::openBackend(QStringLiteral(TARNWICK_BACKEND), db_, dir_.path(), &why))
            QSKIP(qPrintable(why));
        db_.beginTransaction();
        for (int i = 1; i <= kGages; ++i)
            db_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, checkedout, UsesSinceCalibration) VALUES (?, 0, 0)"),
                     {QStringLiteral("G-%1").arg(i, 4, 10, QLatin1Char('0'))});
        db_.commit();
        testdb::makeSqliteFile(logPathIn(dir_.path()),
                               testdb::schemaStatements(QStringLiteral("checkout-schema.sql"), false));
    }
    void init() { reset(); }

    void killedCheckOut_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<QString>("want");   // "none", "all" or "either"
        QTest::newRow("at the first gage") << 1 << "none";
        QTest::newRow("500 gages in") << 500 << "none";
        QTest::newRow("after the last gage, before the commit") << kGages << "none";
        QTest::newRow("after the command") << kAfterCommand << "all";
        for (int round = 1; round <= 4; ++round)
            QTest::addRow("at a random moment, %d", round) << kNoMarker << "either";
    }
    void killedCheckOut()
    {
        QFETCH(int, stopAt);
        QFETCH(QString, want);
        const QString marker = dir_.filePath(QStringLiteral("marker-%1").arg(QString::number(qHash(QString::fromUtf8(QTest::currentDataTag())))));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--check-out-child"), dir_.path(), QString::number(stopAt), marker});
        QVERIFY(child.waitForStarted());
        if (stopAt == kNoMarker) {
            QVERIFY(waitForFile(marker + QStringLiteral(".started"), child));
            QThread::msleep(QRandomGenerator::global()->bounded(400));
        } else {
            QVERIFY2(waitForFile(marker, child), "the child ended before its marker");
        }
        child.kill();   // SIGKILL: no cleanup of any kind in the child
        QVERIFY(child.waitForFinished());
        if (stopAt != kNoMarker)
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QSet<qint64> changed = changedGages();
        const QList<qint64> logged = loggedGages();
        const QSet<qint64> loggedSet(logged.cbegin(), logged.cend());
        QCOMPARE(loggedSet.size(), logged.size());   // one row per gage
        if (want == QLatin1String("none"))
            QCOMPARE(changed.size(), 0);
        else if (want == QLatin1String("all"))
            QCOMPARE(changed.size(), kGages);
        else
            QVERIFY2(changed.isEmpty() || changed.size() == kGages, qPrintable(QString::number(changed.size())));
#ifdef TARNWICK_BACKEND_SQLITE
        // One commit over both files: each changed gage has its log row, and no row is without its gage.
        QCOMPARE(loggedSet, changed);
#else
        // The server's commit comes first and the log file's right after it: a kill between the two leaves the
        // gages changed without their rows, never a row without its gage, never part of the rows.
        QVERIFY(logged.isEmpty() || loggedSet == changed);
        if (want != QLatin1String("either"))
            QCOMPARE(loggedSet, changed);
#endif
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--check-out-child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt(),
                        QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    TestCheckOutCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_checkout_crash.moc"
