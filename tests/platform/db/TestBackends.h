#pragma once

#include "platform/db/Connection.h"
#include "platform/system/MessageSeam.h"

#include <QList>
#include <QString>
#include <QStringList>

// Fixture databases for the data-layer tests: built from data/schema.sql on each back end.
namespace testdb {

// Back ends: "sqlite" (a file, kind 0), "sqliteodbc" (the same kind of file through the SQLite ODBC driver),
// "mariadb" (the server of the mariadb fixture, through its file DSN).
QStringList backends();

// The statements of a schema file, for SQLite or translated for MariaDB (the translation tools/make-database uses).
QStringList schemaStatements(const QString &file, bool mysql);

// A new SQLite file at `path` made from data/schema.sql (and the statements in `extra`).
void makeSqliteFile(const QString &path, const QStringList &extra = {});

// Opens `backend` on `c` with fresh tables (a file in `dir` for the SQLite ones). False with `why` when the back end
// cannot be had here (only MariaDB outside CI, when the fixture had no server).
bool openBackend(const QString &backend, Connection &c, const QString &dir, QString *why);

// Opens another connection on the database openBackend made in `dir` (as a second user would), leaving its tables
// as they are.
void openSameDatabase(const QString &backend, Connection &c, const QString &dir);

// The file DSN of the running MariaDB fixture, or "" (why in *why).
QString mariadbDsn(QString *why);

// Captures every question of the seam; message boxes answer OK.
struct SeamLog
{
    SeamLog();
    ~SeamLog();
    QList<seam::Question> questions;
};

}  // namespace testdb
