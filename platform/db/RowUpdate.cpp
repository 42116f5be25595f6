#include "platform/db/RowUpdate.h"

#include "platform/db/Connection.h"

#include <QSqlQuery>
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
    const bool storedText = change.original.typeId() == QMetaType::QByteArray
        && (change.type == Field::Text || change.type == Field::Unknown);
    if (change.original.typeId() == QMetaType::QString || storedText) {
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

bool useStoredTexts(Connection &c, const QString &table, const QString &keyField, const QVariant &key,
                    QList<Change> &changes)
{
    QStringList items;
    QList<int> texts;
    for (int i = 0; i < changes.size(); ++i) {
        if (changes[i].original.typeId() != QMetaType::QString || changes[i].original.isNull())
            continue;
        const QString name = c.quoteIdentifier(changes[i].column);
        items << name << QStringLiteral("CAST(CONVERT(%1 USING utf8mb4) AS BINARY)").arg(name);
        texts << i;
    }
    if (texts.isEmpty())
        return false;
    QSqlQuery q = c.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                               .arg(items.join(QStringLiteral(", ")), c.quoteIdentifier(table),
                                    c.quoteIdentifier(keyField)),
                           {key});
    if (!q.next())
        return false;   // deleted
    bool replaced = false;
    for (int j = 0; j < texts.size(); ++j) {
        Change &change = changes[texts[j]];
        if (q.value(2 * j) != change.original)
            return false;   // changed by another user, visibly even through the driver
        const QByteArray stored = q.value(2 * j + 1).toByteArray();
        if (QString::fromUtf8(stored) != change.original.toString()) {
            change.original = stored;
            replaced = true;
        }
    }
    return replaced;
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
