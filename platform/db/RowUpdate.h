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

// MariaDB's ODBC driver (3.1) hands some texts to Qt one character short (after certain multi-byte characters), so
// an original read through it may not be the stored text, and the post would be refused although nobody changed
// the row. This reads the row's current texts of `changes` again, both the same way and exactly (as UTF-8 bytes).
// When each reads the same way as its original (nobody changed it, as far as can be read), the exact stored text
// becomes that change's original, bound as bytes; true when any original was replaced, so that a second try can
// succeed. A change made in between still makes that second try match nothing.
bool useStoredTexts(Connection &connection, const QString &table, const QString &keyField, const QVariant &key,
                    QList<Change> &changes);

// "col = ?" (the value appended to `values`), NULL-safe and exact: a NULL original gives "col IS NULL"; texts compare
// byte for byte, not by the column's case-blind collation (on MariaDB also an original given as UTF-8 bytes);
// booleans by truth, whatever the back end stores for true.
QString sameAs(const Connection &connection, const Change &change, QVariantList &values);

}  // namespace row_update
