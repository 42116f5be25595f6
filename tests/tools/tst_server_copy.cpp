// Moving a register to a MariaDB server with tools/make-database, on the server of the mariadb fixture: a sample
// register copied there is opened by the program's own data module, and the overdue list, a check-out and a
// calibration save come out as on the file. Bad input is refused with a clear message and changes nothing.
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
#include "platform/ini/IniFile.h"
#include "tests/platform/db/TestBackends.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString database = QStringLiteral("tarnwick_servercopy");

struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

Run run(const QString &program, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(program));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

Run makeDatabase(const QStringList &args, const QByteArray &input = QByteArray())
{
    return run(QStringLiteral(TARNWICK_SOURCE_DIR "/tools/make-database"),
               args + QStringList{QStringLiteral("--hashpw"), QStringLiteral(TARNWICK_BINARY_DIR "/hashpw"),
                                  QStringLiteral("--copy-tool"), QStringLiteral(TARNWICK_BINARY_DIR "/copy-to-server")},
               input);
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
    void newServerDatabase();
    void addedColumnsAndDeletedKeys();

private:
    void rootSql(const QString &sql);
    QStringList serverTables();
    QTemporaryDir dir_;
    QString fixtureDsn_, dsn_, password_, register_;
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
    QVERIFY(onFile.contains(QStringLiteral("calibration 0 key 17 due %1")
                                .arg(QDate::currentDate().addMonths(12).toString(Qt::ISODate))));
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
    QFile f(source);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), sourceBytes);   // the register is only read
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

QTEST_MAIN(ServerCopyTest)
#include "tst_server_copy.moc"
