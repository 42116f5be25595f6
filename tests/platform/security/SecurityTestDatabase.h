#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>

// A fresh SQLite gage database made from data/schema.sql in a temporary folder, opened through the data layer.
class SecurityTestDatabase
{
public:
    // Creates and opens the database; false with `error` when the schema cannot be run.
    bool create(QString *error);
    QString path() const;

    // Puts a user row in place with an already stored password text (to set up old-encoding and odd cases).
    void insertUser(const QString &loginName, const QString &storedPassword, bool enabled = true);
    QString storedPassword(const QString &loginName);

    Connection connection;

private:
    QTemporaryDir dir_;
};
