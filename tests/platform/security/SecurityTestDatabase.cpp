#include "SecurityTestDatabase.h"

#include <QFile>

#include <sqlite3.h>

bool SecurityTestDatabase::create(QString *error)
{
    QFile schema(QStringLiteral(TARNWICK_SOURCE_DIR "/data/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(schema.fileName());
        return false;
    }
    const QByteArray script = schema.readAll();
    sqlite3 *db = nullptr;
    const QByteArray file = path().toUtf8();
    if (sqlite3_open(file.constData(), &db) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    char *message = nullptr;
    const int rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        *error = QString::fromUtf8(message);
    sqlite3_free(message);
    sqlite3_close(db);
    return rc == SQLITE_OK && connection.openSqliteFile(path(), error);
}

QString SecurityTestDatabase::path() const
{
    return dir_.filePath(QStringLiteral("gages.mdb"));
}

void SecurityTestDatabase::insertUser(const QString &loginName, const QString &storedPassword, bool enabled)
{
    connection.exec(QStringLiteral("INSERT INTO users (loginname, fullname, password, accesscount, enabled) "
                                   "VALUES (?, ?, ?, 0, ?)"),
                    {loginName, loginName + QStringLiteral(" Full"), storedPassword, enabled ? -1 : 0});
}

QString SecurityTestDatabase::storedPassword(const QString &loginName)
{
    return connection.scalar(QStringLiteral("SELECT password FROM users WHERE loginname = ?"), {loginName}).toString();
}
