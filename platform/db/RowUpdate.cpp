#include "platform/db/RowUpdate.h"

#include "platform/db/Connection.h"

#include <QStringList>

namespace row_update {

QString sameAs(const Connection &c, const Change &change, QVariantList &values)
{
    const QString name = c.quoteIdentifier(change.column);
    if (change.original.isNull())
        return name + QStringLiteral(" IS NULL");
    // A bit column hands out true/false but the dataset holds -1/0; "= -1" would never match a stored 1.
    if (change.type == Field::Boolean)
        return name + (Field::toBoolean(change.original) ? QStringLiteral(" <> 0") : QStringLiteral(" = 0"));
    values << change.original;
    // The SQLite ODBC driver hands numbers out with 15 significant digits (a decimal column as that text): compare
    // them as it shows them, or a value with more digits could never be posted again.
    if (change.type == Field::Float && c.isSqlite() && c.kind() == Connection::Odbc)
        return QStringLiteral("printf('%.15g', %1) = printf('%.15g', ?)").arg(name);
    if (change.original.typeId() == QMetaType::QString) {
        // Text columns compare without regard to case: another user's "abc" -> "ABC" must still count as a change.
        // MariaDB compares both sides as the same characters (each converted from its own character set, as it was
        // when written) under a binary collation.
        if (c.isSqlite())
            return name + QStringLiteral(" = ? COLLATE BINARY");
        if (c.isMySql())
            return QStringLiteral("CONVERT(%1 USING utf8mb4) COLLATE utf8mb4_bin = CONVERT(? USING utf8mb4) COLLATE "
                                  "utf8mb4_bin").arg(name);
    }
    return name + QStringLiteral(" = ?");
}

Statement build(const Connection &c, const QString &table, const QString &keyField, const QVariant &key,
                const QList<Change> &changes)
{
    Statement s;
    if (changes.isEmpty())
        return s;
    QStringList sets;
    for (const Change &change : changes) {
        sets << c.quoteIdentifier(change.column) + QStringLiteral(" = ?");
        s.values << change.value;
    }
    QStringList where{c.quoteIdentifier(keyField) + QStringLiteral(" = ?")};
    s.matchValues << key;
    for (const Change &change : changes)
        where << sameAs(c, change, s.matchValues);
    const QString condition = where.join(QStringLiteral(" AND "));
    const QString quotedTable = c.quoteIdentifier(table);
    s.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quotedTable, sets.join(QStringLiteral(", ")), condition);
    s.values += s.matchValues;
    s.matchSql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(quotedTable, condition);
    return s;
}

}  // namespace row_update
