/*
 * Builds and opens the fixture databases for the data-layer tests on three back ends: SQLite files
 * opened directly or through the SQLite ODBC driver, and a MariaDB server reached through a file
 * DSN named in the environment. openBackend gives a connection fresh tables, either a new SQLite
 * file built from schema.sql or the listed MariaDB tables dropped and created again.
 * openSameDatabase then opens a second connection on what openBackend made, so it needs the same
 * back end and directory and must come after it. Setup failures end the whole test process through
 * qFatal; only MariaDB can be skipped. SeamLog installs a message-seam answerer for its own
 * lifetime.
 */
#include "TestBackends.h"

#include "platform/db/DbError.h"
#include "platform/db/SchemaScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTest>

namespace testdb {

QStringList backends()
{
    return {QStringLiteral("sqlite"), QStringLiteral("sqliteodbc"), QStringLiteral("mariadb")};
}

QStringList schemaStatements(const QString &file, bool mysql)
{
    // The macro is a string literal joined to the path at compile time, so schema files are found
    // under the source tree whatever the working directory is.
    return SchemaScript::fileStatements(QStringLiteral(TARNWICK_SOURCE_DIR "/data/") + file,
                                        mysql ? SchemaScript::Target::MySql : SchemaScript::Target::Sqlite);
}

void makeSqliteFile(const QString &path, const QStringList &extra)
{
    // Removing the file first makes the schema run on an empty database rather than on tables left
    // by an earlier run.
    QFile::remove(path);
    // A connection name built from the path keeps this temporary connection apart from the default
    // one and from those made for other files.
    const QString name = QStringLiteral("make-") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot make %s", qPrintable(path));
        QSqlQuery q(db);
        // The extra statements run after the whole schema, so they can use its tables.
        for (const QString &s : schemaStatements(QStringLiteral("schema.sql"), false) + extra)
            if (!q.exec(s))
                qFatal("schema: %s: %s", qPrintable(s), qPrintable(q.lastError().text()));
        db.close();
    }
    // The database handle and query were destroyed with the inner block, so no live handle still
    // uses the connection when Qt removes it.
    QSqlDatabase::removeDatabase(name);
}

QString mariadbDsn(QString *why)
{
    const QString dsn = qEnvironmentVariable("TARNWICK_MARIADB_DSN");
    const QString dir = QFileInfo(dsn).path();
    if (!dsn.isEmpty() && QFile::exists(dsn))
        return dsn;
    QFile skipped(dir + QStringLiteral("/skipped"));
    // With CI set to "true" the skip marker is ignored and a missing server is fatal, so CI never
    // skips MariaDB quietly.
    if (skipped.open(QIODevice::ReadOnly) && qEnvironmentVariable("CI") != QLatin1String("true")) {
        *why = QString::fromUtf8(skipped.readAll()).trimmed();
        return QString();
    }
    qFatal("the MariaDB fixture is not running (%s); run the tests through ctest", qPrintable(dsn));
}

bool openBackend(const QString &backend, Connection &c, const QString &dir, QString *why)
{
    QString error;
    if (backend == QLatin1String("sqlite") || backend == QLatin1String("sqliteodbc")) {
        // Each SQLite back end gets its own file named after it, for example dir/sqliteodbc.mdb,
        // and openSameDatabase builds the same name to find it.
        const QString path = dir + QStringLiteral("/") + backend + QStringLiteral(".mdb");
        makeSqliteFile(path);
        const bool ok = backend == QLatin1String("sqlite")
            ? c.openSqliteFile(path, &error)
            : c.openOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + path, &error);
        if (!ok)
            qFatal("cannot open %s: %s", qPrintable(backend), qPrintable(error));
        return true;
    }
    const QString dsn = mariadbDsn(why);
    if (dsn.isEmpty())
        return false;
    if (!c.openDsnFile(dsn, &error))
        qFatal("cannot open the MariaDB fixture: %s", qPrintable(error));
    // The server's database outlives each test run, so the tables named here are dropped before
    // the schema creates them again.
    const QStringList tables{"gagemaster", "calibrationheader", "testpoints", "testpointresults", "gagecolumns",
                             "calibrationcolumns", "users", "useraccess", "groups", "groupaccess", "groupmembers",
                             "permissions"};
    for (const QString &t : tables)
        c.exec(QStringLiteral("DROP TABLE IF EXISTS ") + t);
    for (const QString &s : schemaStatements(QStringLiteral("schema.sql"), true))
        c.exec(s);
    return true;
}

void openSameDatabase(const QString &backend, Connection &c, const QString &dir)
{
    QString error, why;
    const QString path = dir + QStringLiteral("/") + backend + QStringLiteral(".mdb");
    bool ok = false;
    if (backend == QLatin1String("sqlite"))
        ok = c.openSqliteFile(path, &error);
    else if (backend == QLatin1String("sqliteodbc"))
        ok = c.openOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + path, &error);
    else
        ok = c.openDsnFile(mariadbDsn(&why), &error);
    if (!ok)
        qFatal("cannot open %s again: %s", qPrintable(backend), qPrintable(error + why));
}

SeamLog::SeamLog()
{
    // The answerer captures this, so questions are recorded in this object; it answers 1 to each
    // one and leaves the QString out-parameter untouched.
    seam::setAnswerer([this](const seam::Question &q, QString *) {
        questions << q;
        return 1;
    });
}

SeamLog::~SeamLog()
{
    // Installing an empty answerer removes the lambda, so later questions are not recorded into a
    // destroyed object.
    seam::setAnswerer({});
}

}  // namespace testdb
