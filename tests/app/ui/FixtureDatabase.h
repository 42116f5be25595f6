#pragma once

// A gage database for tests: data/schema.sql in a new SQLite file, plus the rows a test needs.
#include <QDate>
#include <QFile>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace fixture {

class Database
{
public:
    // Makes `path` from the schema; false (and `error`) when that fails.
    bool create(const QString &path, QString *error)
    {
        QFile schema(QStringLiteral(TARNWICK_SOURCE_DIR "/data/schema.sql"));
        if (!schema.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("data/schema.sql not readable");
            return false;
        }
        if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(db_));
            return false;
        }
        return run(schema.readAll(), error);
    }
    // Opens a database `create` made before, to add what one test needs.
    bool open(const QString &path, QString *error)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            return true;
        *error = QString::fromUtf8(sqlite3_errmsg(db_));
        return false;
    }
    ~Database() { sqlite3_close(db_); }

    bool run(const QByteArray &sql, QString *error)
    {
        char *message = nullptr;
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        *error = QString::fromUtf8(message);
        sqlite3_free(message);
        return false;
    }

    // A gage due `dueInDays` from today.
    bool addGage(const QString &serial, int dueInDays, bool active, int frequency, int uses, int maxUses,
                 int status, QString *error)
    {
        const QString due = QDate::currentDate().addDays(dueInDays).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
        return run(QStringLiteral("INSERT INTO gagemaster (gagesn, duedate, active, frequency, UsesSinceCalibration, "
                                  "MaxUses, checkedout) VALUES ('%1', '%2', %3, %4, %5, %6, %7)")
                       .arg(serial, due).arg(active ? -1 : 0).arg(frequency).arg(uses).arg(maxUses).arg(status)
                       .toUtf8(),
                   error);
    }

    // A user with no password holding every permission, or none.
    bool addUser(const QString &login, QString *error, bool everyPermission = true)
    {
        const QString user = QStringLiteral("INSERT INTO users (loginname, fullname, password, enabled) VALUES ('%1', '%1', '', -1);");
        const QString rights = QStringLiteral("INSERT INTO useraccess (username, permission) SELECT '%1', permission FROM permissions;");
        return run((everyPermission ? user + rights : user).arg(login).toUtf8(), error);
    }

private:
    sqlite3 *db_ = nullptr;
};

}  // namespace fixture
