/*
 * Finds the tables a SELECT reads and, for ODBC connections to MariaDB/MySQL or SQLite, which of
 * their columns the catalogue declares boolean. tables_of works on the statement text alone.
 * boolean_columns looks a table up in a program-wide cache keyed by connection text and table. It
 * calls read_catalogue when the table is new or a column read is missing from the cached set. A
 * catalogue that cannot be read yields an empty set and is not cached, so the next call tries
 * again.
 */
#include "platform/db/CatalogBooleans.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

namespace CatalogBooleans {

namespace {

// One table's catalogue as read; columns lets boolean_columns tell a known table from one that has
// gained a column.
struct TableTypes
{
    QSet<QString> columns;    // every column the catalogue named, upper case
    QSet<QString> booleans;   // those declared boolean
};

// By database (the connection's text) and table, upper case.
QHash<QString, TableTypes> &cache()
{
    // Shared by every Connection for the life of the program; the connection text in the key keeps
    // two databases apart.
    static QHash<QString, TableTypes> tables;
    return tables;
}

bool declared_boolean_on_sqlite(const QString &declared)
{
    // BOOL and YESNO match anywhere in the declared type, so BOOLEAN counts, but BIT must be the
    // whole type, so BIT(1) does not.
    const QString t = declared.trimmed().toUpper();
    return t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("YESNO")) || t == QLatin1String("BIT");
}

TableTypes read_catalogue(Connection &connection, const QString &table)
{
    TableTypes types;
    // The table name is a bound value here; the catalogue compares names without regard to case.
    QSqlQuery query = connection.isMySql()
        ? connection.select(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS "
                                           "WHERE TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = LOWER(?)"),
                            {table})
        : connection.select(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
    while (query.next()) {
        const QString name = query.value(0).toString().toUpper();
        const QString declared = query.value(1).toString();
        types.columns.insert(name);
        // Only the exact type tinyint(1) counts; tinyint(4) or a plain tinyint stays a number.
        const bool boolean = connection.isMySql()
            ? declared.trimmed().compare(QLatin1String("tinyint(1)"), Qt::CaseInsensitive) == 0
            : declared_boolean_on_sqlite(declared);
        if (boolean)
            types.booleans.insert(name);
    }
    return types;
}

}  // namespace

QStringList tables_of(const QString &sql)
{
    static const QRegularExpression from(
        QStringLiteral("\\bfrom\\s+([A-Za-z][A-Za-z0-9_]*(?:\\s+[A-Za-z][A-Za-z0-9_]*)?"
                       "(?:\\s*,\\s*[A-Za-z][A-Za-z0-9_]*(?:\\s+[A-Za-z][A-Za-z0-9_]*)?)*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression join(QStringLiteral("\\bjoin\\s+([A-Za-z][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    const auto add = [&tables](const QString &name) {
        if (Connection::isValidIdentifier(name) && !tables.contains(name, Qt::CaseInsensitive))
            tables << name;
    };
    // Example: for FROM gages g, calib c JOIN x ON ..., the FROM capture is "gages g, calib c".
    // Each comma item keeps its first word, giving gages and calib, and the JOIN loop then adds x.
    for (auto it = from.globalMatch(sql); it.hasNext();)
        for (const QString &item : it.next().captured(1).split(QLatin1Char(',')))
            add(item.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0));   // the alias goes
    for (auto it = join.globalMatch(sql); it.hasNext();)
        add(it.next().captured(1));
    return tables;
}

QSet<QString> boolean_columns(Connection &connection, const QString &table, const QSet<QString> &columnsRead)
{
    // The SQLite file hands out each column's declared type itself; other drivers tell booleans apart.
    const bool needed = connection.kind() == Connection::Odbc && (connection.isMySql() || connection.isSqlite());
    if (!needed || !Connection::isValidIdentifier(table))
        return {};
    const QString key = connection.connectionText() + QLatin1Char('\n') + table.toUpper();
    auto it = cache().find(key);
    // A cached entry stands only when every column read now is among those it recorded; an empty
    // columnsRead accepts any cached entry.
    const bool known = it != cache().end() && std::all_of(columnsRead.cbegin(), columnsRead.cend(), [&it](const QString &c) {
        return it->columns.contains(c);
    });
    if (!known) {
        try {
            // insert replaces an older entry for the same key and returns the iterator read below.
            it = cache().insert(key, read_catalogue(connection, table));
        } catch (const DbError &) {
            return {};   // no catalogue to read: the driver's types stand
        }
    }
    QSet<QString> booleans;
    for (const QString &column : columnsRead)
        if (it->booleans.contains(column))
            booleans.insert(column);
    return booleans;
}

}  // namespace CatalogBooleans
