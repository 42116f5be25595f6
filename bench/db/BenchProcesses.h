#pragma once

// What the database benchmarks share: the gage table they fill, and the program's own work timed from the start of
// a fresh process (the parent runs its own executable as the child), beside peers run the same way.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bench {

constexpr int runs = 9;

struct Run
{
    double ms = 0;
    long value = 0, rssKb = 0;
};

// The program's schema (data/schema.sql), for SQLite or translated for MariaDB.
QStringList schemaStatements(bool mysql);
// Fills `rows` gages (the first `memos` of them with a memo of 1 MB in lines) and the user "bench" with every
// permission, in SQLite's or MariaDB's SQL.
QByteArray fillStatements(int rows, int memos, bool mysql);
// A new SQLite file at `path` with the schema and those rows.
bool makeSqliteDatabase(const QString &path, int rows, int memos);
// Writes the settings file Tarnwick.ini into `folder` (the program's folder under its common documents).
bool writeSettings(const QString &folder, const QByteArray &lines);

// The children: `--open <file>` / `--open-dsn <dsn file>` opens a Dataset of every gage; `--open-dsn-driver <dsn
// file>` reads them row by row through Qt's driver, as datasets did before; `--start <common documents>` starts
// the program to the Overdue page painted. Returns -1 when the arguments name no child.
int runChildIfAsked(int argc, char **argv);

// Runs `program` in a fresh process, timing it to its report line (ownReport) or to its end.
Run runChild(const QString &program, const QStringList &arguments, bool ownReport);
// The median of `runs` such runs.
Run medianOf(const QString &program, const QStringList &arguments, bool ownReport);

}  // namespace bench
