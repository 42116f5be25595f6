#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class Connection;

// Which columns of a table hold booleans, as the database's catalogue declares them. Needed where the driver cannot
// tell: the MariaDB and SQLite ODBC drivers hand a BOOLEAN (TINYINT(1)) column out as an unsigned number, so
// without the declared type a grid would show -1/0 and an editor a number. MariaDB: information_schema.COLUMNS,
// COLUMN_TYPE 'tinyint(1)'; SQLite through ODBC: the declared type of PRAGMA table_info. Each table's catalogue is
// read once per database and read again only when the table shows a column it did not have.
namespace CatalogBooleans {

// The tables a SELECT reads: the names after FROM (a comma list) and after each JOIN. Names that are no plain
// identifiers are left out.
QStringList tables_of(const QString &sql);

// The upper-case names of the boolean columns of `table`, given the upper-case names of the columns read from it
// now (an unknown one makes the catalogue be read again). Empty on connections whose driver tells booleans itself,
// and when the catalogue cannot be read.
QSet<QString> boolean_columns(Connection &connection, const QString &table, const QSet<QString> &columnsRead);

}  // namespace CatalogBooleans
