#include "app/data/DatabaseAdmin.h"

#include "app/data/TarnwickTypes.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/SchemaScript.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace DatabaseAdmin {

Backend backend_of_dialect(int dialect)
{
    switch (dialect) {
    case sdMySql:
        return Backend::MySql;
    case sdSqlServer:
        return Backend::SqlServer;
    case sdOracle:
        return Backend::Oracle;
    default:
        return Backend::Access;
    }
}

Backend backend_of(const Connection &connection)
{
    if (connection.isSqlite())
        return Backend::Sqlite;
    return backend_of_dialect(connection.dialect());
}

QString table_name(AdminTable table)
{
    return table == CalibrationTable ? QStringLiteral("CalibrationHeader") : QStringLiteral("gagemaster");
}

QString column_type(Backend backend, SqlDialect::AddedFieldType type)
{
    // The Access texts MEMO and YESNO mean nothing to the other back ends (SQLite would take them as a type name
    // with no affinity rules of ours, the servers refuse them); the other five texts work everywhere but Oracle.
    const bool memo = type == SqlDialect::ftMemo;
    const bool boolean = type == SqlDialect::ftBoolean;
    // Access's DATE holds a date and a time, and its columns get the date editor; on these back ends DATE is a
    // plain date (read as text on SQLite), so a Date field is made a date-time column there, as the program's own
    // date columns are.
    if (type == SqlDialect::ftDate && (backend == Backend::Sqlite || backend == Backend::MySql
                                       || backend == Backend::SqlServer))
        return QStringLiteral("DATETIME");
    switch (backend) {
    case Backend::Sqlite:
        if (memo || boolean)
            return memo ? QStringLiteral("TEXT") : QStringLiteral("BOOLEAN");
        break;
    case Backend::MySql:
        // The same mapping as the server's tables are made with (tools/make-database --server).
        return SchemaScript::mySqlColumnType(SqlDialect::addedColumnType(sdAccess, type));
    case Backend::SqlServer:
        if (memo || boolean)
            return memo ? QStringLiteral("NVARCHAR(MAX)") : QStringLiteral("BIT");
        break;
    case Backend::Oracle:
        return SqlDialect::addedColumnType(sdOracle, type);
    case Backend::Access:
        break;
    }
    return SqlDialect::addedColumnType(sdAccess, type);
}

int name_length_limit(Backend backend)
{
    // Oracle before 12.2 takes 30 characters; the others 64 or more, which the program's identifier rule caps.
    return backend == Backend::Oracle ? 30 : 64;
}

QString field_name_problem(Backend backend, const QString &name)
{
    if (name.size() > name_length_limit(backend))
        return QStringLiteral("A field name may have at most %1 characters.").arg(name_length_limit(backend));
    if (!Connection::isValidIdentifier(name))
        return QStringLiteral("A field name starts with a letter and has only letters, digits and underscores (_).");
    return QString();
}

QString quoted_field_name(const Connection &connection, const QString &name)
{
    const Backend backend = backend_of(connection);
    const QString problem = field_name_problem(backend, name);
    if (!problem.isEmpty())
        throw DbError(problem);
    return connection.quoteIdentifier(backend == Backend::Oracle ? name.toUpper() : name);
}

bool driver_keeps_name(Connection &connection, const QString &name)
{
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 128; }))
        return true;
    const Backend backend = backend_of(connection);
    const QString sql = QStringLiteral("SELECT 1 AS ") + quoted_field_name(connection, name)
        + (backend == Backend::Oracle ? QStringLiteral(" FROM DUAL") : QString());
    try {
        const QSqlQuery probe = connection.select(sql);
        return probe.record().fieldName(0) == (backend == Backend::Oracle ? name.toUpper() : name);
    } catch (const DbError &e) {
        if (e.cause() == DbError::Cause::LostConnection || e.cause() == DbError::Cause::Reopened)
            throw;
        return true;   // a driver that cannot run the probe: the statement itself shows whether the name works
    }
}

bool is_protected_column(AdminTable table, const QString &name)
{
    static const QStringList gage{QStringLiteral("Gage_ID"), QStringLiteral("GageSN"), QStringLiteral("Frequency"),
                                  QStringLiteral("Active"), QStringLiteral("CheckedOut"), QStringLiteral("DueDate")};
    static const QStringList calibration{QStringLiteral("Calibration_ID"), QStringLiteral("Gage_ID"),
                                         QStringLiteral("CalibrationDate")};
    return (table == CalibrationTable ? calibration : gage).contains(name, Qt::CaseInsensitive);
}

QString add_column_sql(AdminTable table, const QString &quotedName, const QString &typeText)
{
    return QStringLiteral("ALTER TABLE ") + table_name(table) + QStringLiteral(" ADD ") + quotedName
        + QLatin1Char(' ') + typeText;
}

QString drop_column_sql(AdminTable table, const QString &quotedName)
{
    return QStringLiteral("ALTER TABLE ") + table_name(table) + QStringLiteral(" DROP COLUMN  ") + quotedName;
}

QStringList column_names(Connection &connection, AdminTable table)
{
    const QSqlRecord record = connection.columns(table_name(table));
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

QString existing_column(Connection &connection, AdminTable table, const QString &name)
{
    return connection.realColumnName(table_name(table), name);
}

bool delete_displayed_field_row(Dataset &settings)
{
    const Field id = settings.findField(QStringLiteral("id"));
    const qint64 n = settings.isEmpty() || !id.isValid() || id.isNull() ? 0 : id.asInteger();
    if (settings.state() == Dataset::State::Insert)
        settings.cancel();   // never stored: dropped, nothing to delete
    else if (n > 0 && settings.connection())
        settings.connection()->exec(QStringLiteral("delete from %1 where id=%2").arg(settings.tableName()).arg(n));
    settings.close();
    settings.open();
    return n > 0;
}

}  // namespace DatabaseAdmin
