// Two desks run check-out, check-in and status commands over the same gages at the same time, each in the order of
// its own grid (one ascending, the other descending), on each back end: no command is refused (a deadlock would
// undo it), and every gage ends as the commands that were done say.
#include "../../platform/db/TestBackends.h"

#include "app/data/CheckOutOperations.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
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
            db_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, checkedout, UsesSinceCalibration) VALUES (?, 0, ?)"),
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
        qInfo("%d commands: %d done, %d refused", 2 * kCommandsPerDesk, desks[0].done + desks[1].done, refused);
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
};

QTEST_GUILESS_MAIN(TestCheckOutConcurrent)
#include "tst_checkout_concurrent.moc"
