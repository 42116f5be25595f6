#pragma once

#include <QString>

// ODBC file DSNs and unixODBC's lists of data sources.
namespace OdbcDsn {

// The connection string made of a DSN file's [ODBC] keys ("KEY=value;…", values with ; or braces in {}).
QString connectionString(const QString &dsnPath);
// The driver of a DSN file: its `Driver`, else the driver of its `DSN` (driverOfDataSource).
QString driverOfFile(const QString &dsnPath);
// The driver of a named data source from unixODBC's user list ($ODBCINI, else ~/.odbc.ini), then its system list
// ($ODBCSYSINI/odbc.ini, else /etc/odbc.ini); the first list that names it wins; names match without regard to
// case. "" when the name is empty or not listed.
QString driverOfDataSource(const QString &name);
// The file's text with every PWD / Password value replaced by "********", for messages.
QString maskedText(const QString &dsnPath);
// `text` with the DSN file's password values (if any) replaced by "********".
QString maskPasswords(const QString &text, const QString &dsnPath);

}  // namespace OdbcDsn
