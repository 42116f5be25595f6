// Moving a register to a MariaDB server with tools/make-database, on the server of the mariadb fixture: a sample
// register copied there is opened by the program's own data module, and the overdue list, a check-out and a
// calibration save come out as on the file. Bad input is refused with a clear message and changes nothing; a copy
// stopped at any moment (the tool killed, the server stopped) leaves none of the register's tables, and the next run
// removes what it left and copies the whole register. make-database finds its tools in the checkout's build folder.
//
// The test works in a database of its own (made and dropped through the fixture's root access on its socket), so
// the fixture's shared database is never touched.
#include "app/common/ProductCodes.h"
#include "app/data/CalibrationOperations.h"
#include "app/data/CheckOutOperations.h"
#include "app/data/DataUnit1.h"
#include "app/data/DisplayedFields.h"
#include "app/data/TarnwickTypes.h"
#include "app/data/TestPoints.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/SchemaScript.h"
#include "platform/ini/IniFile.h"
#include "tests/platform/db/TestBackends.h"
#include "tests/support/MariadbServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>

namespace {

const QString database = QStringLiteral("tarnwick_servercopy");

// The lock a copy into the database holds while it runs.
QString copyLock()
{
    return QStringLiteral("tarnwick copy %1").arg(database.left(48));
}

struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

Run run(const QString &program, const QStringList &args, const QByteArray &input = QByteArray(),
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(program));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

const QString makeDatabaseTool = QStringLiteral(TARNWICK_SOURCE_DIR "/tools/make-database");

QStringList withTools(const QStringList &args)
{
    return args + QStringList{QStringLiteral("--hashpw"), QStringLiteral(TARNWICK_BINARY_DIR "/hashpw"),
                              QStringLiteral("--copy-tool"), QStringLiteral(TARNWICK_BINARY_DIR "/copy-to-server")};
}

Run makeDatabase(const QStringList &args, const QByteArray &input = QByteArray())
{
    return run(makeDatabaseTool, withTools(args), input);
}

QList<SchemaScript::Table> schemaTables()
{
    QFile file(QStringLiteral(TARNWICK_SOURCE_DIR "/data/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the schema");
    return SchemaScript::tables(QString::fromUtf8(file.readAll()));
}

bool holds(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// What the data module shows and stores for the same steps on either back end, as text to compare in `seen`
// (kept up to a step that fails).
void exercise(TDataModule1 &dm, QStringList &seen)
{
    auto overdue = [&dm] {
        QStringList serials;
        dm.OverDueTable.close();
        dm.OverDueTable.open();
        for (dm.OverDueTable.first(); !dm.OverDueTable.eof(); dm.OverDueTable.next())
            serials << dm.OverDueTable.fieldByName(QStringLiteral("gagesn")).asString();
        serials.sort();
        return serials.join(QLatin1Char(','));
    };
    auto gage = [&dm](const QString &serial) {
        return dm.ADOConnection1.scalar(QStringLiteral("SELECT gage_id FROM gagemaster WHERE gagesn = ?"), {serial});
    };
    Connection &c = dm.ADOConnection1;
    seen << QStringLiteral("overdue ") + overdue();

    // A check-out: status, date, user and use count of the gage.
    const QVariant micrometer = gage(QStringLiteral("g-0004"));   // found without regard to case
    StatusCommandRun checkOut;
    checkOut.command = TStatusCommand::CheckOut;
    checkOut.gageIds = {micrometer};
    checkOut.loginName = QStringLiteral("chief");
    checkOut.now = QDateTime(QDate(2031, 5, 6), QTime(7, 30));
    const StatusCommandResult out = run_status_command(c, checkOut);
    seen << QStringLiteral("checked out %1 %2").arg(out.changed).arg(out.error);
    QSqlQuery row = c.select(QStringLiteral("SELECT checkedout, checkedoutdate, UsesSinceCalibration FROM gagemaster "
                                            "WHERE gage_id = ?"), {micrometer});
    if (!row.next()) {
        seen << QStringLiteral("the gage is gone");
        return;
    }
    seen << QStringLiteral("status %1 since %2 uses %3")
                .arg(row.value(0).toInt())
                .arg(Field::toDateTime(row.value(1)).toString(Qt::ISODate))
                .arg(row.value(2).toInt());
    row.finish();   // no read stays open while the calibration below writes

    // A calibration of the overdue caliper with its three results: a new key after those copied, its new due date.
    const QVariant caliper = gage(QStringLiteral("G-0001"));
    Dataset header;
    header.setConnection(&c);
    header.setSql(QStringLiteral("select * from calibrationheader where 1=0"));
    header.open();
    CalibrationOperations::Entry entry;
    entry.gageId = caliper;
    entry.headerFields = DisplayedFields::fields_of(header);
    entry.today = QDate::currentDate();
    entry.results = TestPoints::load_test_points(c, caliper);
    for (TestPoints::Row &point : entry.results)
        point.result = QStringLiteral("Pass ") + point.name;
    const CalibrationOperations::Outcome saved = CalibrationOperations::record_calibration(c, entry);
    seen << QStringLiteral("calibration %1 key %2 due %3")
                .arg(int(saved.status))
                .arg(saved.calibrationId)
                .arg(saved.dueDate.toString(Qt::ISODate));
    seen << QStringLiteral("stored due %1").arg(
        Field::toDateTime(c.scalar(QStringLiteral("SELECT duedate FROM gagemaster WHERE gage_id = ?"), {caliper}))
            .date().toString(Qt::ISODate));
    QList<TestPoints::Row> results = TestPoints::load_test_points(c, caliper);
    TestPoints::load_test_point_results(c, saved.calibrationId, results);
    for (const TestPoints::Row &point : results)
        seen << QStringLiteral("result %1 = %2").arg(point.name, point.result);
    seen << QStringLiteral("overdue ") + overdue();
}

}  // namespace

class ServerCopyTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void copiedRegisterWorksAsTheFile();
    void refusals_data();
    void refusals();
    void waitsForTheLock();
    void newServerDatabase();
    void addedColumnsAndDeletedKeys();
    void toolsFromTheBuildFolder_data();
    void toolsFromTheBuildFolder();
    void stoppedCopy_data();
    void stoppedCopy();

private:
    const QString &bigRegister();
    void rootSql(const QString &sql);
    QStringList serverTables();
    QTemporaryDir dir_;
    QString fixtureDsn_, dsn_, password_, register_, big_;
    bool skipped_ = false;
};

void ServerCopyTest::rootSql(const QString &sql)
{
    const Run r = run(QStringLiteral("mariadb"),
                      {QStringLiteral("--no-defaults"), QStringLiteral("-S"),
                       QFileInfo(fixtureDsn_).path() + QStringLiteral("/mariadb.sock"), QStringLiteral("-u"),
                       QStringLiteral("root"), QStringLiteral("-e"), sql});
    if (r.exitCode != 0)
        qFatal("root statement failed: %s", r.err.constData());
}

QStringList ServerCopyTest::serverTables()
{
    Connection c;
    QString error;
    if (!c.openDsnFile(dsn_, &error))
        qFatal("cannot open the test database: %s", qPrintable(error));
    QStringList tables;
    QSqlQuery q = c.select(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                          "ORDER BY TABLE_NAME"), {database});
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

void ServerCopyTest::initTestCase()
{
    QString why;
    fixtureDsn_ = testdb::mariadbDsn(&why);
    if (fixtureDsn_.isEmpty()) {
        skipped_ = true;
        QSKIP(qPrintable(why));
    }
    // A file DSN of the test's own database, for the fixture's user.
    QFile fixture(fixtureDsn_);
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(fixture.readAll());
    text.replace(QRegularExpression(QStringLiteral("(?m)^DATABASE=.*$")), QStringLiteral("DATABASE=") + database);
    password_ = IniFile(fixtureDsn_).readString(QStringLiteral("ODBC"), QStringLiteral("PWD"));
    QVERIFY(!password_.isEmpty());
    dsn_ = dir_.filePath(QStringLiteral("copy.dsn"));
    QFile own(dsn_);
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write(text.toUtf8());
    own.close();

    // The sample register, made as a site makes it.
    register_ = dir_.filePath(QStringLiteral("gages.mdb"));
    const Run made = makeDatabase({QStringLiteral("--admin"), QStringLiteral("chief"),
                                   QStringLiteral("--password-stdin"), QStringLiteral("--sample"), register_},
                                  "a password\n");
    QVERIFY2(made.exitCode == 0, made.err.constData());
}

void ServerCopyTest::init()
{
    if (skipped_)
        QSKIP("no server");
    rootSql(QStringLiteral("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 CHARACTER SET utf8mb4; "
                           "GRANT ALL ON %1.* TO 'tarnwick'@'127.0.0.1'; GRANT ALL ON %1.* TO 'tarnwick'@'localhost'")
                .arg(database));
}

void ServerCopyTest::cleanupTestCase()
{
    if (!skipped_)
        rootSql(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
}

void ServerCopyTest::copiedRegisterWorksAsTheFile()
{
    // A working copy of the register, so the steps below run on the file as they run on the server.
    const QString file = dir_.filePath(QStringLiteral("work/gages.mdb"));
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QFile::remove(file);
    QVERIFY(QFile::copy(register_, file));

    const Run copied = makeDatabase({QStringLiteral("--server"), dsn_, QStringLiteral("--copy-from"), register_});
    QVERIFY2(copied.exitCode == 0, copied.err.constData());
    QVERIFY2(copied.out.contains("gagemaster"), copied.out.constData());
    QVERIFY(copied.out.contains("testpointresults"));
    QVERIFY(!copied.out.contains("differ"));
    QVERIFY(!copied.out.contains(password_.toUtf8()) && !copied.err.contains(password_.toUtf8()));

    // Each desktop's settings name its database; the data module connects from them as at start.
    auto open = [](const QString &folder, const QByteArray &settings) {
        QFile ini(folder + QStringLiteral("/Tarnwick.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(ini.fileName()));
        ini.write("[Tarnwick]\n" + settings);
        ini.close();
        ProductCodes::UserDataPath = folder + QLatin1Char('/');
        TarnwickTypes::sql_dialect = sdAccess;
        auto dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        dm->DataModuleCreate();
        return dm;
    };
    QStringList onFile, onServer;
    {
        auto dm = open(QFileInfo(file).path(), "Database=gages.mdb\nDatabaseType=0\n");
        QVERIFY(dm->database_connected());
        try {
            dm->open_all_datasets();
            exercise(*dm, onFile);
        } catch (const DbError &e) {
            onFile << QStringLiteral("failed: ") + e.message();
        }
    }
    {
        const QString folder = dir_.filePath(QStringLiteral("desktop2"));
        QVERIFY(QDir().mkpath(folder));
        auto dm = open(folder, "DatabaseType=1\nDSNFile=" + dsn_.toUtf8() + "\n");
        QVERIFY(dm->database_connected());
        QCOMPARE(TarnwickTypes::sql_dialect, int(sdMySql));
        dm->overdue_odbc = true;   // as the settings page chooses it for an ODBC database
        try {
            dm->open_all_datasets();
            QCOMPARE(dm->MasterTable.recordCount(), 8);
            exercise(*dm, onServer);
        } catch (const DbError &e) {
            onServer << QStringLiteral("failed: ") + e.message();
        }
        // The administrator's password hash is there as it was stored.
        QVERIFY(dm->UsersTable.locate(QStringLiteral("loginname"), {QStringLiteral("chief")}));
        QVERIFY(dm->UsersTable.fieldByName(QStringLiteral("password")).asString().startsWith(
            QStringLiteral("$argon2id$")));
    }
    DataModule1 = nullptr;
    // The file's own results show what is compared: overdue gages, a check-out, a calibration that is no longer due.
    QVERIFY2(onFile.first().contains(QStringLiteral("G-0001")), qPrintable(onFile.join('\n')));
    QVERIFY(onFile.contains(QStringLiteral("checked out 1 ")));
    QVERIFY2(onFile.contains(QStringLiteral("calibration 0 key 17 due %1")
                                 .arg(QDate::currentDate().addMonths(12).toString(Qt::ISODate))),
             qPrintable(onFile.join('\n')));
    QVERIFY(!onFile.last().contains(QStringLiteral("G-0001")));
    QVERIFY2(onServer.size() == onFile.size(), qPrintable(onServer.join(QLatin1Char('\n'))));
    QCOMPARE(onServer, onFile);

    // A second copy is refused: the server is no longer empty.
    const QStringList tables = serverTables();
    const Run again = makeDatabase({QStringLiteral("--server"), dsn_, QStringLiteral("--copy-from"), register_});
    QVERIFY(again.exitCode != 0);
    QVERIFY2(again.err.contains("already holds the tables gagemaster"), again.err.constData());
    QCOMPARE(serverTables(), tables);
}

void ServerCopyTest::refusals_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");
    QTest::newRow("DSN that does not parse") << QStringLiteral("dsn") << QStringLiteral("is not a file DSN");
    QTest::newRow("DSN that is missing") << QStringLiteral("nodsn") << QStringLiteral("does not exist");
    QTest::newRow("wrong password") << QStringLiteral("password")
                                    << QStringLiteral("Cannot connect to the database server of");
    QTest::newRow("source not SQLite") << QStringLiteral("text") << QStringLiteral("is not a gage register");
    QTest::newRow("source a folder") << QStringLiteral("folder") << QStringLiteral("is a folder; name the register's");
    QTest::newRow("database in latin1") << QStringLiteral("latin1")
                                        << QStringLiteral("stores texts in the character set latin1");
    QTest::newRow("another copy running") << QStringLiteral("locked") << QStringLiteral("Another copy into the database");
    QTest::newRow("source not a register") << QStringLiteral("foreign")
                                           << QStringLiteral("is not a gage register: it has no table gagemaster");
    QTest::newRow("table the schema lacks") << QStringLiteral("table")
                                            << QStringLiteral("holds tables a gage register does not: notes");
    QTest::newRow("added column without a server type") << QStringLiteral("blob")
                                                         << QStringLiteral("gagemaster.Drawing");
    QTest::newRow("server not empty") << QStringLiteral("full")
                                      << QStringLiteral("already holds the tables users");
    QTest::newRow("row the server refuses") << QStringLiteral("row")
                                            << QStringLiteral("the tables made are dropped again");
}

void ServerCopyTest::refusals()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);
    QString dsn = dsn_;
    Connection holder;   // another copy's connection
    const QString source = dir_.filePath(QStringLiteral("source-%1.mdb").arg(problem));
    QFile::remove(source);
    QVERIFY(QFile::copy(register_, source));
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    auto onSource = [&source](const QString &sql) {
        Connection c;
        QVERIFY(c.openSqliteFile(source));
        c.exec(sql);
    };
    if (problem == QLatin1String("dsn")) {
        dsn = dir_.filePath(QStringLiteral("garbage.dsn"));
        write(dsn, QByteArray("\x7f" "ELF\x02\x01 not a DSN at all\n", 22));
    } else if (problem == QLatin1String("nodsn")) {
        dsn = dir_.filePath(QStringLiteral("missing.dsn"));
    } else if (problem == QLatin1String("password")) {
        QFile f(dsn_);
        QVERIFY(f.open(QIODevice::ReadOnly));
        dsn = dir_.filePath(QStringLiteral("wrong.dsn"));
        write(dsn, f.readAll().replace(password_.toUtf8(), "not-the-password"));
    } else if (problem == QLatin1String("text")) {
        write(source, "gage;serial\n1;CAL-0001\n");
    } else if (problem == QLatin1String("folder")) {
        QVERIFY(QFile::remove(source));
        QVERIFY(QDir().mkpath(source));
    } else if (problem == QLatin1String("latin1")) {
        rootSql(QStringLiteral("ALTER DATABASE %1 CHARACTER SET latin1 COLLATE latin1_swedish_ci").arg(database));
    } else if (problem == QLatin1String("locked")) {
        QVERIFY(holder.openDsnFile(dsn_));   // held for the whole run
        QCOMPARE(holder.scalar(QStringLiteral("SELECT GET_LOCK(?, 0)"), {copyLock()}).toInt(), 1);
    } else if (problem == QLatin1String("foreign")) {
        onSource(QStringLiteral("DROP TABLE gagemaster"));
    } else if (problem == QLatin1String("table")) {
        onSource(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, note TEXT)"));
    } else if (problem == QLatin1String("blob")) {
        onSource(QStringLiteral("ALTER TABLE gagemaster ADD Drawing BLOB"));
    } else if (problem == QLatin1String("full")) {
        Connection c;
        QVERIFY(c.openDsnFile(dsn_));
        c.exec(QStringLiteral("CREATE TABLE users (id INT)"));
        c.exec(QStringLiteral("INSERT INTO users (id) VALUES (?)"), {7});
    } else if (problem == QLatin1String("row")) {
        onSource(QStringLiteral("UPDATE gagemaster SET duedate = 'soon' WHERE gagesn = 'G-0005'"));
    }
    const QStringList before = serverTables();
    const QByteArray sourceBytes = [&source] {
        QFile f(source);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const Run r = makeDatabase({QStringLiteral("--server"), dsn, QStringLiteral("--copy-from"), source});
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    QVERIFY2(r.err.startsWith("make-database: "), r.err.constData());
    QVERIFY(!r.out.contains(password_.toUtf8()) && !r.err.contains(password_.toUtf8()));
    QCOMPARE(serverTables(), before);   // nothing made, nothing dropped
    if (QFileInfo(source).isDir())
        return;
    QFile f(source);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), sourceBytes);   // the register is only read
}

