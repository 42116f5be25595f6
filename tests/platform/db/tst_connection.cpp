// Opening connections: SQLite files that must fail, dialects from driver names, DSN files and data-source lists.
#include "TestBackends.h"

#include "platform/db/DbError.h"
#include "platform/db/OdbcDsn.h"
#include "tests/support/ReadOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Creates or truncates the file and writes the bytes; a failed open makes QVERIFY return from this
// helper and fail the test.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The columns and rows of a table of files that are no usable database; a Jet file is refused with `jetPart`.
void addRefusedFileRows(const QString &jetPart)
{
    QTest::addColumn<QByteArray>("content");   // "-" means no file at all
    QTest::addColumn<QString>("errorPart");
    // "missing" writes no file at all, "empty" a file of zero bytes.
    QTest::newRow("missing") << QByteArray("-") << "does not exist";
    QTest::newRow("empty") << QByteArray() << "holds no tables";
    // Repeated 20 times, so the text is longer than a database file header.
    QTest::newRow("text file") << QByteArray("this is not a database, just some words to make it long enough\n").repeated(20)
                               << "not a database";
    // 2048 zero bytes with the marker text at offset 4; opening and attaching word the refusal
    // differently, so the expected part comes from the caller.
    QByteArray jet(2048, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    QTest::newRow("Jet file") << jet << jetPart;
}

}  // namespace

