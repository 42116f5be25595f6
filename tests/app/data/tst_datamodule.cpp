// The data module: connecting at start and at re-initialisation, its failure messages, and its small services.
#include "tests/platform/db/TestBackends.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/data/DataBaseInit.h"
#include "app/data/DataUnit1.h"
#include "app/data/FieldKinds.h"
#include "app/data/OverdueSelection.h"
#include "app/data/SqlDialect.h"
#include "app/data/TarnwickTypes.h"
#include "platform/db/DbError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace TarnwickTypes;

namespace {

// Makes any missing parent folders first, so a name with subfolders (such as "sub/x.dsn") can be
// written. Truncate replaces whatever an earlier test left at the same path.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// These globals outlive each data module and are changed by connecting, so tests put them back
// before creating a module and around direct calls. The start they assume is a database present,
// pages off, and the Access kind and dialect.
void resetState()
{
    no_database = false;
    pages_enabled = false;
    database_type = dtAccess;
    sql_dialect = sdAccess;
}

}  // namespace

// Each test builds its own data module through create(). Because the module reads settings and
// sets globals while it starts, the settings file and the globals must be in place before
// DataModuleCreate runs.
class TestDataModule : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    // initTestCase also stores this as ProductCodes::UserDataPath, so bare file names in the
    // settings resolve into this folder.
    QString udp_;   // the user data folder, ending with "/"

    // A fresh data module over the settings `ini` in the user data folder.
    std::unique_ptr<TDataModule1> create(const QByteArray &ini)
    {
        // The settings file must exist before DataModuleCreate reads it. Each call overwrites the
        // settings of the test before.
        write(udp_ + QStringLiteral("Tarnwick.ini"), ini);
        // Without this, flags set by the previous test (for example no_database after a failed
        // start) would still hold when the new module starts.
        resetState();
        auto dm = std::make_unique<TDataModule1>();
        // The global points at the new module before creation, and cleanup clears it. The returned
        // unique_ptr owns the module, so the global is stale once the test's pointer is gone.
        DataModule1 = dm.get();
        // Connecting happens here. A failure does not throw: it shows one message, which a SeamLog
        // made beforehand records, and it sets no_database and pages_enabled.
        dm->DataModuleCreate();
        return dm;
    }