// Right after a copy was killed the server still holds its lock while it undoes that copy's work: the next run
// waits for it instead of refusing at once.
void ServerCopyTest::waitsForTheLock()
{
    Connection holder;
    QVERIFY(holder.openDsnFile(dsn_));
    QCOMPARE(holder.scalar(QStringLiteral("SELECT GET_LOCK(?, 0)"), {copyLock()}).toInt(), 1);
    QProcess copy;
    copy.start(makeDatabaseTool, withTools({QStringLiteral("--server"), dsn_, QStringLiteral("--copy-from"), register_}));
    QVERIFY(copy.waitForStarted());
    // Let go only once the run is seen waiting for the lock: no timing decides the outcome.
    bool waiting = false;
    while (!waiting && !copy.waitForFinished(1))
        waiting = holder.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                                               "'SELECT GET_LOCK%' AND ID <> CONNECTION_ID()")).toInt() > 0;
    QVERIFY2(waiting, copy.readAllStandardError().constData());
    QCOMPARE(holder.scalar(QStringLiteral("SELECT RELEASE_LOCK(?)"), {copyLock()}).toInt(), 1);
    QVERIFY(copy.waitForFinished(120000));
    QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0, copy.readAllStandardError().constData());
    QVERIFY(serverTables().contains(QStringLiteral("gagemaster"), Qt::CaseInsensitive));
}

