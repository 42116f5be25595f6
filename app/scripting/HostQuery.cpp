// The scripts' own query on the user's connection: commands, a result to walk, and one row updated by its key.
#include "app/scripting/CalibrationScript.h"
#include "app/scripting/HostRecord.h"
#include "app/scripting/HostRoutines.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "platform/db/DbError.h"

#include <QRegularExpression>
#include <QSqlIndex>
#include <QSqlQuery>

namespace CalibrationScript {

namespace {

Dataset *script_query()
{
    if (!DataModule1)
        throw DbError(QStringLiteral("There is no database connection"));
    if (!ScriptQuery) {
        ScriptQuery = new Dataset;
        ScriptQuery->setObjectName(QStringLiteral("ScriptQuery"));
        ScriptQuery->setConnection(&DataModule1->ADOConnection1);
    }
    return ScriptQuery;
}

// The one table a plain query reads ("SELECT ... FROM t [WHERE|ORDER ...]"), as the database spells it; "" for a
// join, several tables, a sub-query or a table that does not exist: such a result cannot be written back.
QString single_table(Connection &connection, const QString &sql)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(^\s*select\s.+?\sfrom\s+[\[`"]?([A-Za-z][A-Za-z0-9_]*)[\]`"]?\s*(?:$|;\s*$|(?:where|order|group)\s.*$))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = plain.match(sql);
    static const QRegularExpression nested(QStringLiteral(R"(\bselect\b.*\bselect\b|\bjoin\b|\bunion\b)"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    if (!match.hasMatch() || nested.match(sql).hasMatch())
        return QString();
    const QString table = match.captured(1);
    return connection.hasTable(table) ? table : QString();
}

// Rows are written by the table's one-column primary key, and only when the query reads it: any other column could
// match several rows.
bool choose_key(Dataset &query, Connection &connection, const QString &table)
{
    QStringList key;
    const QSqlIndex primary = connection.database().primaryIndex(table);
    for (int i = 0; i < primary.count(); ++i)
        key << primary.fieldName(i);
    // MariaDB's ODBC driver reports no primary index; its catalogue does.
    if (key.isEmpty() && connection.isMySql()) {
        QSqlQuery columns = connection.select(
            QStringLiteral("SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() "
                           "AND TABLE_NAME = ? AND CONSTRAINT_NAME = 'PRIMARY'"),
            {table});
        while (columns.next())
            key << columns.value(0).toString();
    }
    if (key.size() != 1 || query.fieldIndex(key.first()) < 0)
        return false;
    query.setKeyField(key.first());
    return true;
}

// The query a read or write of its fields needs; without one the script is told to select first.
Dataset *selected_query()
{
    if (ScriptQuery && ScriptQuery->isActive())
        return ScriptQuery;
    message_box(QStringLiteral("No dataset defined"), QStringLiteral("Use select first"), mkInformation);
    return nullptr;
}

}  // namespace

namespace routines {

double dosql()
{
    Dataset *query = script_query();
    query->close();
    query->connection()->exec(str_arg(1, 1));
    return 0;
}

double select_()
{
    Dataset *query = script_query();
    const QString sql = str_arg(1, 1);
    query->close();
    query->setKeyField(QString());
    query->setUpdateTable(single_table(*query->connection(), query->connection()->adapt(sql)));
    query->setSql(sql);
    query->open();
    if (!query->tableName().isEmpty() && !choose_key(*query, *query->connection(), query->tableName()))
        query->setUpdateTable(QString());   // read-only: no row can be told apart for certain
    return query->recordCount();
}

double selectnext()
{
    if (!ScriptQuery || !ScriptQuery->isActive() || ScriptQuery->isEmpty())
        return 0;
    ScriptQuery->next();
    return ScriptQuery->recNo() + 1;
}

// Only a column of the one table the query reads is written, by the row's key, the value bound.
double setselect()
{
    Dataset *query = selected_query();
    if (!query)
        return False;
    const QString table = query->tableName(), name = str_arg(2, 1), value = str_arg(2, 2);
    if (table.isEmpty() || query->keyField().isEmpty() || query->connection()->realColumnName(table, name).isEmpty())
        return False;
    return write_field(query, name, [&](Field f) { f.setAsString(value); }) ? True : False;
}

void getselect_s(QString &result)
{
    Dataset *query = selected_query();
    if (!query)
        return;
    const Field field = query->fieldByName(str_arg(1, 1));
    if (!query->isEmpty())
        result = field.asString();
}

}  // namespace routines

}  // namespace CalibrationScript
