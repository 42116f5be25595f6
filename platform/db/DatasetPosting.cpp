#include "platform/db/DatasetData.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/RowUpdate.h"

#include <QSqlQuery>

// Writing a dataset's changes back: posting an edit or a new record, and counting in the database.

using dataset_detail::Column;
using dataset_detail::Row;

void Dataset::post()
{
    holdAllRows();
    if (!isEditing())
        return;
    emit beforePost();
    const bool inserting = d->state == State::Insert;
    if (d->kind != Kind::Memory)
        inserting ? postInsert() : postUpdate();
    else if (inserting)
        for (int c = 0; c < d->columns.size(); ++c)
            if (d->columns[c].autoIncrement)
                d->currentRow().values.setValue(c, ++d->autoIncrement);
    d->state = State::Browse;
    d->original.clear();
    // A record that no longer passes the filter or the master link leaves the view, as it would on a new read.
    applyView(d->currentRow().id);
    emit stateChanged(d->state);
    emit afterPost();
}

void Dataset::postUpdate()
{
    Connection *c = d->connection;
    const int key = d->keyColumn();
    if (key < 0)
        throw DbError(QStringLiteral("the table %1 has no key to post by").arg(d->writeTable()));
    const QVector<QVariant> now = d->currentRow().values.values();
    QList<row_update::Change> changes;
    for (int i = 0; i < d->columns.size(); ++i) {
        if (now[i] == d->original[i] && now[i].isNull() == d->original[i].isNull())
            continue;
        changes.append({d->columns[i].name, d->columns[i].type, d->original[i], now[i]});
    }
    if (changes.isEmpty())
        return;
    const row_update::Statement update = row_update::build(*c, d->writeTable(), d->keyField, d->original[key], changes);
    // MySQL counts changed rows, not matched ones: a row already holding the new values counts 0 there.
    if (c->exec(update.sql, update.values) == 0
        && !(c->isMySql() && c->scalar(update.matchSql, update.matchValues).toInt() > 0))
        throw DbError(Data::changedByOtherUser(), DbError::Cause::ChangedByOtherUser);
    // The row as stored (a column may round or cut what was typed: decimal places, a date's time), so that the next
    // post of it finds its original values in the database.
    QVector<QVariant> stored = now;
    if (readRowBack(now[key], stored))
        d->currentRow().values.assign(stored);
}

// The row whose key column holds `key`, as the database now holds it, held as loadRows holds values. Only the
// columns the table has are read: a query's computed columns keep what they showed. False, with `values`
// unchanged, when no row has that key.
bool Dataset::readRowBack(const QVariant &key, QVector<QVariant> &values)
{
    Connection *c = d->connection;
    const QSqlRecord table = c->columns(d->writeTable());
    QStringList columns;
    QVector<int> read;
    for (int i = 0; i < d->columns.size(); ++i)
        if (table.contains(d->columns[i].name)) {
            columns << c->quoteIdentifier(d->columns[i].name);
            read << i;
        }
    if (read.isEmpty())
        return false;
    QSqlQuery back = c->select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(columns.join(QStringLiteral(", ")), c->quoteIdentifier(d->writeTable()),
                                        c->quoteIdentifier(d->keyField)),
                               {key});
    if (!back.next())
        return false;
    const bool signedBack = dataset_detail::readsSignedAsUnsigned(*c);
    for (int at = 0; at < read.size(); ++at)
        values[read[at]] = dataset_detail::normalisedValue(back.value(at), d->columns[read[at]].type, signedBack);
    return true;
}

QString Dataset::Data::changedByOtherUser()
{
    return QStringLiteral("Another user changed or deleted this record since it was read. Your changes are still "
                         "here: cancel them and refresh to see the other user's values.");
}

void Dataset::incrementField(const QString &name, qint64 by)
{
    holdAllRows();
    const int column = fieldByName(name).index();
    if (d->visible.isEmpty())
        throw DbError(QStringLiteral("no record to change"));
    ensureBrowse();
    Row &row = d->currentRow();
    if (d->kind == Kind::Memory) {
        row.values.setValue(column, row.values.value(column).toLongLong() + by);
    } else {
        const int key = d->keyColumn();
        if (key < 0 || (d->kind == Kind::Query && d->updateTable.isEmpty()))
            throw DbError(QStringLiteral("the record cannot be changed"));
        Connection *c = d->connection;
        const QVariant keyValue = row.values.value(key);
        if (c->increment(d->writeTable(), d->columns[column].name, d->keyField, keyValue, by) == 0)
            throw DbError(Data::changedByOtherUser(), DbError::Cause::ChangedByOtherUser);
        row.values.setValue(column, c->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                           .arg(c->quoteIdentifier(d->columns[column].name),
                                                c->quoteIdentifier(d->writeTable()), c->quoteIdentifier(d->keyField)),
                                       {keyValue}));
    }
    if (d->disabled == 0)
        emit rowChanged(d->current);
}

void Dataset::postInsert()
{
    Connection *c = d->connection;
    Row &row = d->currentRow();
    QVector<QVariant> now = row.values.values();
    QStringList names, marks;
    QVariantList values;
    for (int i = 0; i < d->columns.size(); ++i) {
        if (now[i].isNull())
            continue;   // the database's default applies
        names << c->quoteIdentifier(d->columns[i].name);
        marks << QStringLiteral("?");
        values << now[i];
    }
    const QString table = c->quoteIdentifier(d->writeTable());
    QString sql;
    if (!names.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    else
        sql = c->isMySql() ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(table)
                           : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    QSqlQuery q = c->select(sql, values);
    const int key = d->keyColumn();
    if (key < 0 || !now[key].isNull())
        return;
    const QVariant newKey = c->lastInsertId(q);
    if (!newKey.isValid() || newKey.isNull())
        return;
    now[key] = newKey;
    row.values.assign(now);
    // Read the row back for the database's defaults.
    if (readRowBack(newKey, now))
        row.values.assign(now);
}