void ServerCopyTest::newServerDatabase()
{
    // A new register made straight on the server: the schema's rows and the first administrator, as for a file.
    const Run made = makeDatabase({QStringLiteral("--server"), dsn_, QStringLiteral("--admin"),
                                   QStringLiteral("chief"), QStringLiteral("--password-stdin")},
                                  "a password\n");
    QVERIFY2(made.exitCode == 0, made.err.constData());
    QVERIFY(!made.out.contains(password_.toUtf8()) && !made.err.contains(password_.toUtf8()));
    Connection c;
    QVERIFY(c.openDsnFile(dsn_));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM permissions")).toInt(), 10);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM useraccess WHERE username = ?"),
                      {QStringLiteral("Chief")}).toInt(), 10);   // texts compare without regard to case
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM gagemaster")).toInt(), 0);
    // Keys go on from the copied ones; the quoted column name `order` and a memo text work as on the file.
    const int next = c.scalar(QStringLiteral("SELECT MAX(id) FROM gagecolumns")).toInt() + 1;
    QVERIFY(next > 1);
    QSqlQuery insert = c.select(QStringLiteral("INSERT INTO gagecolumns (%1, fieldname, ListItems) VALUES (?, ?, ?)")
                                    .arg(c.quoteIdentifier(QStringLiteral("order"))),
                                {next, QStringLiteral("MaxUses"), QString(70000, QLatin1Char('x'))});
    QCOMPARE(c.lastInsertId(insert).toInt(), next);
    QCOMPARE(c.scalar(QStringLiteral("SELECT LENGTH(ListItems) FROM gagecolumns WHERE id = ?"), {next}).toInt(), 70000);
    // A boolean keeps the program's -1.
    QCOMPARE(c.scalar(QStringLiteral("SELECT enabled FROM users")).toInt(), -1);
}