private slots:
    void initTestCase()
    {
        // libsodium must be initialised before crypto_pwhash_str_verify is used. It returns 0 on
        // first success, 1 if already done, and -1 on failure.
        QVERIFY(sodium_init() >= 0);
        // The trailing "/" lets expected texts be built by plain concatenation, e.g.
        // "{UDP}gages.mdb" becomes the folder followed by "gages.mdb".
        udp_ = dir_.filePath(QStringLiteral("userdata")) + QLatin1Char('/');
        QDir().mkpath(udp_);
        ProductCodes::UserDataPath = udp_;
    }

    void cleanup()
    {
        // cleanup runs after every test function and after every data row, so each one starts
        // without the default database and makes its own.
        QFile::remove(udp_ + QStringLiteral("gages.mdb"));
        DataModule1 = nullptr;
    }

    void failuresAtStart_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("file");        // a file made in the user data folder first: name=kind
        QTest::addColumn<int>("questionKind");     // seam::Question::Kind
        QTest::addColumn<QString>("title");
        // Both the expected and the actual body are split on "\r\n" and compared line by line, so
        // the count of lines, including a trailing empty one, must match exactly.
        QTest::addColumn<QStringList>("bodyLines");   // {UDP} is the user data folder; a line "~x" need only contain x
        // With DatabaseType=0 and no Database key, the default name gages.mdb in the user data
        // folder is what the message reports.
        QTest::newRow("Access file missing")
            << QByteArray("[Tarnwick]\nDatabaseType=0\n") << "" << int(seam::Question::AppMessage)
            << "Database Not Found" << QStringList{"{UDP}gages.mdb"};
        // A name that has a folder is reported exactly as given, not moved into the user data
        // folder.
        QTest::newRow("Access file given with a folder, missing")
            << QByteArray("[Tarnwick]\nDatabase=/nowhere/else.mdb\n") << "" << int(seam::Question::AppMessage)
            << "Database Not Found" << QStringList{"/nowhere/else.mdb"};
        // The made file starts with the Jet signature text. The message names the file and
        // suggests converting it to SQLite.
        QTest::newRow("Jet file")
            << QByteArray("[Tarnwick]\nDatabase=old.mdb\n") << "old.mdb=jet" << int(seam::Question::AppMessage)
            << "Database Not Available" << QStringList{"{UDP}old.mdb", "~Convert it to an SQLite database"};
        // A folder at the database path is reported as not found. Its second line says the path is
        // a folder.
        QTest::newRow("folder named like the database")
            << QByteArray("[Tarnwick]\nDatabase=gages.mdb\n") << "gages.mdb=folder" << int(seam::Question::AppMessage)
            << "Database Not Found" << QStringList{"{UDP}gages.mdb", "{UDP}gages.mdb is a folder, not a database file."};
        QTest::newRow("not a database file")
            << QByteArray("[Tarnwick]\nDatabase=gages.mdb\n") << "gages.mdb=text" << int(seam::Question::AppMessage)
            << "Database Not Available" << QStringList{"{UDP}gages.mdb", "{UDP}gages.mdb is not a database file."};
        // The lock is taken by a second SQLite handle in the test body. The message gives the full
        // path twice: once as the first line and once inside the sentence.
        QTest::newRow("locked by another program")
            << QByteArray("[Tarnwick]\nDatabase=gages.mdb\n") << "gages.mdb=locked" << int(seam::Question::AppMessage)
            << "Database Not Available"
            << QStringList{"{UDP}gages.mdb", "The database file {UDP}gages.mdb is locked by another program. Try again "
                                             "when that program has finished with it."};
        // With DatabaseType=1 and no DSNFile key, the default name gages.dsn in the user data
        // folder is reported.
        QTest::newRow("DSN file missing")
            << QByteArray("[Tarnwick]\nDatabaseType=1\n") << "" << int(seam::Question::AppMessage)
            << "File DSN Not Found" << QStringList{"{UDP}gages.dsn"};
        // At start an ODBC failure is a plain message with no title. Its body is: the title as the
        // first line, the driver's error (any non-empty text), a rule, the "FILE NAME=" line, and
        // the DSN file's lines with the password masked. The DSN file's final line break gives the
        // last empty line.
        QTest::newRow("ODBC connection error")
            << QByteArray("[Tarnwick]\nDatabaseType=1\nDSNFile=bad.dsn\n") << "bad.dsn=baddsn"
            << int(seam::Question::PlainMessage) << ""
            << QStringList{"ODBC Database Not Found", "~", "-------", "FILE NAME={UDP}bad.dsn", "[ODBC]",
                           "DRIVER=No Such Driver", "UID=gage", "PWD=********", ""};
        // The expected text only needs to contain this phrase, with {UDP} expanded. initDatabase
        // checks the whole sentence.
        QTest::newRow("kind 2")
            << QByteArray("[Tarnwick]\nDatabaseType=2\n") << "" << int(seam::Question::AppMessage)
            << "Cannot connect to database"
            << QStringList{"~DatabaseType=2 in {UDP}Tarnwick.ini names no kind of database this program connects to"};
    }

    // Each row names at most one file to prepare as "name=kind". The part before "=" is the file
    // name in the user data folder, and the part after it picks how the file is made.
    void failuresAtStart()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, file);
        QFETCH(int, questionKind);
        QFETCH(QString, title);
        QFETCH(QStringList, bodyLines);
        if (file.endsWith(QLatin1String("=jet"))) {
            // A 4096-byte zeroed buffer with the signature text written at offset 4. Nothing else
            // in the file matters to this row.
            QByteArray jet(4096, '\0');
            jet.replace(4, 15, "Standard Jet DB");
            write(udp_ + file.section(QLatin1Char('='), 0, 0), jet);
        } else if (file.endsWith(QLatin1String("=baddsn"))) {
            // The DSN file carries a real-looking password. The message must show it only masked,
            // which is checked after the comparison of lines.
            write(udp_ + file.section(QLatin1Char('='), 0, 0), "[ODBC]\r\nDRIVER=No Such Driver\r\nUID=gage\r\nPWD=hunter2\r\n");
        } else if (file.endsWith(QLatin1String("=folder"))) {
            QVERIFY(QDir().mkpath(udp_ + file.section(QLatin1Char('='), 0, 0)));
        } else if (file.endsWith(QLatin1String("=text"))) {
            // 26 bytes repeated 40 times gives a 1040-byte text file that exists and is not empty,
            // but is no database.
            write(udp_ + file.section(QLatin1Char('='), 0, 0), QByteArray("gage list, not a database\n").repeated(40));
        }
        // Another program holds the database locked for as long as the data module waits (5 s).
        sqlite3 *other = nullptr;
        // The file is first made as a real SQLite database, so the only failure left is the lock.
        if (file.endsWith(QLatin1String("=locked"))) {
            testdb::makeSqliteFile(udp_ + file.section(QLatin1Char('='), 0, 0));
            QCOMPARE(sqlite3_open((udp_ + file.section(QLatin1Char('='), 0, 0)).toUtf8().constData(), &other), SQLITE_OK);
            // BEGIN EXCLUSIVE takes the lock at once rather than at the first write, so it is
            // already held when the module opens the file. It is held until the handle is closed
            // after create returns.
            QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // Made before create, so it records the message shown while the module connects during
        // DataModuleCreate.
        testdb::SeamLog log;
        auto dm = create(ini);
        // Closing ends the open transaction and releases the lock. For every row other than
        // "locked", other is still null, and sqlite3_close on null does nothing.
        sqlite3_close(other);
        // Removes the folder the "folder" row made, so later tests can create gages.mdb as a file.
        // cleanup removes the file in the other rows.
        QDir(udp_ + QStringLiteral("gages.mdb")).removeRecursively();
        QCOMPARE(log.questions.size(), 1);
        const seam::Question q = log.questions.first();
        QCOMPARE(int(q.kind), questionKind);
        QCOMPARE(q.title, title);
        // Every start-up failure, whatever its kind and title, is shown as information.
        QCOMPARE(q.messageKind, int(mkInformation));
        const QStringList lines = q.body.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), bodyLines.size());
        for (int i = 0; i < lines.size(); ++i) {
            QString want = bodyLines[i];
            want.replace(QStringLiteral("{UDP}"), udp_);
            // For a "~" line the actual line must be non-empty and contain the rest. A bare "~"
            // therefore accepts any non-empty driver error.
            if (want.startsWith(QLatin1Char('~')))
                QVERIFY2(lines[i].contains(want.mid(1)) && !lines[i].isEmpty(), qPrintable(lines[i]));
            else
                QCOMPARE(lines[i], want);
        }
        QVERIFY(!q.body.contains(QStringLiteral("hunter2")));
        // The first line after the title must be the ODBC driver manager's own error, not Qt's
        // wrapper text about the QODBC driver.
        QVERIFY2(!q.body.contains(QStringLiteral("QODBC")), qPrintable(q.body));   // the driver's words, not Qt's
        // After a failed start the program runs without a database with pages enabled. No
        // connection and no security table are left open.
        QVERIFY(no_database);
        QVERIFY(pages_enabled);
        QVERIFY(!dm->database_connected());
        QVERIFY(!dm->UsersTable.isActive());
    }

    void connectsAccessFile_data()
    {
        QTest::addColumn<QString>("setting");   // {UDP} is the user data folder
        QTest::addColumn<QString>("made");
        // An empty setting writes "Database=" with nothing after it, which the module treats as
        // the default name.
        QTest::newRow("default name") << "" << "{UDP}gages.mdb";
        // The file on disk is lower case, but the setting is upper case. Connecting is expected to
        // succeed, so the name is matched without regard to case even on a case-sensitive file
        // system.
        QTest::newRow("bare name, other case") << "Gages.MDB" << "{UDP}gages.mdb";
        QTest::newRow("with a folder") << "{DIR}/elsewhere/shop.mdb" << "{DIR}/elsewhere/shop.mdb";
    }

    void connectsAccessFile()
    {
        QFETCH(QString, setting);
        QFETCH(QString, made);
        // Takes the string by value, so both replacements work on a copy and the fetched values
        // stay unchanged.
        const auto expand = [&](QString s) {
            return s.replace(QStringLiteral("{UDP}"), udp_).replace(QStringLiteral("{DIR}"), dir_.path());
        };
        // The folder is needed only by the "with a folder" row. Making it for the other rows does
        // no harm.
        QDir().mkpath(dir_.filePath(QStringLiteral("elsewhere")));
        testdb::makeSqliteFile(expand(made));
        testdb::SeamLog log;
        auto dm = create("[Tarnwick]\nDatabase=" + expand(setting).toUtf8() + "\n");
        // The message is formatted only on failure, so a failed check prints the body of the first
        // recorded message.
        QVERIFY2(log.questions.isEmpty(), log.questions.isEmpty() ? "" : qPrintable(log.questions.first().body));
        QVERIFY(dm->database_connected());
        QVERIFY(!no_database);
        // The opposite of the failure case: when connected, pages stay off and no_database stays
        // false.
        QVERIFY(!pages_enabled);
        for (Dataset *ds : {&dm->UserAccessTable, &dm->GroupsTable, &dm->GroupMembersTable, &dm->UsersTable,
                            &dm->PermissionsTable, &dm->GroupAccessTable})
            QVERIFY2(ds->isActive(), qPrintable(ds->objectName()));
        // The file made by testdb::makeSqliteFile is expected to hold ten permission rows.
        QCOMPARE(dm->PermissionsTable.recordCount(), 10);
        QCOMPARE(dm->login_title(), QStringLiteral("Tarnwick Login"));
        QCOMPARE(sql_dialect, int(sdAccess));
        // Needed because cleanup removes only the default gages.mdb, not the other names these
        // rows make.
        QFile::remove(expand(made));
    }

    void connectsThroughOdbcDsnFile()
    {
        // The DSN file names the SQLite3 ODBC driver and points it at this file, so the test needs
        // a driver registered under that name.
        const QString db = dir_.filePath(QStringLiteral("odbc.mdb"));
        testdb::makeSqliteFile(db);
        write(udp_ + QStringLiteral("sqlite.dsn"), "[ODBC]\nDRIVER=SQLite3\nDatabase=" + db.toUtf8() + "\n");
        testdb::SeamLog log;
        sql_dialect = sdSqlServer;
        auto dm = create("[Tarnwick]\nDatabaseType=1\nDSNFile=sqlite.dsn\n");
        QVERIFY(log.questions.isEmpty());
        QVERIFY(dm->database_connected());
        // For a file DSN the connection text is "FILE NAME=" followed by the resolved path of the
        // DSN file.
        QCOMPARE(dm->ADOConnection1.connectionText(), QStringLiteral("FILE NAME=") + udp_ + QStringLiteral("sqlite.dsn"));
        QCOMPARE(sql_dialect, int(sdAccess));   // "SQLite3" names no dialect: the one at start stays
        // The connection is real: the users table opens through ODBC and is empty in the made
        // file.
        QCOMPARE(dm->UsersTable.recordCount(), 0);
    }

    void securityGroupsTable()
    {
        resetState();
        // The Access kind uses the table "groups"; dtUserGroups uses "usergroups".
        QCOMPARE(security_groups_table(), QStringLiteral("groups"));
        database_type = dtUserGroups;
        QCOMPARE(security_groups_table(), QStringLiteral("usergroups"));
        // Put back so the kind set here does not reach later tests.
        resetState();
    }

    void resolvesPaths_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("existsInWorkingFolder");
        QTest::addColumn<QString>("database");   // resolve_database_path
        QTest::addColumn<QString>("dsn");        // resolve_dsn_path
        // A bare name is taken from the user data folder, even though a file of that name sits in
        // the working folder.
        QTest::newRow("bare names go to the user data folder")
            << "gages.dsn" << "gages.dsn" << "{UDP}gages.dsn" << "{UDP}gages.dsn";
        // A relative name is the user data folder's, also when the working folder happens to hold one.
        QTest::newRow("relative with a folder, in the working folder")
            << "sub/x.dsn" << "sub/x.dsn" << "{UDP}sub/x.dsn" << "{UDP}sub/x.dsn";
        QTest::newRow("relative with a folder, missing") << "sub/y.dsn" << "" << "{UDP}sub/y.dsn" << "{UDP}sub/y.dsn";
        // Backslashes do not make a name absolute. It is joined to the user data folder unchanged,
        // separators included.
        QTest::newRow("relative with backslashes") << "sub\\y.mdb" << "" << "{UDP}sub\\y.mdb" << "{UDP}sub\\y.mdb";
        // A drive-letter path counts as absolute and is returned untouched, even on a system
        // without drive letters.
        QTest::newRow("Windows folder") << "C:\\data\\g.mdb" << "" << "C:\\data\\g.mdb" << "C:\\data\\g.mdb";
        QTest::newRow("network path") << "\\\\srv\\data\\g.dsn" << "" << "\\\\srv\\data\\g.dsn"
                                      << "\\\\srv\\data\\g.dsn";
        QTest::newRow("full path, missing") << "/nonexistent/g.dsn" << "" << "/nonexistent/g.dsn" << "/nonexistent/g.dsn";
        // An empty name gives the default file for a database, but for a DSN only the user data
        // folder, with no default file name added.
        QTest::newRow("empty database name") << "" << "" << "{UDP}gages.mdb" << "{UDP}";
    }

    void resolvesPaths()
    {
        QFETCH(QString, given);
        QFETCH(QString, existsInWorkingFolder);
        QFETCH(QString, database);
        QFETCH(QString, dsn);
        // A fresh working folder per row, so a file written by one row cannot be found by another.
        QTemporaryDir work;
        const QString before = QDir::currentPath();
        QDir::setCurrent(work.path());
        // A relative path here is resolved against the temporary working folder. write() also
        // creates "sub" when needed.
        if (!existsInWorkingFolder.isEmpty())
            write(existsInWorkingFolder, "[ODBC]\n");
        const QString gotDatabase = resolve_database_path(given);
        const QString gotDsn = resolve_dsn_path(given);
        // The working folder is restored before the comparisons. A failing QCOMPARE returns from
        // the test, and would otherwise leave the process in a folder about to be deleted.
        QDir::setCurrent(before);
        QCOMPARE(gotDatabase, database.replace(QStringLiteral("{UDP}"), udp_));
        QCOMPARE(gotDsn, dsn.replace(QStringLiteral("{UDP}"), udp_));
    }

    void initDatabase_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("dsnFile");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        // The row uses an absolute path to a missing file, so the body is only that path.
        QTest::newRow("Access file missing") << 0 << "{UDP}none.mdb" << "" << "Database Not Found" << "{UDP}none.mdb";
        QTest::newRow("DSN file missing") << 1 << "" << "none.dsn" << "File DSN Not Found" << "{UDP}none.dsn";
        // The settings file itself stands in as an existing file that is not a database.
        QTest::newRow("Access file not a database") << 0 << "{UDP}Tarnwick.ini" << "" << "Database Not Available"
                                                    << "{UDP}Tarnwick.ini\r\n{UDP}Tarnwick.ini is not a database file.";
        // The full sentence names the kind, the settings file and the two kinds accepted: 0 a
        // database file, 1 an ODBC file DSN.
        QTest::newRow("kind 2") << 2 << "" << "" << "Cannot connect to database"
                                << "DatabaseType=2 in {UDP}Tarnwick.ini names no kind of database this program connects "
                                   "to: 0 is a database file, 1 an ODBC file DSN. Choose one under \"Settings - "
                                   "Database\" and save.";
        // An empty DSN name resolves to the bare user data folder, which is not a DSN file.
        QTest::newRow("empty DSN file name") << 1 << "" << "" << "File DSN Not Found" << "{UDP}";
        QTest::newRow("full DSN path missing") << 1 << "" << "/nonexistent/none.dsn" << "File DSN Not Found"
                                               << "/nonexistent/none.dsn";
        // An empty title marks the row that must connect. It also leaves the body empty.
        QTest::newRow("connected") << 0 << "{UDP}gages.mdb" << "" << "" << "";
    }

    void initDatabase()
    {
        QFETCH(int, kind);
        QFETCH(QString, access);
        QFETCH(QString, dsnFile);
        QFETCH(QString, title);
        QFETCH(QString, body);
        // The two gages let the open MasterTable be checked for count and position after
        // reconnecting.
        testdb::makeSqliteFile(udp_ + QStringLiteral("gages.mdb"),
                               {"INSERT INTO gagemaster (gagesn) VALUES ('A-1')", "INSERT INTO gagemaster (gagesn) VALUES ('B-2')"});
        // A settings file with no keys starts on the Access kind with the default gages.mdb, so
        // this create already connects once.
        auto dm = create("[Tarnwick]\n");
        // Clears the flags the start left, so the flags checked afterwards come only from
        // init_database.
        resetState();
        // init_database is given only the two paths. The kind comes from this global.
        database_type = kind;
        testdb::SeamLog log;
        QString label;
        // The label receives a description of the connected database. It is checked only on
        // success.
        const bool ok = init_database(access.replace(QStringLiteral("{UDP}"), udp_), dsnFile, &label);
        // A row with an empty title must succeed, and any other row must fail. no_database and
        // pages_enabled must both follow the result.
        QCOMPARE(ok, title.isEmpty());
        QCOMPARE(no_database, !ok);
        QCOMPARE(pages_enabled, !ok);
        if (!ok) {
            QCOMPARE(log.questions.size(), 1);
            QCOMPARE(log.questions.first().title, title);
            QCOMPARE(log.questions.first().body, body.replace(QStringLiteral("{UDP}"), udp_));
            // After a failed re-initialisation the datasets of the earlier connection are not left
            // open.
            QVERIFY(!dm->MasterTable.isActive());
            return;
        }
        QVERIFY(log.questions.isEmpty());
        QVERIFY(label.startsWith(QStringLiteral("SQLite ")));
        // A successful re-initialisation opens every dataset of the pages, not only the security
        // tables opened at start.
        for (Dataset *ds : {&dm->MasterTable, &dm->OverDueTable, &dm->GageLogTable, &dm->GageSettingsTable,
                            &dm->TestPointsTable, &dm->CalibrationSettingsTable, &dm->TestPointResultsTable,
                            &dm->CalibrationHeaderQuery, &dm->UsersTable, &dm->GroupsTable})
            QVERIFY2(ds->isActive(), qPrintable(ds->objectName()));
        QCOMPARE(dm->MasterTable.recordCount(), 2);
        // recNo is 0 just after the datasets open.
        QCOMPARE(dm->MasterTable.recNo(), 0);
        // The overdue query is built with its filter as the datasets open, not opened on a stand-in text first.
        QVERIFY2(dm->OverDueTable.sql().startsWith(QStringLiteral("select * from gagemaster where (duedate < #")),
                 qPrintable(dm->OverDueTable.sql()));
        QCOMPARE(dm->OverDueTable.recordCount(), 0);   // neither gage has a due date
        // The first row of the gage settings names the field gagesn.
        QCOMPARE(dm->GageSettingsTable.fieldByName(QStringLiteral("fieldname")).asString(), QStringLiteral("gagesn"));
    }

    void initDatabaseOdbcError()
    {
        // This file has no UID line, so after the "FILE NAME=" line the body holds the section
        // line, the driver, the masked password and the empty line left by the final break.
        write(udp_ + QStringLiteral("bad.dsn"), "[ODBC]\r\nDRIVER=No Such Driver\r\nPWD=hunter2\r\n");
        testdb::makeSqliteFile(udp_ + QStringLiteral("gages.mdb"));
        auto dm = create("[Tarnwick]\n");
        resetState();
        database_type = dtOdbc;
        testdb::SeamLog log;
        QVERIFY(!init_database(QString(), QStringLiteral("bad.dsn")));
        QCOMPARE(log.questions.size(), 1);
        const seam::Question q = log.questions.first();
        // Unlike the failure at start, which shows a plain message with the title as its first
        // line, init_database shows an application message with its own title. The driver's error
        // is therefore the first line.
        QCOMPARE(int(q.kind), int(seam::Question::AppMessage));
        QCOMPARE(q.title, QStringLiteral("ODBC Database Not Found"));
        const QStringList lines = q.body.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 6);   // the DSN file's own last line break ends the text
        QVERIFY(!lines[0].isEmpty());   // the driver manager's error, not Qt's note
        QVERIFY2(!lines[0].contains(QStringLiteral("QODBC")), qPrintable(lines[0]));
        QCOMPARE(lines.mid(1), (QStringList{QStringLiteral("FILE NAME=") + udp_ + QStringLiteral("bad.dsn"),
                                            QStringLiteral("[ODBC]"), QStringLiteral("DRIVER=No Such Driver"),
                                            QStringLiteral("PWD=********"), QString()}));
        QVERIFY(no_database);
        QVERIFY(pages_enabled);
    }

    // The title says what failed: a server that is not running is no database that was not found.
    void odbcFailureTitles_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("title");
        QTest::newRow("driver not installed") << "[ODBC]\r\nDRIVER=No Such Driver\r\n" << "ODBC Database Not Found";
        // {PORT} is replaced with a port nothing listens on. The row needs an installed driver by
        // this name, so that the failure comes from the refused connection rather than a missing
        // driver.
        QTest::newRow("server not running")
            << "[ODBC]\r\nDRIVER=MariaDB Unicode\r\nSERVER=127.0.0.1\r\nPORT={PORT}\r\nDATABASE=gages\r\n"
               "UID=gage\r\nPWD=x\r\n"
            << "Database Server Not Reachable";
    }

    void odbcFailureTitles()
    {
        QFETCH(QString, dsn);
        QFETCH(QString, title);
        // A port nothing listens on: taken from the system, then let go.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        QVERIFY(::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0);
        ::close(s);
        // ntohs turns the port from network byte order into the number written into the DSN text.
        write(udp_ + QStringLiteral("gages.dsn"), dsn.replace(QStringLiteral("{PORT}"), QString::number(ntohs(address.sin_port))).toUtf8());
        testdb::makeSqliteFile(udp_ + QStringLiteral("gages.mdb"));
        auto dm = create("[Tarnwick]\n");
        resetState();
        database_type = dtOdbc;
        testdb::SeamLog log;
        QVERIFY(!init_database(QString(), QStringLiteral("gages.dsn")));
        QCOMPARE(log.questions.size(), 1);
        QCOMPARE(log.questions.first().title, title);
        // The title shown must match what odbc_failure_title gives for the driver's error, which
        // is the first line of the body.
        QCOMPARE(odbc_failure_title(log.questions.first().body.section(QStringLiteral("\r\n"), 0, 0)), title);
    }

    void execSql_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("result");
        // exec_sql reports whether the statement changed any row. Here the one gage is updated, so
        // true.
        QTest::newRow("rows changed") << "UPDATE gagemaster SET frequency = 6" << true;
        QTest::newRow("no row changed") << "UPDATE gagemaster SET frequency = 6 WHERE 1 = 0" << false;
        // A statement that changes the schema reports no changed rows, so false.
        QTest::newRow("DDL") << "ALTER TABLE gagemaster ADD Extra INT" << false;
        // Access syntax (#m/d/yyyy# and false) must run on the SQLite file. The gage is due in
        // 2025, before 2100, so one row changes and the result is true.
        QTest::newRow("Access dialect") << "UPDATE gagemaster SET active = false WHERE duedate < #1/1/2100#" << true;
    }

    void execSql()
    {
        QFETCH(QString, sql);
        QFETCH(bool, result);
        testdb::makeSqliteFile(udp_ + QStringLiteral("gages.mdb"), {"INSERT INTO gagemaster (gagesn, duedate) VALUES ('A-1', '2025-01-01 00:00:00')"});
        auto dm = create("[Tarnwick]\n");
        QVERIFY(dm->database_connected());
        // Leaves a changed-row count of 1 on the connection. exec_sql must report only its own
        // statement, so the rows expecting false still get false.
        dm->ADOConnection1.exec(QStringLiteral("UPDATE gagemaster SET GageType = 'x'"));   // a count that must not linger
        QCOMPARE(dm->exec_sql(sql), result);
    }

    void execSqlEmptyAndErrors()
    {
        TDataModule1 dm;   // never connected: an empty text must not reach the connection
        // With no connection, an empty text returns false instead of reaching the connection.
        QVERIFY(!dm.exec_sql(QString()));
        testdb::makeSqliteFile(udp_ + QStringLiteral("gages.mdb"));
        auto connected = create("[Tarnwick]\n");
        // Database errors surface as DbError rather than as a false result.
        QVERIFY_THROWS_EXCEPTION(DbError, connected->exec_sql(QStringLiteral("ALTER TABLE nosuchtable ADD x INT")));
    }

    void boolFields_data()
    {
        QTest::addColumn<bool>("value");
        QTest::newRow("true") << true;
        QTest::newRow("false") << false;
    }

    void boolFields()
    {
        QFETCH(bool, value);
        testdb::makeSqliteFile(udp_ + QStringLiteral("gages.mdb"), {"INSERT INTO gagemaster (gagesn) VALUES ('A-1')"});
        auto dm = create("[Tarnwick]\n");
        dm->MasterTable.open();
        dm->MasterTable.edit();
        // The field name is given in mixed case here and in upper case when read back, so both
        // helpers match names without regard to case.
        set_bool_field(dm->MasterTable, QStringLiteral("Active"), value);
        dm->MasterTable.post();
        dm->MasterTable.refresh();
        QCOMPARE(get_bool_field(dm->MasterTable, QStringLiteral("ACTIVE")), value);
        // The stored value follows the Access convention: -1 for true and 0 for false.
        QCOMPARE(dm->ADOConnection1.scalar(QStringLiteral("SELECT active FROM gagemaster")).toInt(), value ? -1 : 0);
        QVERIFY_THROWS_EXCEPTION(DbError, get_bool_field(dm->MasterTable, QStringLiteral("nosuchfield")));
        dm->MasterTable.edit();
        QVERIFY_THROWS_EXCEPTION(DbError, set_bool_field(dm->MasterTable, QStringLiteral("nosuchfield"), value));
        // Leaves the edit state that the failed set_bool_field call was made in.
        dm->MasterTable.cancel();
    }

    // A gage posted in one of the three lists of gagemaster shows as stored in the other two at once.
    void postedGageShowsInEveryList_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("Find Gage to Check-In") << "MasterTable" << "GageLogTable";
        QTest::newRow("Find Gage to Overdue") << "MasterTable" << "OverDueTable";
        QTest::newRow("Check-In to Find Gage") << "GageLogTable" << "MasterTable";
        QTest::newRow("Overdue to Check-In") << "OverDueTable" << "GageLogTable";
    }

    void postedGageShowsInEveryList()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // Both gages are active, checked out and due in 2020, so each of the three lists holds
        // both; the target list's count of 2 is checked.
        testdb::makeSqliteFile(udp_ + QStringLiteral("gages.mdb"),
                               {"INSERT INTO gagemaster (gagesn, duedate, frequency, active, checkedout) "
                                "VALUES ('A-1', '2020-01-01 00:00:00', 12, -1, 1)",
                                "INSERT INTO gagemaster (gagesn, duedate, frequency, active, checkedout) "
                                "VALUES ('B-2', '2020-01-01 00:00:00', 12, -1, 1)"});
        auto dm = create("[Tarnwick]\n");
        QVERIFY(dm->database_connected());
        // create only connects; the lists of gagemaster are opened here.
        dm->open_all_datasets();
        // Looked up by object name, so the values in the data rows must match the datasets' object
        // names exactly.
        Dataset *source = dm->findChild<Dataset *>(from);
        Dataset *shown = dm->findChild<Dataset *>(to);
        QVERIFY(source && shown);
        QCOMPARE(shown->recordCount(), 2);
        QVERIFY(source->locate(QStringLiteral("gagesn"), {QStringLiteral("B-2")}));
        source->edit();
        source->fieldByName(QStringLiteral("GageUser")).setValue(QStringLiteral("Dana"));
        source->post();
        // The edit is found in the other list at once, with no refresh in between.
        QVERIFY(shown->locate(QStringLiteral("gagesn"), {QStringLiteral("B-2")}));
        QCOMPARE(shown->fieldByName(QStringLiteral("GageUser")).asString(), QStringLiteral("Dana"));
    }

    void fieldKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kinds");   // P picture, G gage picture, H hyperlink, M memo, S status, I status icon
        QTest::newRow("picturelink") << "picturelink" << "PG";
        QTest::newRow("PictureLink mixed case") << "PictureLink" << "PG";
        QTest::newRow("another picture") << "CertificatePicture" << "P";
        // Only the exact name picturelink counts as the gage picture. A longer name containing
        // "picture" is still a picture.
        QTest::newRow("picturelink with more") << "picturelink2" << "P";
        QTest::newRow("hyperlink") << "ManualHyperlink" << "H";
        QTest::newRow("memo") << "gagememo" << "M";
        // One name can have several kinds; here it is both a hyperlink and a memo.
        QTest::newRow("memo hyperlink") << "MemoHyperLink" << "HM";
        QTest::newRow("checkedout") << "CheckedOut" << "S";
        // The status kind needs the exact name, so a longer name beginning with it is plain.
        QTest::newRow("checkedoutdate") << "checkedoutdate" << "";
        QTest::newRow("icon") << "repair_icon" << "I";
        QTest::newRow("plain") << "gagesn" << "";
    }

    void fieldKinds()
    {
        QFETCH(QString, name);
        QFETCH(QString, kinds);
        QString got;
        // The letters are appended in a fixed order (P, G, H, M, S, I), so each expected string
        // lists its kinds in that order.
        if (FieldKinds::isPicture(name)) got += QLatin1Char('P');
        if (FieldKinds::isGagePicture(name)) got += QLatin1Char('G');
        if (FieldKinds::isHyperlink(name)) got += QLatin1Char('H');
        if (FieldKinds::isMemo(name)) got += QLatin1Char('M');
        if (FieldKinds::isStatus(name)) got += QLatin1Char('S');
        if (FieldKinds::isStatusIcon(name)) got += QLatin1Char('I');
        QCOMPARE(got, kinds);
    }

    void dialectTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Month first with no leading zeros: 5 January 2025 gives "1/5/2025".
        QTest::newRow("Access literal without zeros") << SqlDialect::accessDateLiteral(QDate(2025, 1, 5)) << "1/5/2025";
        QTest::newRow("Boolean column, Access") << SqlDialect::addedColumnType(0, SqlDialect::ftBoolean) << "YESNO";
        QTest::newRow("Memo column, MySQL") << SqlDialect::addedColumnType(2, SqlDialect::ftMemo) << "MEMO";
        QTest::newRow("Decimal column") << SqlDialect::addedColumnType(3, SqlDialect::ftDecimal) << "DECIMAL(18,6)";
        QTest::newRow("Text(50), Oracle") << SqlDialect::addedColumnType(4, SqlDialect::ftText50) << "NVARCHAR2(50)";
        QTest::newRow("Boolean, Oracle") << SqlDialect::addedColumnType(4, SqlDialect::ftBoolean) << "NUMBER(1,0)";
        QTest::newRow("Integer, Oracle") << SqlDialect::addedColumnType(4, SqlDialect::ftInteger) << "NUMBER(10,0)";
        // The second argument is the number of trailing digits taken from gagesn, here 4.
        QTest::newRow("highest serial") << SqlDialect::maxSerialSql(2, 4)
            << "select Max(Right(gagesn,4)) as max_num from gagemaster where gagesn like ?";
        // The Oracle form takes the digits with a negative SUBSTR and orders them, with nulls
        // last, instead of using Max.
        QTest::newRow("highest serial, Oracle") << SqlDialect::maxSerialSql(4, 3)
            << "select SUBSTR(gagesn,-3) as max_num from gagemaster where gagesn like ? ORDER BY max_num DESC NULLS LAST";
        QTest::newRow("serial rows") << SqlDialect::serialNumbersSql(0, 5)
            << "select gage_id, right(gagesn,5) as max_num from gagemaster where gagesn like ?";
        QTest::newRow("new key, Oracle") << SqlDialect::newGageKeySql(4) << "SELECT GAGEMASTER_FCSEQ.CURRVAL FROM dual";
        // Only the Oracle kind reads the new key from a sequence. The others get an empty text.
        QTest::newRow("new key, others") << SqlDialect::newGageKeySql(3) << "";
        // Three results joined as digits: only kind 0 offers compacting, giving "100".
        QTest::newRow("compact offered") << QString::number(SqlDialect::offersCompact(0)) + QString::number(SqlDialect::offersCompact(2))
            + QString::number(SqlDialect::offersCompact(4)) << "100";
    }

    void dialectTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Every text is computed in the data function, so this only compares.
        QCOMPARE(text, expected);
    }

    void highestSerialRunsOnSqlite()
    {
        testdb::makeSqliteFile(udp_ + QStringLiteral("gages.mdb"),
                               {"INSERT INTO gagemaster (gagesn) VALUES ('CAL-0007')", "INSERT INTO gagemaster (gagesn) VALUES ('CAL-0012')",
                                "INSERT INTO gagemaster (gagesn) VALUES ('MIC-0099')"});
        auto dm = create("[Tarnwick]\n");
        // LIKE 'cal-%' matches the upper-case CAL- serials and leaves out MIC-0099. Of "0007" and
        // "0012" the highest is "0012", which needs the Access-style Right to run on the SQLite
        // connection.
        QCOMPARE(dm->ADOConnection1.scalar(SqlDialect::maxSerialSql(0, 4), {QStringLiteral("cal-%")}).toString(),
                 QStringLiteral("0012"));
        // The overdue filter must be valid SQL on SQLite. With no due dates the query returns no
        // row, so the scalar is invalid.
        QCOMPARE(dm->ADOConnection1.scalar(QStringLiteral("select * from gagemaster where ")
                                           + overdue_filter(false, 0, QDate(2100, 1, 1), false))
                     .isValid(), false);   // no gage has a due date
    }

    void makeDatabase()
    {
        const QString path = dir_.filePath(QStringLiteral("made/gages.mdb"));
        QProcess make;
        make.start(QStringLiteral(TARNWICK_SOURCE_DIR "/tools/make-database"),
                   {QStringLiteral("--admin"), QStringLiteral("chief"), QStringLiteral("--password-stdin"),
                    QStringLiteral("--sample"), QStringLiteral("--hashpw"), QStringLiteral(TARNWICK_BINARY_DIR "/hashpw"), path});
        // The trailing newline ends the password. Closing the write channel then gives the tool
        // end of input.
        make.write("correct horse battery\n");
        make.closeWriteChannel();
        QVERIFY(make.waitForFinished(60000));
        // On failure the tool's error output is shown.
        QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
        QVERIFY(make.readAllStandardOutput().isEmpty());   // a password read from the input is never echoed

        auto dm = create("[Tarnwick]\nDatabase=" + path.toUtf8() + "\n");
        QVERIFY(dm->database_connected());
        QVERIFY(dm->UsersTable.locate(QStringLiteral("loginname"), {QStringLiteral("chief")}));
        const QByteArray stored = dm->UsersTable.fieldByName(QStringLiteral("password")).asString().toUtf8();
        // libsodium's encoded hash string starts with the algorithm name, so the password is
        // stored hashed with argon2id.
        QVERIFY(stored.startsWith("$argon2id$"));
        // 21 is the byte length of the password written to the tool. The string one character
        // shorter (20 bytes) must not verify.
        QCOMPARE(crypto_pwhash_str_verify(stored.constData(), "correct horse battery", 21), 0);
        QVERIFY(crypto_pwhash_str_verify(stored.constData(), "correct horse batter", 20) != 0);
        QVERIFY(dm->UsersTable.fieldByName(QStringLiteral("enabled")).asBoolean());
        // The new database holds ten user-access rows.
        QCOMPARE(dm->UserAccessTable.recordCount(), 10);
        dm->open_all_datasets();
        QVERIFY(dm->MasterTable.recordCount() > 0);
        const qint64 sizeBefore = QFileInfo(path).size();
        // Closing the module first keeps the file from being held open while the tool runs against
        // it again.
        dm.reset();

        QProcess again;
        again.start(QStringLiteral(TARNWICK_SOURCE_DIR "/tools/make-database"),
                    {QStringLiteral("--admin"), QStringLiteral("other"), QStringLiteral("--hashpw"),
                     QStringLiteral(TARNWICK_BINARY_DIR "/hashpw"), path});
        QVERIFY(again.waitForFinished(60000));
        // A second run on an existing file must fail, say so on its error output, and leave the
        // file unchanged in size.
        QVERIFY(again.exitCode() != 0);
        QVERIFY(again.readAllStandardError().contains("already exists"));
        QCOMPARE(QFileInfo(path).size(), sizeBefore);
    }
};

// Supplies main(), which creates the application object and runs every private slot of the test
// object in order.
QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
