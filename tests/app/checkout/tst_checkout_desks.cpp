// Four desks started at the same moment on one database, each a process of its own (the test binary, started with
// --desk-child) running the program's own login and commands: every desk logs in, then runs its commands over
// gages the others work on too, check-outs and check-ins with the check-out log on, each begun while a read of the
// gage table is still open (a window's first rows), and on a server calibration saves of the same gages between
// them. Every command is done with all its log rows, or refused with a message having changed nothing; the log's
// rows are the rows of the commands done, and the gages count what was done to them.
#include "DeskRun.h"

#include "../../platform/db/TestBackends.h"

#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kDesks = 4;
constexpr int kCommandsPerDesk = 50;

}  // namespace

class TestCheckOutDesks : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    Connection db_;

    // The log's rows, as "<gage> out" or "<gage> in", with how often each was written.
    QHash<QString, int> loggedRows()
    {
        Connection log;
        if (!log.openSqliteFile(desks::logPathIn(dir_.path())))
            qFatal("the log cannot be opened");
        QHash<QString, int> rows;
        QSqlQuery q = log.select(QStringLiteral("SELECT GageID, CheckOutTime IS NOT NULL FROM GageCheckOut"));
        while (q.next())
            ++rows[QStringLiteral("%1 %2").arg(q.value(0).toLongLong()).arg(q.value(1).toInt() ? "out" : "in")];
        return rows;
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!testdb::openBackend(QStringLiteral(TARNWICK_BACKEND), db_, dir_.path(), &why))
            QSKIP(qPrintable(why));
        desks::fillDatabase(db_);
        testdb::makeSqliteFile(desks::logPathIn(dir_.path()),
                               testdb::schemaStatements(QStringLiteral("checkout-schema.sql"), false));
    }

    void fourDesksAtOnce_data()
    {
        QTest::addColumn<bool>("calibrations");
        QTest::newRow("commands") << false;
#ifdef TARNWICK_BACKEND_MARIADB
        QTest::newRow("commands and calibration saves") << true;
#endif
    }
    void fourDesksAtOnce()
    {
        QFETCH(bool, calibrations);
        desks::resetDatabase(db_, desks::logPathIn(dir_.path()));
        const QString go = dir_.filePath(QStringLiteral("go-%1").arg(calibrations));
        std::vector<std::unique_ptr<QProcess>> children;
        QStringList outputs;
        for (int desk = 0; desk < kDesks; ++desk) {
            const QString out = dir_.filePath(QStringLiteral("desk-%1-%2.txt").arg(calibrations).arg(desk));
            outputs << out;
            auto child = std::make_unique<QProcess>();
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--desk-child"), dir_.path(), QString::number(desk), go, out,
                          QString::number(kCommandsPerDesk), calibrations ? QStringLiteral("1") : QStringLiteral("0")});
            QVERIFY(child->waitForStarted());
            children.push_back(std::move(child));
        }
        desks::touch(go);   // all four begin at once
        for (auto &child : children) {
            QVERIFY2(child->waitForFinished(120000), "a desk did not finish");
            QCOMPARE(child->exitStatus(), QProcess::NormalExit);
            QCOMPARE(child->exitCode(), 0);
        }

        desks::Tally tally;
        for (const QString &out : outputs)
            QVERIFY2(desks::readDeskOutput(out, &tally), qPrintable(tally.problem));
        QCOMPARE(tally.logins, kDesks);
        QCOMPARE(tally.commands, kDesks * kCommandsPerDesk);
        for (const QString &refusal : std::as_const(tally.refusals))
            qInfo("refused: %s", qPrintable(refusal));
        // Every login counted, every one stamped.
        QCOMPARE(db_.scalar(QStringLiteral("SELECT accesscount FROM users WHERE loginname = ?"),
                            {desks::kLoginName}).toInt(),
                 kDesks);
        // The log holds exactly the rows of the commands that were done.
        QCOMPARE(loggedRows(), tally.logRows);
        // Each gage counts one use per check-out done (a calibration starts its count again).
        if (!calibrations)
            QCOMPARE(db_.scalar(QStringLiteral("SELECT SUM(UsesSinceCalibration) FROM gagemaster")).toInt(),
                     tally.checkOuts);
        QCOMPARE(db_.scalar(QStringLiteral("SELECT COUNT(*) FROM calibrationheader")).toInt(), tally.calibrations);
        QCOMPARE(db_.scalar(QStringLiteral("SELECT COUNT(*) FROM testpointresults")).toInt(), 2 * tally.calibrations);
        QVERIFY(tally.done > 0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 8 && std::strcmp(argv[1], "--desk-child") == 0) {
        const QStringList args = app.arguments();
        return desks::runDesk(QStringLiteral(TARNWICK_BACKEND), args.at(2), args.at(3).toInt(), args.at(4),
                              args.at(5), args.at(6).toInt(), args.at(7) == QLatin1String("1"));
    }
    TestCheckOutDesks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_checkout_desks.moc"