void ServerCopyTest::addedColumnsAndDeletedKeys()
{
    // Columns the administrator added (with the types the database administration gives them on a file) come along
    // with their values, typed as the administration types them on the server; a key of a deleted gage is never
    // given again.
    const QString source = dir_.filePath(QStringLiteral("added.mdb"));
    QFile::remove(source);
    QVERIFY(QFile::copy(register_, source));
    {
        Connection c;
        QVERIFY(c.openSqliteFile(source));
        for (const char *sql : {"ALTER TABLE gagemaster ADD Calibrator varchar(50)",
                                "ALTER TABLE gagemaster ADD Sealed BOOLEAN",
                                "ALTER TABLE gagemaster ADD RepairMemo TEXT",
                                "ALTER TABLE CalibrationHeader ADD Temperature DECIMAL(18,6)",
                                "ALTER TABLE CalibrationHeader ADD Checked DATE",
                                "DELETE FROM gagemaster WHERE gage_id = 8",
                                "INSERT INTO groups (id, groupname) VALUES (0, 'Key zero')"})
            c.exec(QString::fromLatin1(sql));
        c.exec(QStringLiteral("UPDATE gagemaster SET Calibrator = ?, Sealed = ?, RepairMemo = ? WHERE gage_id = ?"),
               {QStringLiteral("Ann"), true, QStringLiteral("line 1\nline 2"), 2});
        c.exec(QStringLiteral("UPDATE calibrationheader SET Temperature = ?, Checked = ? WHERE calibration_id = ?"),
               {20.25, QDate(2030, 2, 3), 5});
    }
    const Run copied = makeDatabase({QStringLiteral("--server"), dsn_, QStringLiteral("--copy-from"), source});
    QVERIFY2(copied.exitCode == 0, copied.err.constData());

    Connection c;
    QVERIFY(c.openDsnFile(dsn_));
    QSqlQuery types = c.select(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS "
                                              "WHERE TABLE_SCHEMA = ? AND COLUMN_NAME IN (?, ?, ?, ?, ?) "
                                              "ORDER BY COLUMN_NAME"),
                               {database, QStringLiteral("Calibrator"), QStringLiteral("Sealed"),
                                QStringLiteral("RepairMemo"), QStringLiteral("Temperature"),
                                QStringLiteral("Checked")});
    QStringList seen;
    while (types.next())
        seen << types.value(0).toString() + QLatin1Char(' ') + types.value(1).toString();
    QCOMPARE(seen, (QStringList{QStringLiteral("Calibrator varchar(50)"), QStringLiteral("Checked date"),
                                QStringLiteral("RepairMemo longtext"), QStringLiteral("Sealed tinyint(1)"),
                                QStringLiteral("Temperature decimal(18,6)")}));
    QSqlQuery gage = c.select(
        QStringLiteral("SELECT Calibrator, Sealed, RepairMemo FROM gagemaster WHERE gage_id = ?"), {2});
    QVERIFY(gage.next());
    QCOMPARE(gage.value(0).toString(), QStringLiteral("Ann"));
    QCOMPARE(gage.value(1).toInt(), -1);
    QCOMPARE(gage.value(2).toString(), QStringLiteral("line 1\nline 2"));
    QSqlQuery header = c.select(QStringLiteral("SELECT Temperature, Checked FROM calibrationheader WHERE "
                                               "calibration_id = ?"), {5});
    QVERIFY(header.next());
    QCOMPARE(header.value(0).toDouble(), 20.25);
    QCOMPARE(Field::toDateTime(header.value(1)).date(), QDate(2030, 2, 3));
    QCOMPARE(c.scalar(QStringLiteral("SELECT groupname FROM groups WHERE id = ?"), {0}).toString(),
             QStringLiteral("Key zero"));   // a key 0 stays 0
    QSqlQuery insert =
        c.select(QStringLiteral("INSERT INTO gagemaster (gagesn) VALUES (?)"), {QStringLiteral("NEW-1")});
    QCOMPARE(c.lastInsertId(insert).toInt(), 9);   // 8 was given once and deleted
}

