/*
 * Builds a fresh security database on a chosen back end and gives the tests direct access to its
 * users table. create stores the back end name, and openOn uses it later to reach the same data
 * from a second Connection. insertUser and storedPassword read and write the password column
 * directly, without the security code.
 */
#include "SecurityTestDatabase.h"

#include "tests/platform/db/TestBackends.h"

bool SecurityTestDatabase::create(QString *why, const QString &backend)
{
    backend_ = backend;
    return testdb::openBackend(backend, connection, dir_.path(), why);
}

bool SecurityTestDatabase::openOn(Connection &other, QString *error) const
{
    // backend_ is only set by create, so before create it is empty and openOn falls to the SQLite
    // file.
    if (backend_ == QLatin1String("mariadb"))
        return other.openDsnFile(testdb::mariadbDsn(error), error);
    return other.openSqliteFile(path(), error);
}

QString SecurityTestDatabase::path() const
{
    return dir_.filePath(QStringLiteral("sqlite.mdb"));
}

void SecurityTestDatabase::insertUser(const QString &loginName, const QString &storedPassword, bool enabled)
{
    // enabled is written as -1 or 0 and accesscount starts at 0; the full name is the login name
    // plus " Full", e.g. "alice Full".
    connection.exec(QStringLiteral("INSERT INTO users (loginname, fullname, password, accesscount, enabled) "
                                   "VALUES (?, ?, ?, 0, ?)"),
                    {loginName, loginName + QStringLiteral(" Full"), storedPassword, enabled ? -1 : 0});
}

QString SecurityTestDatabase::storedPassword(const QString &loginName)
{
    return connection.scalar(QStringLiteral("SELECT password FROM users WHERE loginname = ?"), {loginName}).toString();
}
