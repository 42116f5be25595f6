#pragma once

#include <QString>
#include <QStringList>

// The gage database's schema file (data/schema.sql, written for SQLite) as statements for a back end: as they are
// for SQLite, or translated for MariaDB and MySQL. The one translation serves tools/make-database's server step and
// the tests that build their fixture tables on the server.
//
// On MariaDB/MySQL: `INTEGER PRIMARY KEY AUTOINCREMENT` keys become AUTO_INCREMENT keys, memo texts LONGTEXT,
// booleans TINYINT(1) (still -1/0), `COLLATE NOCASE` goes (texts take the database's collation, which must ignore
// case: see caseInsensitiveCollation), identifiers in double quotes (`"order"`) are quoted with back quotes, and every
// table is an InnoDB table, so a change of several rows is one transaction there too.
namespace SchemaScript {

enum class Target { Sqlite, MySql };

struct Table
{
    QString name;
    QStringList columns;
    QString autoKey;   // the column whose keys the database assigns (AUTOINCREMENT), or ""
};

// The statements of the schema text for `target`, in order, without comments. Raises DbError for a text it cannot
// translate (an identifier that is not a plain name, a column type it does not know, an unclosed quote).
QStringList statements(const QString &schemaText, Target target);
// The statements of a schema file (UTF-8). Raises DbError when the file cannot be read.
QStringList fileStatements(const QString &path, Target target);

// The tables the schema text creates, with their columns, in order.
QList<Table> tables(const QString &schemaText);

// The type a MariaDB/MySQL column takes for a column declared `declared` in an SQLite register or typed by the
// administrator ("MEMO", "TEXT" -> LONGTEXT; "YESNO", "BOOLEAN" -> TINYINT(1); "DATETIME", "INT", "varchar(50)",
// "DECIMAL(18,6)" ... as they are). "" with `why` for a type it does not know: the text goes into a statement, so
// only these forms pass.
QString mySqlColumnType(const QString &declared, QString *why = nullptr);

// Whether a MariaDB/MySQL collation name compares texts without regard to case (the ones ending in _ci).
bool caseInsensitiveCollation(const QString &collation);

}  // namespace SchemaScript