void ServerCopyTest::toolsFromTheBuildFolder_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("new register on the server")
        << QStringList{QStringLiteral("--admin"), QStringLiteral("chief"), QStringLiteral("--password-stdin")}
        << QByteArray("a password\n");
    QTest::newRow("copy of a register") << QStringList{QStringLiteral("--copy-from"), QString()} << QByteArray();
}

void ServerCopyTest::toolsFromTheBuildFolder()
{
    // As the README shows it: no tool named, the build folder given as to make (relative to the checkout).
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    if (args.last().isEmpty())
        args.last() = register_;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TARNWICK_HASHPW"));
    environment.remove(QStringLiteral("TARNWICK_COPY_TO_SERVER"));
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));   // none of the project's tools
    environment.insert(QStringLiteral("BUILD"), QDir(QStringLiteral(TARNWICK_SOURCE_DIR))
                                                    .relativeFilePath(QStringLiteral(TARNWICK_BINARY_DIR)));
    const Run r = run(makeDatabaseTool, QStringList{QStringLiteral("--server"), dsn_} + args, input, environment);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(r.out.contains("gagemaster"), r.out.constData());
    QVERIFY(!r.out.contains("differ"));
}

// The sample register with many more results and gages, so that a copy takes long enough to be stopped midway.
const QString &ServerCopyTest::bigRegister()
{
    if (!big_.isEmpty())
        return big_;
    big_ = dir_.filePath(QStringLiteral("big.mdb"));
    QFile::remove(big_);
    if (!QFile::copy(register_, big_))
        qFatal("cannot copy the register");
    Connection c;
    if (!c.openSqliteFile(big_))
        qFatal("cannot open the big register");
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
                          "INSERT INTO testpointresults (calibration_id, testpoint_id, result) "
                          "SELECT 1 + i % 16, 1 + i % 24, 'Pass ' || i FROM n"));
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                          "INSERT INTO gagemaster (gagesn, suffix, GageDescription) "
                          "SELECT 'B-' || i, '00', 'Bulk gage ' || i FROM n"));
    return big_;
}

