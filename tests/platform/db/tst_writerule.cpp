// The one rule for writing to an SQLite file that a few programs share: every way the program writes waits its turn
// for the file's write lock while another program holds it, even when a read of the same connection still has rows
// left (a window's first rows), and leaves no read open behind it. Another program is a second SQLite connection
// that holds the write lock; the connection's busy handler, called only when the write really waits for the lock,
// lets that program commit, so nothing here depends on time. A second test reads the sources: only the data layer
// begins transactions or runs statements.
#include "TestBackends.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/RowCursor.h"
#include "platform/security/SecurityManager.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>

namespace {

constexpr int kGages = 10;

sqlite3 *handleOf(Connection &c)
{
    return *static_cast<sqlite3 *const *>(c.database().driver()->handle().constData());
}

// Another program in the middle of writing: it holds the file's write lock until the waiting connection's busy
// handler lets it commit.
struct OtherProgram
{
    sqlite3 *db = nullptr;
    bool holding = false;
    int waits = 0;   // times the waiting connection waited

    explicit OtherProgram(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open the file a second time");
        holding = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherProgram()
    {
        release();
        sqlite3_close(db);
    }
    void release()
    {
        if (holding)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        holding = false;
    }
    static int busy(void *self, int tries)
    {
        auto *other = static_cast<OtherProgram *>(self);
        ++other->waits;
        other->release();
        return tries < 50;
    }
};

bool anyStatementOpen(sqlite3 *db)
{
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s))
            return true;
    return false;
}

}  // namespace

class TestWriteRule : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    QString path_, logPath_;

