// Several clients at once on one database (TARNWICK_BACKEND), each a thread with its own connection and dataset:
// they count uses in SQL and raise a number by reading, editing and posting it, on a few shared gages. Afterwards
// every gage holds exactly what the operations that reported success added: no update was lost.
#include "TestBackends.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int clients = 4;
constexpr int operationsPerClient = 200;
constexpr int gages = 20;
constexpr int transactionsPerClient = 40;

struct Tally
{
    std::vector<int> uses = std::vector<int>(gages);        // successful counts per gage
    std::vector<int> raised = std::vector<int>(gages);      // successful read-edit-post raises per gage
    int refused = 0;                                        // posts refused: another client changed the row
    QStringList errors;                                     // anything else
};

// One client: a connection of its own, the gage table read once and refreshed only now and then, so its values are
// often stale when it posts.
void runClient(const QString &backend, const QString &dir, const QList<qint64> &ids, int seed, std::latch *ready,
               Tally *tally)
{
    Connection c;
    testdb::openSameDatabase(backend, c, dir);
    Dataset ds;
    ds.setConnection(&c);
    ds.setTableName(QStringLiteral("gagemaster"));
    ds.open();
    ready->arrive_and_wait();   // all clients start together
    QRandomGenerator random(seed);
    for (int op = 0; op < operationsPerClient; ++op) {
        const int gage = random.bounded(gages);
        try {
            if (random.bounded(4) == 0)
                ds.refresh();
            if (!ds.locate(QStringLiteral("gage_id"), {ids[gage]}))
                throw DbError(QStringLiteral("gage %1 not found").arg(ids[gage]));
            if (op % 2 == 0) {
                ds.incrementField(QStringLiteral("UsesSinceCalibration"));
                ++tally->uses[size_t(gage)];
            } else {
                ds.edit();
                Field frequency = ds.fieldByName(QStringLiteral("frequency"));
                frequency.setAsInteger(frequency.asInteger() + 1);
                ds.post();
                ++tally->raised[size_t(gage)];
            }
        } catch (const DbError &e) {
            if (!e.message().contains(QStringLiteral("Another user changed or deleted this record"))) {
                tally->errors << e.message();
                ds.cancel();
                continue;
            }
            ++tally->refused;
            ds.cancel();
            try {
                ds.refresh();
            } catch (const DbError &again) {
                tally->errors << again.message();
            }
        }
    }
}

// One client of transactions that read before they write, as a calibration save does: each waits for the others'
// writes instead of failing.
void runReadThenWrite(const QString &backend, const QString &dir, qint64 gage, std::latch *ready, QStringList *errors)
{
    Connection c;
    testdb::openSameDatabase(backend, c, dir);
    ready->arrive_and_wait();
    for (int op = 0; op < transactionsPerClient; ++op) {
        try {
            c.beginTransaction();
            // A server needs the read to hold the row (as the calibration save does); SQLite's transaction holds
            // the whole file from its start.
            const QString lock = c.isMySql() ? QStringLiteral(" FOR UPDATE") : QString();
            const int uses = c.scalar(QStringLiteral("SELECT UsesSinceCalibration FROM gagemaster WHERE gage_id = ?")
                                          + lock, {gage}).toInt();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));   // another client's turn to start
            c.exec(QStringLiteral("UPDATE gagemaster SET UsesSinceCalibration = ? WHERE gage_id = ?"), {uses + 1, gage});
            c.commit();
        } catch (const DbError &e) {
            *errors << e.message();
            try {
                c.rollback();
            } catch (const DbError &) {
            }
        }
    }
}

}  // namespace

class TestLostUpdates : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    Connection c_;
    QString backend_ = QStringLiteral(TARNWICK_BACKEND);

private slots:
    void initTestCase()
    {
        QString why;
        if (!testdb::openBackend(backend_, c_, dir_.path(), &why))
            QSKIP(qPrintable(why));
    }

    void noUpdateIsLost()
    {
        c_.exec(QStringLiteral("DELETE FROM gagemaster"));
        QList<qint64> ids;
        for (int g = 0; g < gages; ++g) {
            c_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, frequency, UsesSinceCalibration) VALUES (?, 0, 0)"),
                    {QStringLiteral("S-%1").arg(g)});
            ids << c_.scalar(QStringLiteral("SELECT gage_id FROM gagemaster WHERE gagesn = ?"),
                             {QStringLiteral("S-%1").arg(g)}).toLongLong();
        }
        QElapsedTimer timer;
        timer.start();
        std::vector<Tally> tallies(clients);
        std::vector<std::thread> threads;
        std::latch ready(clients);
        for (int i = 0; i < clients; ++i)
            threads.emplace_back(runClient, backend_, dir_.path(), ids, 1000 + i, &ready, &tallies[size_t(i)]);
        for (std::thread &t : threads)
            t.join();

        int refused = 0, succeeded = 0;
        for (const Tally &t : tallies) {
            QVERIFY2(t.errors.isEmpty(), qPrintable(t.errors.join(QLatin1Char('\n'))));
            refused += t.refused;
        }
        for (int g = 0; g < gages; ++g) {
            int uses = 0, raised = 0;
            for (const Tally &t : tallies) {
                uses += t.uses[size_t(g)];
                raised += t.raised[size_t(g)];
            }
            succeeded += uses + raised;
            const QVariantList stored{
                c_.scalar(QStringLiteral("SELECT UsesSinceCalibration FROM gagemaster WHERE gage_id = ?"), {ids[g]}),
                c_.scalar(QStringLiteral("SELECT frequency FROM gagemaster WHERE gage_id = ?"), {ids[g]})};
            QCOMPARE(stored[0].toInt(), uses);
            QCOMPARE(stored[1].toInt(), raised);
        }
        QCOMPARE(succeeded + refused, clients * operationsPerClient);
        qInfo("%d operations in %lld ms: %d succeeded, %d refused as changed by another client, 0 lost",
              clients * operationsPerClient, timer.elapsed(), succeeded, refused);
    }

    // Transactions that read, then write the value they read: none fails for the others' locks, none is lost.
    void readThenWriteTransactionsWait()
    {
        c_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, frequency, UsesSinceCalibration) VALUES ('RW-1', 0, 0)"));
        const qint64 gage = c_.scalar(QStringLiteral("SELECT gage_id FROM gagemaster WHERE gagesn = 'RW-1'")).toLongLong();
        std::vector<QStringList> errors(clients);
        std::vector<std::thread> threads;
        std::latch ready(clients);
        for (int i = 0; i < clients; ++i)
            threads.emplace_back(runReadThenWrite, backend_, dir_.path(), gage, &ready, &errors[size_t(i)]);
        for (std::thread &t : threads)
            t.join();
        for (const QStringList &e : errors)
            QVERIFY2(e.isEmpty(), qPrintable(e.join(QLatin1Char('\n'))));
        QCOMPARE(c_.scalar(QStringLiteral("SELECT UsesSinceCalibration FROM gagemaster WHERE gage_id = ?"), {gage}).toInt(),
                 clients * transactionsPerClient);
    }
};

QTEST_GUILESS_MAIN(TestLostUpdates)
#include "tst_lostupdates.moc"
