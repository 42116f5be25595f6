// Two desks run check-out, check-in and status commands over the same gages at the same time, each in the order of
// its own grid (one ascending, the other descending), on each back end: no command is refused (a deadlock would
// undo it), and every gage ends as the commands that were done say.
#include "../../platform/db/TestBackends.h"

#include "app/data/CheckOutOperations.h"
#include "platform/db/DbError.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int kGages = 12;
constexpr int kCommandsPerDesk = 400;   // 800 commands in all
constexpr int kStartUses = 5;

struct Desk
{
    int checkOuts = 0;   // check-outs done: each counts one use of every gage
    int done = 0;
    int runAgain = 0;   // done, after the server had undone a try
    QStringList refused;
};

// One desk: its own connection, its gages in its own order; check out, check in, status 4, in turn.
void runDesk(const QString &dir, QVariantList ids, bool descending, std::latch *ready, Desk *desk)
{
    Connection db;
    testdb::openSameDatabase(QStringLiteral(TARNWICK_BACKEND), db, dir);
    if (descending)
        std::reverse(ids.begin(), ids.end());
    ready->arrive_and_wait();
    const TStatusCommand commands[] = {TStatusCommand::CheckOut, TStatusCommand::CheckIn, TStatusCommand::SetStatus};
    for (int i = 0; i < kCommandsPerDesk; ++i) {
        StatusCommandRun run;
        run.command = commands[(i + (descending ? 1 : 0)) % 3];
        run.status = 4;
        run.gageIds = ids;
        run.loginName = QStringLiteral("clerk");
        const StatusCommandResult result = run_status_command(db, run);
        if (result.failed) {
            desk->refused << status_failure_text(result);
            continue;
        }
        ++desk->done;
        if (result.attempts > 1)
            ++desk->runAgain;
        if (run.command == TStatusCommand::CheckOut)
            ++desk->checkOuts;
    }
}

}  // namespace

class TestCheckOutConcurrent : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    Connection db_;

private slots:
    void init()
    {
        QString why;
        if (!testdb::openBackend(QStringLiteral(TARNWICK_BACKEND), db_, dir_.path(), &why))
            QSKIP(qPrintable(why));
    }
    void cleanup() { db_.close(); }

    void oppositeOrdersNeverRefused()
    {
        QVariantList ids;
        for (int g = 0; g < kGages; ++g) {
            db_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, checkedout, UsesSinceCalibration)"
                                    " VALUES (?, 0, ?)"),
                     {QStringLiteral("D-%1").arg(g), kStartUses});
            ids << db_.scalar(QStringLiteral("SELECT MAX(gage_id) FROM gagemaster"));
        }
        std::vector<Desk> desks(2);
        std::latch ready(2);
        std::vector<std::thread> threads;
        for (int d = 0; d < 2; ++d)
            threads.emplace_back(runDesk, dir_.path(), ids, d == 1, &ready, &desks[size_t(d)]);
        for (std::thread &t : threads)
            t.join();

        const int refused = int(desks[0].refused.size() + desks[1].refused.size());
        qInfo("%d commands: %d done (%d of them run again), %d refused", 2 * kCommandsPerDesk,
              desks[0].done + desks[1].done, desks[0].runAgain + desks[1].runAgain, refused);
        QVERIFY2(refused == 0, qPrintable((desks[0].refused + desks[1].refused).mid(0, 3).join(QLatin1Char('\n'))));
        // Every check-out counted one use of every gage, none twice and none lost.
        const int checkOuts = desks[0].checkOuts + desks[1].checkOuts;
        for (const QVariant &id : std::as_const(ids))
            QCOMPARE(db_.scalar(QStringLiteral("SELECT UsesSinceCalibration FROM gagemaster WHERE gage_id = ?"), {id})
                         .toInt(),
                     kStartUses + checkOuts);
        // Each command changed all its gages in one commit: they all hold the same status.
        QCOMPARE(db_.scalar(QStringLiteral("SELECT COUNT(DISTINCT checkedout) FROM gagemaster")).toInt(), 1);
    }

    // Another desk holds a gage's lock while a command waits for it longer than the server lets a lock wait: the
    // server gives up the wait before anything was done, and the command runs again from its start, so the other
    // desk letting go while the second try waits is soon enough. A desk that never lets go has the command refused
    // after the third try, with nothing changed.
    void lockWaitRunsAgain_data()
    {
        QTest::addColumn<bool>("letsGo");
        QTest::newRow("lets go during the second try") << true;
        QTest::newRow("never lets go") << false;
    }
    void lockWaitRunsAgain()
    {
        QFETCH(bool, letsGo);
        if (!db_.isMySql())
            QSKIP("the SQLite file has no row locks: its busy timeout waits for the whole file");
        QVariantList ids;
        for (int g = 0; g < 3; ++g) {
            db_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, checkedout, UsesSinceCalibration)"
                                    " VALUES (?, 0, 0)"),
                     {QStringLiteral("W-%1").arg(g)});
            ids << db_.scalar(QStringLiteral("SELECT MAX(gage_id) FROM gagemaster"));
        }
        db_.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));

        // The other desk: holds the middle gage; lets go once the command waits in another try (its locking
        // statement seen running for a shorter time than before), or when the command has ended.
        std::atomic<bool> ended{false};
        std::latch holding(1);
        QString otherError;
        std::thread otherDesk([&] {
            Connection other;
            testdb::openSameDatabase(QStringLiteral(TARNWICK_BACKEND), other, dir_.path());
            try {
                other.beginTransaction();
                other.exec(QStringLiteral("UPDATE gagemaster SET frequency = 7 WHERE gage_id = ?"), {ids[1]});
                holding.count_down();
                double lastTime = -1;
                bool tryAgainSeen = false;
                while (!ended && !(letsGo && tryAgainSeen)) {
                    QSqlQuery q = other.select(QStringLiteral("SELECT TIME_MS FROM information_schema.PROCESSLIST"
                                                              " WHERE ID <> CONNECTION_ID() AND INFO LIKE ?"),
                                               {QStringLiteral("%gage_id IN%FOR UPDATE%")});
                    if (q.next()) {
                        const double time = q.value(0).toDouble();
                        tryAgainSeen = tryAgainSeen || (lastTime >= 0 && time < lastTime);
                        lastTime = time;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                other.commit();
            } catch (const DbError &e) {
                otherError = e.message();
                holding.count_down();
            }
        });
        holding.wait();
        StatusCommandRun run;
        run.command = TStatusCommand::CheckOut;
        run.gageIds = ids;
        const StatusCommandResult result = run_status_command(db_, run);
        ended = true;
        otherDesk.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));

        const int out = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM gagemaster WHERE checkedout = 1")).toInt();
        const int uses = db_.scalar(QStringLiteral("SELECT SUM(UsesSinceCalibration) FROM gagemaster")).toInt();
        if (letsGo) {
            QVERIFY2(!result.failed, qPrintable(result.error));
            QVERIFY(result.attempts >= 2);
            QCOMPARE(out, 3);
            QCOMPARE(uses, 3);   // once each: the tries the server gave up left nothing behind
        } else {
            QVERIFY(result.failed);
            QCOMPARE(result.failedId, 0);
            QCOMPARE(result.attempts, 3);
            QVERIFY2(status_failure_text(result).contains(QStringLiteral("(tried 3 times)")),
                     qPrintable(status_failure_text(result)));
            QCOMPARE(out, 0);
            QCOMPARE(uses, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestCheckOutConcurrent)
#include "tst_checkout_concurrent.moc"
