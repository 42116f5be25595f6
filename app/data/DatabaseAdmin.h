#pragma once

#include "app/data/SqlDialect.h"

#include <QString>
#include <QStringList>

class Connection;
class Dataset;

// Changes the administrator makes to the database's columns, and the rows of the displayed-field settings. The
// statement texts are built here from our own table names and type texts plus a field name that has been checked
// to be an identifier and quoted by the driver, so what reaches the database is fixed and testable; the window side
// (app/ui/settings/admin/DatabaseAdminCommands) asks the questions and rebuilds the editors.
namespace DatabaseAdmin {

// The table a column is added to or dropped from.
enum AdminTable { GageTable = 0, CalibrationTable = 1 };

// What really stores the data. The dialect alone does not tell: dialect 0 is our SQLite file, the SQLite ODBC
// driver, or any ODBC driver the program does not know (which gets the Access texts).
enum class Backend { Access, Sqlite, MySql, SqlServer, Oracle };
Backend backend_of(const Connection &connection);
// A back end as the dialect names it (an unknown value acts as Access); for the statement tables.
Backend backend_of_dialect(int dialect);

// "gagemaster" or "CalibrationHeader", as the statements name them.
QString table_name(AdminTable table);

// The column type of an added field on this back end: the Access texts where the back end is Access, Oracle's
// own, and on the others the types that hold the same values there (a long text, a true/false, a date and time).
QString column_type(Backend backend, SqlDialect::AddedFieldType type);

// Longest column name the back end takes (and never longer than the program's own identifier rule).
int name_length_limit(Backend backend);
// Why a typed field name cannot be used, or "" when it can: letters, digits and underscores, starting with a
// letter, at most name_length_limit characters.
QString field_name_problem(Backend backend, const QString &name);
// The name as it goes into a statement: checked, then quoted by the driver. Oracle keeps unquoted names in upper
// case, so the name is quoted in upper case there and stays reachable without quotes, as the rest of the program
// writes it. Raises DbError for a name field_name_problem refuses.
QString quoted_field_name(const Connection &connection, const QString &name);

// Whether the connection's driver gives a name back as it was written. Some ODBC drivers garble names beyond
// Latin-1 in the columns of a result, so a field of such a name could be made but never read; a name of letters
// A to Z, digits and underscores always passes. Asked of the database only for other names. Raises DbError only
// for a lost connection.
bool driver_keeps_name(Connection &connection, const QString &name);

// The columns "Delete Field" keeps (names compared without regard to case).
bool is_protected_column(AdminTable table, const QString &name);

// "ALTER TABLE <table> ADD <name> <type>" and "ALTER TABLE <table> DROP COLUMN  <name>" (two blanks, as the
// program has always written it); `quotedName` as quoted_field_name gives it.
QString add_column_sql(AdminTable table, const QString &quotedName, const QString &typeText);
QString drop_column_sql(AdminTable table, const QString &quotedName);

// The column names of a table as the database reports them now.
QStringList column_names(Connection &connection, AdminTable table);
// The name as the table spells it, or "" (compared without regard to case).
QString existing_column(Connection &connection, AdminTable table, const QString &name);

// --- displayed-field settings (gagecolumns, calibrationcolumns)

// Deletes the settings dataset's current row from its table by its key and reads the table again, so a row that
// was never stored simply disappears. Returns true when a stored row was deleted. Raises DbError.
bool delete_displayed_field_row(Dataset &settings);

}  // namespace DatabaseAdmin