void ServerCopyTest::stoppedCopy_data()
{
    QTest::addColumn<QString>("table");         // whose rows are watched on the server; "" the first table made
    QTest::addColumn<double>("share");          // of its rows written (not yet committed) when the copy is stopped
    QTest::addColumn<bool>("serverStopped");    // the server stops there; else the tool is killed
    QTest::newRow("tool killed as the tables are made") << QString() << 0.0 << false;
    QTest::newRow("tool killed at the first gage") << QStringLiteral("gagemaster") << 0.0 << false;
    QTest::newRow("tool killed half through the results") << QStringLiteral("testpointresults") << 0.5 << false;
    QTest::newRow("tool killed after the last rows") << QStringLiteral("permissions") << 1.0 << false;
    QTest::newRow("server stopped half through the results") << QStringLiteral("testpointresults") << 0.5 << true;
}

void ServerCopyTest::stoppedCopy()
{
    QFETCH(QString, table);
    QFETCH(double, share);
    QFETCH(bool, serverStopped);
    const QString source = bigRegister();
    const QList<SchemaScript::Table> schema = schemaTables();
    QHash<QString, qint64> rows;   // of each table in the register
    {
        Connection c;
        QVERIFY(c.openSqliteFile(source));
        for (const SchemaScript::Table &t : schema)
            rows[t.name.toLower()] = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name)).toLongLong();
    }
    const qint64 needed = table.isEmpty() ? 0 : qMax<qint64>(1, qint64(share * rows.value(table)));

    QProcess copy;
    copy.start(makeDatabaseTool, withTools({QStringLiteral("--server"), dsn_, QStringLiteral("--copy-from"), source}));
    QVERIFY(copy.waitForStarted());
    // Watched through a connection of its own that reads what the copy has written before it commits.
    Connection watch;
    QVERIFY(watch.openDsnFile(dsn_));
    watch.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"));
    bool reached = false;
    while (!reached && !copy.waitForFinished(1)) {
        try {
            QSqlQuery q = watch.select(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                      "TABLE_SCHEMA = ?"), {database});
            QStringList present;
            while (q.next())
                present << q.value(0).toString();
            for (const QString &name : present) {
                if (table.isEmpty()) {
                    reached = true;
                } else if (name.compare(table, Qt::CaseInsensitive) == 0
                           || name.endsWith(QLatin1Char('_') + table, Qt::CaseInsensitive)) {
                    reached = watch.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(watch.quoteIdentifier(name)))
                                  .toLongLong() >= needed;
                }
            }
        } catch (const DbError &) {
            // a table renamed or dropped between the two reads: look again
        }
    }
    watch.close();
    const bool lastRows = share >= 1.0;   // the copy may end before it can be stopped there; it ends whole then
    QVERIFY2(reached || lastRows, "the copy ended before it could be stopped");
    if (reached && serverStopped) {
        QString why;
        QVERIFY2(mariadb_server::halt(fixtureDsn_, &why), qPrintable(why));
        copy.waitForFinished(120000);
        QVERIFY2(mariadb_server::resume(fixtureDsn_, &why), qPrintable(why));
    } else if (reached) {
        // The copy tool itself (make-database's child) is killed, as by a kill -9 or a power cut of its machine.
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(copy.processId()));
        QVERIFY(children.open(QIODevice::ReadOnly));
        const QList<QByteArray> pids = children.readAll().simplified().split(' ');
        for (const QByteArray &pid : pids)
            if (!pid.isEmpty())
                ::kill(pid_t(pid.toLongLong()), SIGKILL);
        copy.waitForFinished(60000);
    }
    if (copy.state() != QProcess::NotRunning) {
        copy.kill();
        copy.waitForFinished();
        QFAIL("make-database did not end once its copy was stopped");
    }

    // The server shows the whole register or none of it.
    const QStringList after = serverTables();
    QStringList own, staged;
    for (const SchemaScript::Table &t : schema) {
        if (holds(after, t.name))
            own << t.name;
        if (holds(after, QStringLiteral("tarnwick_copy_") + t.name))
            staged << t.name;
    }
    Connection server;
    QVERIFY(server.openDsnFile(dsn_));
    if (!own.isEmpty()) {
        QVERIFY2(own.size() == schema.size(), qPrintable(QStringLiteral("only ") + own.join(QLatin1Char(' '))));
        for (const SchemaScript::Table &t : schema)
            QCOMPARE(server.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name)).toLongLong(),
                     rows.value(t.name.toLower()));
        QVERIFY(staged.isEmpty());
        return;   // the copy had ended (a second one is refused: copiedRegisterWorksAsTheFile)
    }

    // The next run says what the stopped one left, drops it and copies the whole register.
    const Run again = makeDatabase({QStringLiteral("--server"), dsn_, QStringLiteral("--copy-from"), source});
    QVERIFY2(again.exitCode == 0, again.err.constData());
    QCOMPARE(again.out.contains("left by a copy that did not finish; they are dropped first"), !staged.isEmpty());
    QVERIFY2(!again.out.contains("differ"), again.out.constData());
    const QStringList finished = serverTables();
    QCOMPARE(finished.size(), schema.size());
    for (const SchemaScript::Table &t : schema)
        QVERIFY2(holds(finished, t.name), qPrintable(finished.join(QLatin1Char(' '))));
    // A desktop pointed there logs the administrator in: the user is there with the stored hash.
    QVERIFY(server.scalar(QStringLiteral("SELECT password FROM users WHERE loginname = ?"), {QStringLiteral("chief")})
                .toString()
                .startsWith(QStringLiteral("$argon2id$")));
}

QTEST_MAIN(ServerCopyTest)
#include "tst_server_copy.moc"
