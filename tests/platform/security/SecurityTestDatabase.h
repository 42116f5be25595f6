#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>

// A fresh gage database made from data/schema.sql, opened through the data layer: an SQLite file in a temporary
// folder, or the tables of the MariaDB test server (the data-layer tests' back ends, tests/platform/db).
class SecurityTestDatabase
{
public:
    // Creates and opens the database on `backend` ("sqlite" or "mariadb"). False with `why` when the back end cannot
    // be had here (MariaDB outside CI without a server); a broken schema or server fails the test run.
    bool create(QString *why, const QString &backend = QStringLiteral("sqlite"));
    QString path() const;   // the SQLite file
    // Opens the same database on another connection (the data module's, in the program's tests).
    bool openOn(Connection &other, QString *error) const;

    // Puts a user row in place with an already stored password text (to set up old-encoding and odd cases).
    void insertUser(const QString &loginName, const QString &storedPassword, bool enabled = true);
    QString storedPassword(const QString &loginName);

    Connection connection;

private:
    QTemporaryDir dir_;
    QString backend_;
};