private slots:
    void initTestCase()
    {
        path_ = dir_.filePath(QStringLiteral("gages.mdb"));
        testdb::makeSqliteFile(path_);
        logPath_ = dir_.filePath(QStringLiteral("CheckedOut.mdb"));
        testdb::makeSqliteFile(logPath_, testdb::schemaStatements(QStringLiteral("checkout-schema.sql"), false));
        Connection c;
        QVERIFY(c.openSqliteFile(path_));
        for (int i = 1; i <= kGages; ++i)
            c.exec(QStringLiteral("INSERT INTO gagemaster (gage_id, gagesn, frequency) VALUES (?, ?, 0)"),
                   {i, QStringLiteral("W-%1").arg(i)});
        SecurityManager security;
        security.setConnection(&c);
        security.addUser(QStringLiteral("clerk"), QStringLiteral("Clerk"), QString(), true);
    }

    void waitsItsTurnWithAReadOpen_data()
    {
        using Write = std::function<void(Connection &)>;
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("check");   // a query whose first value is 1 once the write is stored
        const QString frequency = QStringLiteral("SELECT frequency = 7 FROM gagemaster WHERE gage_id = 3");
        QTest::newRow("a statement on its own") << Write([](Connection &c) {
            c.exec(QStringLiteral("UPDATE gagemaster SET frequency = 7 WHERE gage_id = 3"));
        }) << frequency;
        QTest::newRow("a count") << Write([](Connection &c) {
            c.increment(QStringLiteral("gagemaster"), QStringLiteral("frequency"), QStringLiteral("gage_id"), 3, 7);
        }) << frequency;
        QTest::newRow("an insert read back for its key") << Write([](Connection &c) {
            QSqlQuery q = c.select(QStringLiteral("INSERT INTO gagemaster (gagesn) VALUES ('NEW')"));
            QVERIFY(c.lastInsertId(q).toLongLong() > kGages);
        }) << QStringLiteral("SELECT COUNT(*) FROM gagemaster WHERE gagesn = 'NEW'");
        QTest::newRow("a write opened as a read") << Write([](Connection &c) {
            c.openCursor(QStringLiteral("UPDATE gagemaster SET frequency = 7 WHERE gage_id = 3"));
        }) << frequency;
        QTest::newRow("a transaction that reads first") << Write([](Connection &c) {
            c.runInTransaction([&] {
                const int f = c.scalar(QStringLiteral("SELECT frequency FROM gagemaster WHERE gage_id = 3")).toInt();
                c.exec(QStringLiteral("UPDATE gagemaster SET frequency = ? WHERE gage_id = 3"), {f + 7});
            });
        }) << frequency;
        QTest::newRow("a record posted") << Write([](Connection &c) {
            Dataset gages;
            gages.setConnection(&c);
            gages.setTableName(QStringLiteral("gagemaster"));
            gages.open();
            QVERIFY(gages.locate(QStringLiteral("gage_id"), {3}));
            gages.edit();
            gages.fieldByName(QStringLiteral("frequency")).setAsInteger(7);
            gages.post();
        }) << frequency;
        // The login's stamp is kept while the window reads; the next write makes it first, in its turn.
        QTest::newRow("the login's counters") << Write([](Connection &c) {
            SecurityManager security;
            security.setConnection(&c);
            QCOMPARE(security.login(QStringLiteral("clerk"), QString()), SecurityManager::LoginResult::Success);
            c.exec(QStringLiteral("UPDATE gagemaster SET frequency = 7 WHERE gage_id = 3"));
        }) << QStringLiteral("SELECT accesscount = 1 FROM users WHERE loginname = 'clerk'");
        QTest::newRow("a file attached, written, let go of") << Write([this](Connection &c) {
            QVERIFY(c.attachSqliteFile(logPath_, QStringLiteral("extra")));
            c.runInTransaction([&] {
                c.exec(QStringLiteral("UPDATE gagemaster SET frequency = 7 WHERE gage_id = 3"));
                c.exec(QStringLiteral("INSERT INTO extra.GageCheckOut (GageID) VALUES (3)"));
            });
            c.detach(QStringLiteral("extra"));
        }) << frequency;
    }
    void waitsItsTurnWithAReadOpen()
    {
        QFETCH(std::function<void(Connection &)>, write);
        QFETCH(QString, check);
        Connection c;
        QVERIFY(c.openSqliteFile(path_));
        c.exec(QStringLiteral("UPDATE gagemaster SET frequency = 0"));
        c.exec(QStringLiteral("DELETE FROM gagemaster WHERE gage_id > ?"), {kGages});
        c.exec(QStringLiteral("UPDATE users SET accesscount = 0"));
        Dataset window;   // a window's first rows, the rest still to read
        window.setConnection(&c);
        window.setSql(QStringLiteral("SELECT gage_id, gagesn FROM gagemaster ORDER BY gage_id"));
        window.setFirstRead(2);
        window.open();
        QVERIFY(window.hasUnreadRows());
        OtherProgram other(path_);
        QVERIFY(other.holding);
        sqlite3_busy_handler(handleOf(c), &OtherProgram::busy, &other);

        try {
            write(c);
        } catch (const DbError &error) {
            QFAIL(qPrintable(QStringLiteral("refused instead of waiting: ") + error.message()));
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(other.waits > 0, "the write never waited for the other program's lock");
        QVERIFY2(!anyStatementOpen(handleOf(c)), "a read was left open across the write");
        QCOMPARE(c.scalar(check).toInt(), 1);
        // The window still gets every row, as they were when it began to read.
        window.readRemaining();
        QCOMPARE(window.recordCount(), kGages);
        QCOMPARE(window.valueAt(kGages - 1, 1).toString(), QStringLiteral("W-%1").arg(kGages));
    }

    // A login while the window's first rows are read leaves the read as it was (it does not read every remaining
    // row first, which would hold the window back); its stamp is made once the read ends, or when the program closes.
    void loginStampWaitsForTheRead_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("the read ends") << false;
        QTest::newRow("the connection closes first") << true;
    }
    void loginStampWaitsForTheRead()
    {
        QFETCH(bool, closeFirst);
        Connection c;
        QVERIFY(c.openSqliteFile(path_));
        c.exec(QStringLiteral("UPDATE users SET accesscount = 0"));
        Dataset window;
        window.setConnection(&c);
        window.setSql(QStringLiteral("SELECT gage_id, gagesn FROM gagemaster ORDER BY gage_id"));
        window.setFirstRead(2);
        window.open();
        QVERIFY(window.hasUnreadRows());
        SecurityManager security;
        security.setConnection(&c);
        QCOMPARE(security.login(QStringLiteral("clerk"), QString()), SecurityManager::LoginResult::Success);
        // Still reading from the file: the login did not make the read take every remaining row at once.
        QVERIFY2(window.hasUnreadRows() && anyStatementOpen(handleOf(c)),
                 "the login made the window's read take every row at once");
        const QString count = QStringLiteral("SELECT accesscount FROM users WHERE loginname = 'clerk'");
        if (closeFirst) {
            c.close();
            QVERIFY(c.openSqliteFile(path_));
        } else {
            window.readRemaining();
            QCOMPARE(window.recordCount(), kGages);
            QTRY_COMPARE(c.scalar(count).toInt(), 1);
        }
        QCOMPARE(c.scalar(count).toInt(), 1);
    }

    // Only the data layer begins transactions and runs statements: every other write goes through it.
    void onlyTheDataLayerRunsStatements()
    {
        static const QRegularExpression direct(QStringLiteral(
            "sqlite3_(exec|prepare|step)|\\.transaction\\(\\)|\"\\s*BEGIN\\b|QSqlQuery\\s+\\w+\\s*\\(\\s*(db|\\w+\\.database\\(\\)|"
            "QSqlDatabase)|QSqlQuery\\s*\\(\\s*(db|\\w+\\.database\\(\\))"));
        const QStringList allowed{QStringLiteral("platform/db/Connection.cpp"), QStringLiteral("platform/db/RowCursor.cpp")};
        const QString root = QStringLiteral(TARNWICK_SOURCE_DIR);
        QStringList found;
        int files = 0;
        for (const char *tree : {"app", "platform", "script", "tools"}) {
            QDirIterator it(root + QLatin1Char('/') + QLatin1String(tree), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                const QString relative = file.mid(root.size() + 1);
                QFile source(file);
                QVERIFY(source.open(QIODevice::ReadOnly));
                ++files;
                if (!allowed.contains(relative) && direct.match(QString::fromUtf8(source.readAll())).hasMatch())
                    found << relative;
            }
        }
        QVERIFY(files > 100);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestWriteRule)
#include "tst_writerule.moc"
