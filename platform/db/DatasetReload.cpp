#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DatasetData.h"
#include "platform/db/DbError.h"
#include "platform/db/RowCursor.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <vector>

// Reading some records of a dataset again by their keys (after a command changed them in SQL), with the values
// normalised as a whole read leaves them.

using dataset_detail::Column;
using dataset_detail::Row;
using dataset_detail::normalisedValue;

// Values as loadRows leaves them: booleans -1/0, and the unsigned that some ODBC drivers report for signed columns.
QVariant dataset_detail::normalisedValue(const QVariant &value, Field::Type type, bool signedBack)
{
    if (value.isNull())
        return value;
    if (type == Field::Boolean && value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1 : 0;
    if (signedBack && value.typeId() == QMetaType::UInt)
        return qint64(qint32(value.toUInt()));
    return value;
}

void Dataset::reloadRecords(const QVariantList &keys)
{
    if (!d->active || keys.isEmpty())
        return;
    holdAllRows();
    ensureBrowse();
    const int key = d->keyColumn();
    if (d->kind == Kind::Memory || key < 0 || d->writeTable().isEmpty()) {
        refresh();
        return;
    }
    // Whole-number keys are looked up as numbers; a table with other keys is read again whole.
    if (d->columns[key].type != Field::Integer) {
        refresh();
        return;
    }
    Connection *c = d->connection;
    // The rows that hold the keys asked for, found in one pass over the rows (the keys asked are few, the rows many).
    QHash<qint64, size_t> held;
    {
        QSet<qint64> wanted;
        wanted.reserve(keys.size());
        for (const QVariant &k : keys)
            wanted.insert(k.toLongLong());
        held.reserve(wanted.size());
        for (size_t r = 0; r < d->rows.size(); ++r) {
            // A row read from the table has its key as its number (the key column cannot be edited).
            const qint64 id = d->rows[r].id;
            bool whole = id < dataset_detail::firstOwnId;
            const qint64 k = whole ? id : d->rows[r].values.value(key).toLongLong(&whole);
            if (whole && wanted.contains(k))
                held.insert(k, r);
        }
    }
    QStringList columns;
    for (const Column &col : std::as_const(d->columns))
        columns << c->quoteIdentifier(col.name);
    const bool signedBack = dataset_detail::readsSignedAsUnsigned(*c);
    std::vector<bool> seen(d->rows.size(), false), asked(d->rows.size(), false);
    constexpr int chunk = 400;   // bound values per statement, well under every back end's limit
    CompactRow::Writer writer;
    for (int from = 0; from < keys.size(); from += chunk) {
        const QVariantList part = keys.mid(from, chunk);
        for (const QVariant &k : part)
            if (const auto found = held.constFind(k.toLongLong()); found != held.constEnd())
                asked[found.value()] = true;
        QStringList marks(part.size(), QStringLiteral("?"));
        // Read as a whole read reads them (straight from SQLite on the file), so the values are the same.
        const std::unique_ptr<RowCursor> cursor =
            c->openCursor(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                              .arg(columns.join(QStringLiteral(", ")), c->quoteIdentifier(d->writeTable()),
                                   c->quoteIdentifier(d->keyField), marks.join(QStringLiteral(", "))),
                          part);
        while (cursor->next()) {
            const auto found = held.constFind(cursor->value(key).toLongLong());
            if (found == held.constEnd())
                continue;
            if (cursor->isDirect()) {
                d->rows[found.value()].values = cursor->takeRow(writer);
            } else {
                QVector<QVariant> values(d->columns.size());
                for (int i = 0; i < d->columns.size(); ++i)
                    values[i] = dataset_detail::normalisedValue(cursor->value(i), d->columns[i].type, signedBack);
                d->rows[found.value()].values.assign(values);
            }
            seen[found.value()] = true;
        }
    }
    const qint64 keep = d->current >= 0 ? d->currentRow().id : -1;
    bool gone = false;
    for (size_t r = 0; r < d->rows.size() && !gone; ++r)
        gone = asked[r] && !seen[r];
    if (gone) {   // rows deleted meanwhile leave the dataset
        std::vector<Row> kept;
        kept.reserve(d->rows.size());
        for (size_t r = 0; r < d->rows.size(); ++r)
            if (!asked[r] || seen[r])
                kept.push_back(std::move(d->rows[r]));
        d->rows = std::move(kept);
    }
    applyView(keep);
}

// An edit taken up again after the rows were read anew.

QVariantList Dataset::editOriginal() const
{
    return d->state == State::Edit ? QVariantList(d->original.begin(), d->original.end()) : QVariantList();
}

void Dataset::resumeEdit(const QVariantList &original, const QVariantList &values)
{
    if (original.size() != d->columns.size() || values.size() != d->columns.size())
        throw DbError(QStringLiteral("the record's columns changed"));
    edit();
    d->original = QVector<QVariant>(original.begin(), original.end());
    d->currentRow().values.assign(QVector<QVariant>(values.begin(), values.end()));
    if (d->disabled == 0)
        emit rowChanged(d->current);
}
