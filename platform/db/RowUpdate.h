#pragma once

#include "platform/db/Field.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Connection;

// The UPDATE that posts an edited row when several users share the database. It writes only the changed columns
// and finds the row by its key AND the values those columns had when the row was read, so a row that another user
// changed (in one of these columns) or deleted meanwhile matches nothing and the caller refuses the post instead of
// overwriting the other user's work. Every value is bound; identifiers are checked and quoted by the connection.
namespace row_update {

struct Change
{
    QString column;
    Field::Type type = Field::Unknown;
    QVariant original;   // as read from the database
    QVariant value;      // as it is to be written
};

struct Statement
{
    QString sql;           // UPDATE t SET c = ?, ... WHERE key = ? AND <originals>
    QVariantList values;
    QString matchSql;      // SELECT count(*) FROM t WHERE <the same condition>
    QVariantList matchValues;
};

// Nothing to write when `changes` is empty: the statement's sql is then empty.
Statement build(const Connection &connection, const QString &table, const QString &keyField, const QVariant &key,
                const QList<Change> &changes);

// "col = ?" (the value appended to `values`), NULL-safe and exact: a NULL original gives "col IS NULL"; texts compare
// byte for byte, not by the column's case-blind collation; booleans by truth, whatever the back end stores for true.
QString sameAs(const Connection &connection, const Change &change, QVariantList &values);

}  // namespace row_update
