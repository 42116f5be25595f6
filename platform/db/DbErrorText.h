#pragma once

#include "platform/db/DbError.h"

#include <QSqlError>
#include <QString>

// Driver errors in words: which cause a failed statement had, from the server's error number where the driver gives
// one (MariaDB/MySQL, SQLite) and from its text otherwise (ODBC states and messages), and the words that say it.
namespace db_error_text {

enum class Backend { Sqlite, Server };

// The cause of an error with these native codes (as the driver lists them, ";" between several) and this text.
DbError::Cause causeOf(Backend backend, const QString &nativeCodes, const QString &text);

// The words for a cause, as they go on after "… failed: " ("the connection to the database server was lost").
QString words(DbError::Cause cause);

// The driver's own text of a failed statement, without Qt's driver names ("QODBC: Unable to execute statement"
// only when the database said nothing itself); "" when the driver gave no text at all.
QString driverText(const QSqlError &error);

// The error a failed statement raises. A statement that failed without any text over ODBC could not get a statement
// handle, which happens when the connection is gone: it counts as a lost connection. `readOnlyFile` names the file
// of an SQLite database in the message of a refused write.
DbError fromSqlError(Backend backend, const QSqlError &error, const QString &readOnlyFile = QString());

}  // namespace db_error_text