// The temporary directory is shared by every test function; most of them name their own files in
// it.
class TestConnection : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // The "<...>" contents are markers the test turns into a folder, a link, a pipe or a held lock
    // instead of file bytes.
    void sqliteFileRefused_data()
    {
        // Opening a Jet file must say to convert it.
        addRefusedFileRows(QStringLiteral("Convert it"));
        QTest::newRow("folder of that name") << QByteArray("<folder>") << "is a folder, not a database file";
        // Something that is there but is no file: said as what it is, never as missing.
        QTest::newRow("device (link to /dev/zero)") << QByteArray("<device>") << "is a device, not a database file";
        QTest::newRow("named pipe") << QByteArray("<fifo>") << "is a named pipe (FIFO), not a database file";
        // Another program holds the file locked past the busy time-out (5 s).
        QTest::newRow("locked by another program") << QByteArray("<locked>") << "is locked by another program. Try again";
    }

    void sqliteFileRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, errorPart);
        // Every row uses the same path, so the next two lines clear whatever the previous row left
        // there, file or folder.
        const QString path = dir_.filePath(QStringLiteral("refused.mdb"));
        QFile::remove(path);
        QDir(path).removeRecursively();
        // A second SQLite handle, opened only for the locked row and closed right after the
        // attempt to open.
        sqlite3 *other = nullptr;
        if (content == "<folder>") {
            QVERIFY(QDir().mkpath(path));
        } else if (content == "<device>") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (content == "<fifo>") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (content == "<locked>") {
            testdb::makeSqliteFile(path);
            // Opened outside Connection, so a second program holds the file.
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
            // BEGIN EXCLUSIVE takes the lock at once, so the open must wait past its busy time-out
            // and then fail.
            QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else if (content != "-") {
            write(path, content);
        }
        // Recorded before the attempt, to prove the open changed nothing.
        const qint64 size = QFileInfo(path).size();
        Connection c;
        QString error;
        const bool opened = c.openSqliteFile(path, &error);
        // Closed before the checks, since a failing check returns early and would leave the lock
        // held.
        sqlite3_close(other);
        QVERIFY(!opened);
        QVERIFY(!c.isOpen());
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        // Every message names the file it refuses.
        QVERIFY(error.contains(path));
        QCOMPARE(QFileInfo::exists(path), content != "-");   // never created
        QCOMPARE(QFileInfo(path).size(), size);               // never changed
    }

    // Attaching another file refuses what opening refuses, and never makes or changes the file.
    void attachRefused_data()
    {
        addRefusedFileRows(QStringLiteral("Jet"));
    }
    void attachRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, errorPart);
        // main is a real database; path takes each refused content in turn.
        const QString main = dir_.filePath(QStringLiteral("main.mdb")), path = dir_.filePath(QStringLiteral("other.mdb"));
        testdb::makeSqliteFile(main);
        QFile::remove(path);
        // For "missing" no file is written, so the attach must not create it.
        if (content != "-")
            write(path, content);
        const qint64 size = QFileInfo(path).size();
        Connection c;
        QVERIFY(c.openSqliteFile(main));
        QString error;
        // Fails while main stays open; the error says why.
        QVERIFY(!c.attachSqliteFile(path, QStringLiteral("other"), &error));
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        QCOMPARE(QFileInfo::exists(path), content != "-");   // never created
        QCOMPARE(QFileInfo(path).size(), size);
        // Nothing stays attached: the name is free for the next file.
        testdb::makeSqliteFile(path);
        QVERIFY(c.attachSqliteFile(path, QStringLiteral("other"), &error));
        c.detach(QStringLiteral("other"));
    }

    // One transaction over two files; a savepoint undoes its part alone, in both files.
    void savepointsOverAnAttachedFile()
    {
        // Two fresh files, each with its own gagemaster table.
        const QString main = dir_.filePath(QStringLiteral("sp-main.mdb")), other = dir_.filePath(QStringLiteral("sp-other.mdb"));
        testdb::makeSqliteFile(main);
        testdb::makeSqliteFile(other);
        Connection c;
        QVERIFY(c.openSqliteFile(main));
        // Starts true, so the check below shows the attach set it false for a writable file.
        bool readOnly = true;
        QVERIFY(c.attachSqliteFile(other, QStringLiteral("other"), nullptr, &readOnly));
        QVERIFY(!readOnly);
        // One transaction spans both files, so the commit below writes to both.
        c.beginTransaction();
        // Each round inserts into both files under a savepoint named gage; the second round rolls
        // back to it, so only the first round's rows reach the commit.
        for (const char *serial : {"kept", "undone"}) {
            c.savepoint(QStringLiteral("gage"));
            c.exec(QStringLiteral("INSERT INTO gagemaster (gagesn) VALUES (?)"), {QString::fromLatin1(serial)});
            c.exec(QStringLiteral("INSERT INTO other.gagemaster (gagesn) VALUES (?)"), {QString::fromLatin1(serial)});
            if (qstrcmp(serial, "undone") == 0)
                c.rollbackToSavepoint(QStringLiteral("gage"));
            // Released in both rounds: after the rollback-to the savepoint still exists and must
            // be ended.
            c.releaseSavepoint(QStringLiteral("gage"));
        }
        c.commit();
        c.detach(QStringLiteral("other"));
        // Each file is reopened on its own connection, so the result reflects what is on disk, not
        // what the shared transaction saw.
        for (const QString &file : {main, other}) {
            Connection check;
            QVERIFY(check.openSqliteFile(file));
            QCOMPARE(check.scalar(QStringLiteral("SELECT group_concat(gagesn) FROM gagemaster")).toString(),
                     QStringLiteral("kept"));
        }
        // Rolling back to a savepoint that is not there is an error, not a silent success.
        c.beginTransaction();
        // No savepoint named gage exists in this new transaction, so rolling back to it throws.
        QVERIFY_THROWS_EXCEPTION(DbError, c.rollbackToSavepoint(QStringLiteral("gage")));
        // Ends the transaction begun for this check.
        c.rollback();
    }

    // A file that may only be read opens, says so, and every write names the file and why it failed.
    void readOnlyFileOpensForReading()
    {
        const QString path = dir_.filePath(QStringLiteral("readonly.mdb"));
        testdb::makeSqliteFile(path);
        // Reads the whole file; an empty array when it cannot be opened.
        const auto contents = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = contents();
        {
            // The braces end the ReadOnlyFile and the Connection before the file is compared and
            // reopened below.
            testfiles::ReadOnlyFile readOnly(path);
            Connection c;
            QString error;
            QVERIFY2(c.openSqliteFile(path, &error), qPrintable(error));
            QVERIFY(c.isReadOnly());
            // The file makeSqliteFile creates holds 10 permissions rows, so reading works.
            QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM permissions")).toInt(), 10);
            const QString expected =
                QStringLiteral("The database file %1 is read-only: changes cannot be saved.").arg(path);
            // An UPDATE and an INSERT both fail with the same message, which names the file.
            for (const QString &sql : {QStringLiteral("UPDATE permissions SET items = 'x'"),
                                       QStringLiteral("INSERT INTO users (loginname) VALUES ('x')")}) {
                try {
                    c.exec(sql);
                    QFAIL("the write went through");
                } catch (const DbError &e) {
                    QCOMPARE(e.message(), expected);
                }
            }
        }
        // Byte for byte unchanged: opening and the refused writes changed nothing.
        QCOMPARE(contents(), before);
        Connection writable;   // the same file once it may be written again
        QVERIFY(writable.openSqliteFile(path));
        QVERIFY(!writable.isReadOnly());
        // exec returns the rows changed: all 10.
        QCOMPARE(writable.exec(QStringLiteral("UPDATE permissions SET items = 'x'")), 10);
    }

    void sqliteFileFoundWithoutCase()
    {
        // Created with an upper-case name, then opened below by its lower-case name.
        testdb::makeSqliteFile(dir_.filePath(QStringLiteral("GAGES.MDB")));
        Connection c;
        QString error;
        QVERIFY2(c.openSqliteFile(dir_.filePath(QStringLiteral("gages.mdb")), &error), qPrintable(error));
        QCOMPARE(c.kind(), Connection::SqliteFile);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM permissions")).toInt(), 10);
    }

    void identifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        // The rows show the rule: a letter of any script first, then letters, digits or
        // underscores; no blanks, quotes, brackets or line breaks.
        QTest::newRow("plain") << "GageSN" << true;
        QTest::newRow("underscore") << "gage_id" << true;
        QTest::newRow("leading digit") << "1gage" << false;
        QTest::newRow("leading underscore") << "_x" << false;
        QTest::newRow("blank") << "gage sn" << false;
        QTest::newRow("quote") << "a\"b" << false;
        QTest::newRow("injection") << "x; DROP TABLE users" << false;
        QTest::newRow("empty") << "" << false;
        // Letters of any script, as a user names a field in their own language.
        QTest::newRow("umlaut") << QStringLiteral("Pr\u00fcfer") << true;
        QTest::newRow("sharp s and digit") << QStringLiteral("Gr\u00f6\u00dfe2") << true;
        QTest::newRow("cyrillic") << QStringLiteral("\u041f\u043e\u0432\u0435\u0440\u043a\u0430") << true;
        QTest::newRow("greek with underscore") << QStringLiteral("\u03b4\u03bf\u03ba\u03b9\u03bc\u03ae_1") << true;
        // A combining mark may follow a letter, but not lead, as the next row shows.
        QTest::newRow("decomposed umlaut") << QStringLiteral("Pru\u0308fer") << true;
        QTest::newRow("leading combining mark") << QStringLiteral("\u0308x") << false;
        // A digit of any script cannot lead the name.
        QTest::newRow("leading arabic-indic digit") << QStringLiteral("\u0661x") << false;
        QTest::newRow("letters and a quote") << QStringLiteral("Pr\u00fcfer\"x") << false;
        QTest::newRow("letters and a backtick") << QStringLiteral("Pr\u00fcfer`x") << false;
        QTest::newRow("letters and a bracket") << QStringLiteral("Pr\u00fcfer]x") << false;
        QTest::newRow("no-break space") << QStringLiteral("Pr\u00fc\u00a0fer") << false;
        QTest::newRow("ideographic space") << QStringLiteral("a\u3000b") << false;
        QTest::newRow("fullwidth quote") << QStringLiteral("a\uff02b") << false;
        QTest::newRow("line break") << QStringLiteral("a\nb") << false;
        QTest::newRow("trailing line break") << QStringLiteral("GageSN\n") << false;
        // A superscript two does not count as a digit.
        QTest::newRow("superscript digit") << QStringLiteral("a\u00b2") << false;
        // 65 letters that are each accepted elsewhere: refused for the length alone.
        QTest::newRow("65 letters") << QString(65, QChar(0x00e4)) << false;
    }

    void identifiers()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        Connection c;
        // Valid names are wrapped in double quotes unchanged; invalid ones throw instead of being
        // escaped.
        QCOMPARE(Connection::isValidIdentifier(name), valid);
        if (valid)
            QCOMPARE(c.quoteIdentifier(name), QLatin1Char('"') + name + QLatin1Char('"'));
        else
            QVERIFY_THROWS_EXCEPTION(DbError, c.quoteIdentifier(name));
    }

    void dialectFromDriver_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("dialect");
        // Each MySQL or MariaDB spelling, in any case, must give the same number.
        QTest::newRow("MySQL") << "MySQL ODBC 8.0 Unicode Driver" << 0 << 2;
        QTest::newRow("mysql in lower case") << "mysql" << 0 << 2;
        QTest::newRow("MariaDB Unicode") << "MariaDB Unicode" << 0 << 2;
        QTest::newRow("MariaDB ODBC") << "MariaDB ODBC 3.1 Driver" << 0 << 2;
        QTest::newRow("SQL Server") << "ODBC Driver 17 for SQL Server" << 0 << 3;
        QTest::newRow("Oracle") << "Oracle in OraClient11g_home1" << 0 << 4;
        // A name that mentions both gives the same number as Oracle alone, so Oracle is matched
        // first.
        QTest::newRow("Oracle and SQL Server") << "Oracle driver for SQL Server links" << 0 << 4;
        QTest::newRow("Access driver") << "Microsoft Access Driver (*.mdb)" << 0 << 0;
        QTest::newRow("text driver") << "Microsoft Text Driver (*.txt; *.csv)" << 0 << 0;
        // Unknown or empty driver names return the current value passed in.
        QTest::newRow("unknown keeps the current") << "SQLite3" << 3 << 3;
        QTest::newRow("empty keeps the current") << "" << 2 << 2;
    }

    void dialectFromDriver()
    {
        QFETCH(QString, driver);
        QFETCH(int, current);
        QFETCH(int, dialect);
        QCOMPARE(Connection::dialectFromDriver(driver, current), dialect);
    }

    void driverOfDataSource_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("driver");
        // A data-source list in the "[ODBC Data Sources]" form, mapping names to drivers.
        const QByteArray both = "[ODBC Data Sources]\nGages=MariaDB Unicode\nOther=SQLite3\n";
        // The lookup ignores case: "gages" finds "Gages".
        QTest::newRow("user list") << both << QByteArray() << "gages" << "MariaDB Unicode";
        QTest::newRow("system list") << QByteArray() << both << "GAGES" << "MariaDB Unicode";
        // When both lists name the source, the user list wins.
        QTest::newRow("user beats system") << QByteArray("[ODBC Data Sources]\nGages=MySQL ODBC 8.0 Driver\n") << both
                                           << "Gages" << "MySQL ODBC 8.0 Driver";
        QTest::newRow("only in system") << QByteArray("[ODBC Data Sources]\nOther=x\n") << both << "Gages"
                                        << "MariaDB Unicode";
        // A source with its own section gives the Driver key from that section.
        QTest::newRow("section with Driver") << QByteArray("[Shop]\nDriver=ODBC Driver 17 for SQL Server\nServer=s\n")
                                             << QByteArray() << "shop" << "ODBC Driver 17 for SQL Server";
        QTest::newRow("not listed") << both << both << "nowhere" << "";
        QTest::newRow("empty name") << both << both << "" << "";
    }

    void driverOfDataSource()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, system);
        QFETCH(QString, name);
        QFETCH(QString, driver);
        // Two list files in a fresh directory; the environment then points at them.
        QTemporaryDir lists;
        write(lists.filePath(QStringLiteral("user.ini")), user);
        write(lists.filePath(QStringLiteral("odbc.ini")), system);
        const QByteArray oldUser = qgetenv("ODBCINI"), oldSystem = qgetenv("ODBCSYSINI");
        // ODBCINI names the user file itself, ODBCSYSINI the directory that holds odbc.ini.
        qputenv("ODBCINI", lists.filePath(QStringLiteral("user.ini")).toLocal8Bit());
        qputenv("ODBCSYSINI", lists.path().toLocal8Bit());
        const QString found = OdbcDsn::driverOfDataSource(name);
        // Restored right after the call, so later tests see the environment as it was.
        qputenv("ODBCINI", oldUser);
        qputenv("ODBCSYSINI", oldSystem);
        QCOMPARE(found, driver);
    }

    void dsnFile()
    {
        const QString path = dir_.filePath(QStringLiteral("shop.dsn"));
        // CRLF line endings, and a password that holds a semicolon.
        write(path, "[ODBC]\r\nDRIVER=MariaDB Unicode\r\nSERVER=db.example\r\nUID=gage\r\nPWD=s3cr;et\r\n"
                    "DATABASE=gages\r\n");
        // Keys are joined with semicolons; the password is wrapped in braces so its own semicolon
        // does not split the string.
        QCOMPARE(OdbcDsn::connectionString(path),
                 QStringLiteral("DRIVER=MariaDB Unicode;SERVER=db.example;UID=gage;PWD={s3cr;et};DATABASE=gages"));
        QCOMPARE(OdbcDsn::driverOfFile(path), QStringLiteral("MariaDB Unicode"));
        // The password becomes eight asterisks; other keys such as UID stay readable.
        const QString masked = OdbcDsn::maskedText(path);
        QVERIFY(masked.contains(QStringLiteral("PWD=********")));
        QVERIFY(!masked.contains(QStringLiteral("s3cr")));
        QVERIFY(masked.contains(QStringLiteral("UID=gage")));
        // The file's password is hidden wherever it appears in a message, and so is any PWD= value
        // up to its semicolon.
        QCOMPARE(OdbcDsn::maskPasswords(QStringLiteral("login failed for s3cr;et (PWD=abc;x)"), path),
                 QStringLiteral("login failed for ******** (PWD=********;x)"));
    }

    void dsnFileWithoutDriverUsesItsDataSource()
    {
        QTemporaryDir lists;
        // "Shop" is listed in this file, looked up below as "shop".
        write(lists.filePath(QStringLiteral("odbc.ini")), "[ODBC Data Sources]\nShop=MySQL ODBC 8.0 Driver\n");
        const QString path = dir_.filePath(QStringLiteral("named.dsn"));
        write(path, "[ODBC]\nDSN=shop\n");
        const QByteArray oldUser = qgetenv("ODBCINI");
        // Only ODBCINI is set; the file holding the list is given as the user list.
        qputenv("ODBCINI", lists.filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
        const QString driver = OdbcDsn::driverOfFile(path);
        qputenv("ODBCINI", oldUser);
        QCOMPARE(driver, QStringLiteral("MySQL ODBC 8.0 Driver"));
    }

    void odbcErrorHidesThePassword()
    {
        const QString path = dir_.filePath(QStringLiteral("nodriver.dsn"));
        write(path, "[ODBC]\nDRIVER=No Such Driver\nPWD=hunter2\n");
        Connection c;
        QString error;
        // The driver named in the file does not exist, so the open fails with a message.
        QVERIFY(!c.openDsnFile(path, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!error.contains(QStringLiteral("hunter2")));
        // The connection text shows only the file name, never the file's keys.
        QCOMPARE(c.connectionText(), QStringLiteral("FILE NAME=") + path);
    }
};

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
