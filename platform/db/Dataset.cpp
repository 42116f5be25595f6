/*
 * Keeps the rows of a table, a query or a list of field definitions in memory as compact rows, and
 * shows them through a list of visible row indexes built from a filter and a master link, with one
 * current position in that list. open and refresh go through loadRows, which types the columns,
 * may read only the first rows and keep the cursor for the rest, picks a key and gives each row a
 * mark that bookmarks follow. Calls that change what is read, or which rows exist, first finish a
 * partly read result with holdAllRows. Signals to views are held back while controls are disabled.
 */
#include "platform/db/Dataset.h"

#include "platform/db/CatalogBooleans.h"
#include "platform/db/CompactRow.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatasetData.h"
#include "platform/db/DbError.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/RowCursor.h"

#include <QLocale>

#include <algorithm>
#include <limits>
#include <utility>

using dataset_detail::Column;
using dataset_detail::Row;
using dataset_detail::firstOwnId;

namespace {

// Maps a declared SQL type to a field type by substrings tested in order, so the first group that
// matches wins; `size` gets the first number inside the parentheses, 0 when there are none.
// Example: "VARCHAR(50)" gives size 50 and Text, "DECIMAL(10,2)" size 10 and Float, "BIGINT" size
// 0 and Integer.
Field::Type typeFromDeclaration(const QString &declared, int *size)
{
    const QString t = declared.toUpper();
    const qsizetype open = t.indexOf(QLatin1Char('('));
    *size = open > 0 ? t.mid(open + 1).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(','), 0, 0).toInt() : 0;
    if (t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("YESNO")) || t == QLatin1String("BIT"))
        return Field::Boolean;
    // DATETIME, SMALLDATETIME, TIMESTAMP: date and time; DATE alone a plain date, TIME alone a time of day.
    const bool date = t.contains(QLatin1String("DATE"));
    const bool time = t.contains(QLatin1String("TIME"));
    // TIMESTAMP holds TIME but not DATE, so it needs its own test to count as a date and time
    // rather than a time of day.
    if ((date && time) || t.contains(QLatin1String("TIMESTAMP")))
        return Field::DateTime;
    if (date)
        return Field::Date;
    if (time)
        return Field::Time;
    // Whole numbers are tested before the text and number words, so a name holding INT is Integer
    // even when it also holds one of the later words.
    if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("COUNTER")))
        return Field::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB"))
        || t.contains(QLatin1String("MEMO")))
        return Field::Text;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("CURRENCY")))
        return Field::Float;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BINARY")))
        return Field::Blob;
    // Unknown columns keep their values unconverted when written, as text does (see storedValue).
    return Field::Unknown;
}

// Used when the cursor reports no declared type: the Qt type the driver chose decides, and any
// type not listed here is Unknown.
Field::Type typeFromMeta(int typeId)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return Field::Integer;
    case QMetaType::Double: case QMetaType::Float:
        return Field::Float;
    case QMetaType::Bool:
        return Field::Boolean;
    case QMetaType::QDateTime:
        return Field::DateTime;
    case QMetaType::QDate:
        return Field::Date;
    case QMetaType::QTime:
        return Field::Time;
    case QMetaType::QByteArray:
        return Field::Blob;
    case QMetaType::QString:
        return Field::Text;
    default:
        return Field::Unknown;
    }
}

// Splits a ';'-separated list, trimming each name and dropping empty ones: "A; ;B;" gives A and B.
QStringList splitNames(const QString &list)
{
    QStringList names;
    for (const QString &part : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            names << part.trimmed();
    return names;
}

}  // namespace

Dataset::Dataset(QObject *parent) : QObject(parent), d(new Data) {}
Dataset::~Dataset() = default;

// What is read changes: a read left open for the rest ends first, on what it was.
void Dataset::setConnection(Connection *connection)
{
    holdAllRows();
    d->connection = connection;
}

Connection *Dataset::connection() const { return d->connection; }
Dataset::Kind Dataset::kind() const { return d->kind; }

void Dataset::setTableName(const QString &table)
{
    holdAllRows();
    d->kind = Kind::Table;
    d->table = table;
}

// A query reports its update table as its table name, the table its changes are written to.
QString Dataset::tableName() const { return d->kind == Kind::Table ? d->table : d->updateTable; }
void Dataset::setIndexFieldNames(const QString &fields)
{
    holdAllRows();
    d->indexFields = fields;
}

QString Dataset::indexFieldNames() const { return d->indexFields; }

void Dataset::setSql(const QString &sql, const QVariantList &values)
{
    holdAllRows();
    d->kind = Kind::Query;
    // The values stay bound to the query: each open uses them, and so does the row count taken for
    // a first read.
    d->sql = sql;
    d->params = values;
}

QString Dataset::sql() const { return d->sql; }
void Dataset::setUpdateTable(const QString &table)
{
    holdAllRows();
    d->updateTable = table;
}

void Dataset::setFieldDefs(const QList<FieldDef> &defs)
{
    holdAllRows();
    // An in-memory dataset has no database behind it: open gives it its columns and no rows, and
    // remove only drops the row here.
    d->kind = Kind::Memory;
    d->memoryDefs = defs;
}

void Dataset::setKeyField(const QString &name)
{
    holdAllRows();   // the rows still to read are numbered by the key they were read with
    d->keyField = name;
}

QString Dataset::keyField() const { return d->keyField; }

// ---------------------------------------------------------------------------------------------------- opening

void Dataset::open()
{
    // Taken and cleared, so a first-rows limit applies to this one open only; refresh reads every
    // row.
    const int firstRows = std::exchange(d->firstRead, 0);
    // Reopening closes first, which emits closed and a reset before the new rows arrive.
    if (d->active)
        close();
    // Rows load before the dataset turns active, so a read that throws leaves it closed.
    loadRows(firstRows);
    d->active = true;
    d->state = State::Browse;
    // -1 keeps no particular row: the view starts on its first row.
    applyView(-1);
    first();
    emit opened();
    emit stateChanged(d->state);
}

// Reads the columns and rows anew. A table becomes SELECT * ordered by the index fields, each name
// quoted (an invalid one raises DbError); a query runs its own text with its values; a memory
// dataset takes its field definitions and no rows. Then it builds the name index, settles the key
// and marks the rows.
void Dataset::loadRows(int firstRows)
{
    // A read left open ends before the cursor of the new read is opened.
    d->unread.reset();
    d->countedRows = 0;
    d->columns.clear();
    d->columnIndex.clear();
    d->rows.clear();
    if (d->kind == Kind::Memory) {
        for (const FieldDef &def : d->memoryDefs)
            d->columns.append({def.name, def.type, def.size, def.autoIncrement, def.autoIncrement});
        d->autoIncrement = 0;
    } else {
        // The old rows are already cleared when this throws; refresh puts them back.
        if (!d->connection || !d->connection->isOpen())
            throw DbError(QStringLiteral("The database is not connected."), DbError::Cause::NotConnected);
        QString sql = d->sql;
        if (d->kind == Kind::Table) {
            sql = QStringLiteral("SELECT * FROM ") + d->connection->quoteIdentifier(d->table);
            QStringList order;
            for (const QString &name : splitNames(d->indexFields))
                order << d->connection->quoteIdentifier(name);
            if (!order.isEmpty())
                sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        }
        // A whole table may share the rows another dataset has just read of it; a query may depend on the clock.
        std::unique_ptr<RowCursor> cursor = d->kind == Kind::Table ? d->connection->openCursor(sql, {}, true)
                                                                   : d->connection->openCursor(sql, d->params);
        for (const RowCursor::Column &column : cursor->columns()) {
            Column c;
            c.name = column.name;
            // SQLite keeps the declared type of each column; the driver only knows what Qt guessed from it.
            c.type = !column.declaredType.isEmpty() ? typeFromDeclaration(column.declaredType, &c.size)
                                                    : typeFromMeta(column.metaTypeId);
            // Only an undeclared text column takes the driver's length as its size; a declared
            // type gave its size from its parentheses.
            if (column.declaredType.isEmpty() && column.length > 0 && c.type == Field::Text)
                c.size = column.length;
            d->columns.append(c);
        }
        // Booleans come as numbers through Qt's driver, and so do the rows of such a read that this one shares:
        // their columns carry no declared type either. A column SQLite declared is typed already.
        const QVector<RowCursor::Column> &read = cursor->columns();
        if (!cursor->isDirect() || std::any_of(read.cbegin(), read.cend(), [](const RowCursor::Column &column) {
                return column.declaredType.isEmpty();
            }))
            markCatalogBooleans(sql);
        // No limit: every row is read unless the first-rows case below narrows it.
        size_t upTo = std::numeric_limits<size_t>::max();
        // The first rows only: from a cursor whose rest stays readable as it was (SQLite's open statement keeps the
        // file as it was for the count and for every row read later; a server's result is held by the client), and
        // only where every row read is a row shown.
        const bool filtering = d->filtered && !d->filterText.trimmed().isEmpty();
        if (firstRows > 0 && cursor->readsRestLater() && !d->master && !filtering) {
            // A cursor that knows its row count spares the COUNT(*) statement; otherwise the same
            // statement is counted as a subquery with the same values (none for a table).
            qint64 count = cursor->knownRowCount();
            bool counted = count >= 0;
            try {
                if (!counted)
                    count = d->connection->scalar(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(sql),
                                                  d->kind == Kind::Query ? d->params : QVariantList())
                                .toLongLong(&counted);
            } catch (const DbError &) {
                counted = false;   // a statement that cannot be counted so is read whole
            }
            // Example: firstRows 100 and a count of 5000 read 100 rows now and report 5000 through
            // recordCount; a count of 80 reads all 80 at once; a count beyond int's range is read
            // whole.
            if (counted && count > firstRows && count <= std::numeric_limits<int>::max()) {
                upTo = size_t(firstRows);
                d->countedRows = int(count);
            }
        }
        // A read stopped at its limit keeps its cursor and the generation of the connection it ran
        // on, so a later refresh can tell that connection was closed since.
        if (!readRows(*cursor, upTo)) {
            d->unread = std::move(cursor);
            d->unreadGeneration = d->connection->generation();
        }
    }
    // Names are looked up without case; of two columns whose names differ only in case, the first
    // one read wins.
    for (int i = 0; i < d->columns.size(); ++i)
        if (!d->columnIndex.contains(d->columns[i].name.toUpper()))
            d->columnIndex.insert(d->columns[i].name.toUpper(), i);
    // A key field the read does not hold is forgotten; then, where there is a table to write to,
    // the first column whose name ends in "id" (any case) becomes the key.
    if (d->keyField.isEmpty() || fieldIndex(d->keyField) < 0)
        d->keyField.clear();
    if (d->keyField.isEmpty() && !d->writeTable().isEmpty()) {
        for (const Column &c : std::as_const(d->columns))
            if (c.name.endsWith(QLatin1String("id"), Qt::CaseInsensitive)) {
                d->keyField = c.name;
                break;
            }
    }
    const int key = d->keyColumn();
    // A key of any other type stays editable.
    if (key >= 0 && d->columns[key].type == Field::Integer)
        d->columns[key].readOnly = true;   // assigned by the database
    numberRows(0);
}

// Marks for the rows read from `from` on: the key where it is a whole number, else a number of the dataset's own.
// Rows read later (setFirstRead) get theirs here too, in the same order, so the marks are those of a whole read.
void Dataset::numberRows(size_t from)
{
    const int key = d->keyColumn();
    for (size_t r = from; r < d->rows.size(); ++r) {
        Row &row = d->rows[r];
        bool whole = false;
        const qint64 k = key >= 0 ? row.values.value(key).toLongLong(&whole) : 0;
        // Example: key 42 gives mark 42; a null, negative, non-numeric key or one at or above
        // firstOwnId takes the next number of the dataset's own.
        row.id = whole && k >= 0 && k < firstOwnId ? k : d->nextOwnId++;
    }
}

// Booleans the driver hands out as numbers, told apart by the declared types of the tables read.
void Dataset::markCatalogBooleans(const QString &sql)
{
    QStringList tables;
    if (!d->writeTable().isEmpty())
        tables << d->writeTable();
    if (d->kind == Kind::Query)
        for (const QString &table : CatalogBooleans::tables_of(sql))
            if (!tables.contains(table, Qt::CaseInsensitive))
                tables << table;
    QSet<QString> read;
    for (const Column &c : std::as_const(d->columns))
        read.insert(c.name.toUpper());
    QSet<QString> booleans;
    for (const QString &table : std::as_const(tables))
        booleans.unite(CatalogBooleans::boolean_columns(*d->connection, table, read));
    for (Column &c : d->columns)
        if (c.type == Field::Integer && booleans.contains(c.name.toUpper()))
            c.type = Field::Boolean;
}

// Reads the cursor's rows into compact rows until `upTo` rows are held; true when the cursor has no more.
bool Dataset::readRows(RowCursor &cursor, size_t upTo)
{
    const QVector<RowCursor::Column> &columns = cursor.columns();
    // Drivers that know a bit type hand out true/false; the program's booleans are -1/0 everywhere.
    // The SQLite and MariaDB ODBC drivers call BOOLEAN (tinyint) columns unsigned, so -1 arrives as 4294967295.
    // Neither has unsigned columns in our schema: those values are read back as the signed ones they are.
    QVector<int> bits, unsignedOnSqlite;
    // A direct cursor gets no corrections; for Qt's driver this lists the columns whose cells must
    // be fixed.
    for (int i = 0; !cursor.isDirect() && i < columns.size(); ++i) {
        if (d->columns[i].type == Field::Boolean)
            bits << i;
        if ((d->connection->isSqlite() || d->connection->isMySql()) && columns[i].metaTypeId == QMetaType::UInt)
            unsignedOnSqlite << i;
    }
    const bool corrected = !bits.isEmpty() || !unsignedOnSqlite.isEmpty();
    CompactRow::Writer writer;
    // `upTo` counts every row held, not those of this call: a later call reads on until the
    // dataset holds that many in all.
    while (d->rows.size() < upTo) {
        if (!cursor.next())
            return true;
        // With nothing to fix, the cursor writes the whole row at once.
        if (!corrected) {
            d->rows.push_back(Row{0, cursor.takeRow(writer)});
            continue;
        }
        for (int i = 0; i < columns.size(); ++i) {
            if (!unsignedOnSqlite.contains(i) && !bits.contains(i)) {
                cursor.writeCell(writer, i);
                continue;
            }
            QVariant v = cursor.value(i);
            if (unsignedOnSqlite.contains(i) && !v.isNull())
                v = qint64(qint32(v.toUInt()));
            if (bits.contains(i) && v.typeId() == QMetaType::Bool)
                v = v.toBool() ? -1 : 0;
            writer.addVariant(v);
        }
        d->rows.push_back(Row{0, writer.take()});
        cursor.keep(d->rows.back().values);
    }
    return false;
}

void Dataset::close()
{
    // Closing an inactive dataset emits nothing.
    if (!d->active)
        return;
    d->active = false;
    d->state = State::Inactive;
    d->unread.reset();   // rows closed need not be read
    d->countedRows = 0;
    d->rows.clear();
    d->visible.clear();
    d->current = -1;
    d->filter.reset();
    // The reset waits while controls are disabled, but closed and stateChanged are emitted at
    // once.
    notifyReset();
    emit closed();
    emit stateChanged(d->state);
}

void Dataset::refresh()
{
    if (!d->active)
        return;
    // A read left open on a connection closed since is dropped: what follows reads every row again.
    if (d->unreadIsStale()) {
        d->unread.reset();
        d->countedRows = 0;
    }
    // The rest of a live read is read in and an open edit posted first, so the mark and position
    // below are of settled rows.
    holdAllRows();
    ensureBrowse();
    Bookmark mark = bookmark();
    // A record added here has a mark of its own until it is read again; read again, its whole-number key is its mark.
    const int key = d->keyColumn();
    // Example: a row added here holds an own mark; if its key now reads 57, the mark becomes 57,
    // which the row gets when it is read again.
    if (mark.id >= firstOwnId && key >= 0) {
        bool whole = false;
        const qint64 k = d->currentRow().values.value(key).toLongLong(&whole);
        if (whole && k >= 0 && k < firstOwnId)
            mark.id = k;
    }
    const int position = d->current;
    // A read that fails (the table gone, the connection lost) keeps the rows and columns shown, still usable.
    QVector<Column> columns = d->columns;
    QHash<QString, int> columnIndex = d->columnIndex;
    // Moved out rather than copied: loadRows clears them anyway, and on failure they are moved
    // back.
    std::vector<Row> rows = std::move(d->rows);
    try {
        loadRows();
    } catch (...) {
        d->columns = std::move(columns);
        d->columnIndex = std::move(columnIndex);
        d->rows = std::move(rows);
        throw;
    }
    applyView(-1);
    // When the row is no longer shown, the same position is kept, clamped: position 9 with 5 rows
    // left becomes 4.
    if (!gotoBookmark(mark)) {
        d->current = d->visible.isEmpty() ? -1 : qBound(0, position, int(d->visible.size()) - 1);
        notifyCurrent();
    }
}

bool Dataset::isActive() const { return d->active; }
Dataset::State Dataset::state() const { return d->state; }
bool Dataset::isEditing() const { return d->state == State::Edit || d->state == State::Insert; }

// ---------------------------------------------------------------------------------------------------- view

// Rebuilds the visible rows from the filter and the master link, staying on `keepId` when it is still shown.
void Dataset::applyView(qint64 keepId)
{
    d->filter.reset();
    // If building the expression throws, nothing shown has changed yet, which lets reapplyFilter
    // undo the setting.
    if (d->filtered && !d->filterText.trimmed().isEmpty())
        d->filter = std::make_unique<FilterExpression>(d->filterText, [this](const QString &n) { return fieldIndex(n); });
    QVector<int> detailColumns;
    QVariantList masterValues;
    // Detail rows are narrowed only while the master's dataset is open; otherwise every row shows.
    const bool linked = d->master && d->master->dataset() && d->master->dataset()->isActive();
    if (linked) {
        Dataset *m = d->master->dataset();
        for (int i = 0; i < d->detailFields.size(); ++i) {
            detailColumns << fieldIndex(d->detailFields[i]);
            const int mc = m->fieldIndex(d->masterFields.value(i));
            // An empty master, or a master field it lacks, gives a null value to compare with.
            masterValues << (mc >= 0 && !m->isEmpty() ? m->currentValue(mc) : QVariant());
        }
    }
    d->visible.clear();
    for (size_t r = 0; r < d->rows.size(); ++r) {
        const Row &row = d->rows[r];
        bool show = true;
        for (int i = 0; show && i < detailColumns.size(); ++i)
            show = detailColumns[i] >= 0
                && FilterExpression::compare(row.values.value(detailColumns[i]), masterValues[i]) == 0;
        if (show && d->filter)
            show = d->filter->matches([&row](int c) { return row.values.value(c); });
        if (show)
            d->visible.append(int(r));
    }
    // Only a memory dataset is sorted here; a table got its order from ORDER BY when read, a query
    // from its own text.
    if (d->kind == Kind::Memory && !d->indexFields.isEmpty()) {
        QVector<int> order;
        for (const QString &name : splitNames(d->indexFields))
            if (fieldIndex(name) >= 0)
                order << fieldIndex(name);
        std::stable_sort(d->visible.begin(), d->visible.end(), [&](int a, int b) {
            for (int c : order) {
                const int cmp = FilterExpression::compare(d->rows[size_t(a)].values.value(c),
                                                         d->rows[size_t(b)].values.value(c));
                // A result of -2 is passed over like equality, so the next field decides;
                // stable_sort keeps the read order for ties.
                if (cmp != 0 && cmp != -2)
                    return cmp < 0;
            }
            return false;
        });
    }
    d->current = d->visible.isEmpty() ? -1 : 0;
    // With -1 nothing is looked for and the view starts on its first row.
    for (int i = 0; keepId >= 0 && i < d->visible.size(); ++i)
        if (d->rows[size_t(d->visible[i])].id == keepId)
            d->current = i;
    d->bof = d->current <= 0;
    d->eof = d->visible.isEmpty();
    notifyReset();
}

void Dataset::notifyReset()
{
    // While controls are disabled a reset is only noted; enableControls emits one reset for all.
    if (d->disabled > 0) {
        d->resetPending = true;
        return;
    }
    emit rowsReset();
    emit currentChanged(d->current);
}

void Dataset::notifyCurrent()
{
    // A move while disabled is dropped: the reset from enableControls carries the position.
    if (d->disabled == 0)
        emit currentChanged(d->current);
}

// ---------------------------------------------------------------------------------------------------- records

int Dataset::recordCount() const
{
    // While rows are unread, every row is shown: the count taken at open holds until the rest is read.
    return d->unread ? qMax(d->countedRows, int(d->visible.size())) : int(d->visible.size());
}

int Dataset::recNo() const { return d->current; }
bool Dataset::isEmpty() const { return d->visible.isEmpty(); }
bool Dataset::bof() const { return d->bof; }
// An empty view is at its end whatever the flag says.
bool Dataset::eof() const { return d->eof || d->visible.isEmpty(); }

void Dataset::ensureBrowse()
{
    // If posting throws, the move that called this does not happen.
    if (isEditing())
        post();
}

void Dataset::first()
{
    ensureBrowse();
    d->current = d->visible.isEmpty() ? -1 : 0;
    d->bof = true;
    d->eof = d->visible.isEmpty();
    notifyCurrent();
}

void Dataset::last()
{
    // The last row is known only once every row is read.
    holdAllRows();
    ensureBrowse();
    d->current = int(d->visible.size()) - 1;
    d->eof = true;
    d->bof = d->visible.isEmpty();
    notifyCurrent();
}

void Dataset::next()
{
    ensureBrowse();
    // Reads on from a cursor left open so the next row exists when rows are unread.
    readOnTo(d->current + 1, false);
    d->bof = false;
    // Past the last row only eof is set; the current row stays the last one.
    if (d->current + 1 < d->visible.size()) {
        ++d->current;
        notifyCurrent();
    } else {
        d->eof = true;
    }
}

void Dataset::prior()
{
    ensureBrowse();
    d->eof = false;
    // Before the first row only bof is set; the current row stays 0.
    if (d->current > 0) {
        --d->current;
        notifyCurrent();
    } else {
        d->bof = true;
    }
}

bool Dataset::moveTo(int row)
{
    // Reads on first so a row beyond those read can be reached; an out-of-range row returns false
    // without posting an edit, and the current row returns true without posting one either.
    readOnTo(row, false);
    if (row < 0 || row >= d->visible.size())
        return false;
    if (row == d->current)
        return true;
    ensureBrowse();
    d->current = row;
    d->bof = d->eof = false;
    notifyCurrent();
    return true;
}

// ---------------------------------------------------------------------------------------------------- fields

int Dataset::fieldCount() const { return int(d->columns.size()); }

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const Column &c : std::as_const(d->columns))
        names << c.name;
    return names;
}

int Dataset::fieldIndex(const QString &name) const { return d->columnIndex.value(name.toUpper(), -1); }
// An out-of-range index gives a Field with index -1 instead of throwing; fieldByName throws for an
// unknown name.
Field Dataset::field(int index) { return Field(this, index >= 0 && index < fieldCount() ? index : -1); }
Field Dataset::findField(const QString &name) { return field(fieldIndex(name)); }

Field Dataset::fieldByName(const QString &name)
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, index);
}

// Asked for every cell a view lays out or paints.
Field::Type Dataset::fieldType(int index) const { return d->column(index).type; }
QString Dataset::fieldName(int index) const { return d->column(index).name; }
int Dataset::fieldSize(int index) const { return d->column(index).size; }
bool Dataset::isFieldReadOnly(int index) const { return d->column(index).readOnly; }

QVariant Dataset::valueAt(int row, int column) const
{
    // A view asks while it paints: what reading on finds reaches the views after the paint.
    if (d->unread && row >= int(d->visible.size()) && row < recordCount())
        const_cast<Dataset *>(this)->readOnTo(row, true);
    if (row < 0 || row >= d->visible.size() || column < 0 || column >= d->columns.size())
        return QVariant();
    // The view row is mapped to its stored row through the visible list.
    return d->rows[size_t(d->visible[row])].values.value(column);
}

QVariant Dataset::currentValue(int column) const { return valueAt(d->current, column); }

// The value as the column stores it on this connection; a value that does not fit the column is refused.
// Booleans are held as -1/0 on every back end; a bit column takes any non-zero as true.
static QVariant storedValue(const Column &c, const QVariant &value, bool sqlite)
{
    const bool blank = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
    // Text, Blob and Unknown pass unchanged, blanks included; for every other type a null or
    // all-blank string becomes NULL.
    if (c.type == Field::Text || c.type == Field::Unknown || c.type == Field::Blob)
        return value;
    if (blank)
        return QVariant();
    auto refuse = [&]() -> QVariant {
        throw DbError(QStringLiteral("'%1' is not a valid value for the field %2").arg(value.toString(), c.name));
    };
    bool ok = true;
    switch (c.type) {
    case Field::Boolean:
        return Field::toBoolean(value) ? -1 : 0;
    case Field::DateTime: {
        const QDateTime dt = Field::toDateTime(value);
        if (!dt.isValid())
            return refuse();
        // On SQLite a date and time is stored as text, elsewhere as the Qt value.
        return sqlite ? QVariant(Field::dateTimeText(dt)) : QVariant(dt);
    }
    case Field::Date: {
        const QDateTime dt = Field::toDateTime(value);
        if (!dt.isValid())
            return refuse();
        // A date on SQLite is stored as the text of its midnight, the same form a date-time column
        // holds.
        return sqlite ? QVariant(Field::dateTimeText(dt.date().startOfDay())) : QVariant(dt.date());
    }
    case Field::Time: {
        const QTime time = Field::toTime(value);
        if (!time.isValid())
            return refuse();
        return sqlite ? QVariant(time.toString(QStringLiteral("HH:mm:ss"))) : QVariant(time);
    }
    case Field::Integer: {
        // Example: " 42 " is trimmed and gives 42; "4.5" fails the whole-number parse and is
        // refused.
        const qint64 v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok)
                                                              : value.toLongLong(&ok);
        return ok ? QVariant(v) : refuse();
    }
    case Field::Float: {
        // The user's locale is tried first; a text it cannot read is parsed again in the C form,
        // with a dot.
        double v = value.typeId() == QMetaType::QString ? QLocale().toDouble(value.toString().trimmed(), &ok)
                                                        : value.toDouble(&ok);
        if (!ok && value.typeId() == QMetaType::QString)
            v = value.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(v) : refuse();
    }
    default:
        return value;
    }
}

void Dataset::setCurrentValue(int column, const QVariant &value)
{
    holdAllRows();
    if (!isEditing())
        throw DbError(QStringLiteral("not in edit or insert mode"));
    if (column < 0 || column >= d->columns.size())
        throw DbError(QStringLiteral("no such field"));
    const bool sqlite = d->connection && d->connection->isSqlite();
    d->currentRow().values.setValue(column, storedValue(d->columns[column], value, sqlite));
    if (d->disabled == 0)
        emit rowChanged(d->current);
}

// ---------------------------------------------------------------------------------------------------- editing

void Dataset::edit()
{
    holdAllRows();
    // Editing again keeps the values kept by the first edit.
    if (isEditing())
        return;
    if (!d->active || d->visible.isEmpty())
        throw DbError(QStringLiteral("no record to edit"));
    if (d->kind == Kind::Query && d->updateTable.isEmpty())
        throw DbError(QStringLiteral("the query cannot be changed"));
    // These values are what isModified compares against and what cancel restores.
    d->original = d->currentRow().values.values();
    d->state = State::Edit;
    emit stateChanged(d->state);
}

// The new row goes in at the current view position, before the current row (at 0 on an empty
// view), with a fresh own mark and empty values but the detail fields, taken from the master's
// current record.
void Dataset::insert()
{
    holdAllRows();
    if (!d->active)
        throw DbError(QStringLiteral("not open"));
    if (d->kind == Kind::Query && d->updateTable.isEmpty())
        throw DbError(QStringLiteral("the query cannot be changed"));
    // An open edit is posted before the new row exists; if that throws, no row is added.
    ensureBrowse();
    QVector<QVariant> values(d->columns.size());
    // A detail record belongs to the master's current record.
    if (d->master && d->master->dataset() && !d->master->dataset()->isEmpty()) {
        Dataset *m = d->master->dataset();
        for (int i = 0; i < d->detailFields.size(); ++i) {
            const int dc = fieldIndex(d->detailFields[i]), mc = m->fieldIndex(d->masterFields.value(i));
            if (dc >= 0 && mc >= 0)
                values[dc] = m->currentValue(mc);
        }
    }
    d->rows.push_back(Row{d->nextOwnId++, CompactRow(values)});
    // Example: current 3 puts the new row at view position 3, moving the rows from the old
    // position 3 on down one.
    const int position = d->current < 0 ? 0 : d->current;
    d->visible.insert(position, int(d->rows.size()) - 1);
    d->current = position;
    d->bof = d->eof = false;
    d->original.clear();
    d->state = State::Insert;
    notifyReset();
    emit stateChanged(d->state);
}

void Dataset::append()
{
    holdAllRows();
    if (!d->active)
        throw DbError(QStringLiteral("not open"));
    ensureBrowse();
    d->current = int(d->visible.size());   // insert() puts the new record here, after the last
    insert();
}

bool Dataset::isModified() const
{
    // An insert counts as modified even with no value set.
    if (d->state == State::Insert)
        return true;
    return d->state == State::Edit && d->rows[size_t(d->visible[d->current])].values.values() != d->original;
}

void Dataset::cancel()
{
    holdAllRows();
    // Cancelling an insert removes the row it added and lowers every later stored-row index in the
    // visible list by one, so each still names its row.
    if (d->state == State::Insert) {
        const int rowIndex = d->visible[d->current];
        d->visible.remove(d->current);
        d->rows.erase(d->rows.begin() + rowIndex);
        for (int &v : d->visible)
            if (v > rowIndex)
                --v;
        // Example: cancelling at view row 4 of 5 leaves 4 rows with current 3; at row 0 of 1 it
        // leaves current -1.
        d->current = qMin(d->current, int(d->visible.size()) - 1);
        d->state = State::Browse;
        notifyReset();
    } else if (d->state == State::Edit) {
        d->currentRow().values.assign(d->original);
        d->state = State::Browse;
        if (d->disabled == 0)
            emit rowChanged(d->current);
    } else {
        // In browse state there is nothing to cancel and nothing is emitted.
        return;
    }
    d->original.clear();
    emit stateChanged(d->state);
}

void Dataset::remove()
{
    holdAllRows();
    // During an insert this only drops the new row; an open edit is cancelled, not posted, before
    // the current row is deleted.
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    if (d->state == State::Edit)
        cancel();
    if (d->visible.isEmpty())
        throw DbError(QStringLiteral("no record to delete"));
    if (d->kind == Kind::Query && d->updateTable.isEmpty())
        throw DbError(QStringLiteral("the query cannot be changed"));
    // A table row, or a row of a query with an update table, is deleted in the database by its key
    // in a statement of its own; the row leaves the dataset only after that statement succeeded.
    if (d->kind != Kind::Memory) {
        const int key = d->keyColumn();
        // Without a key nothing is deleted and the row stays.
        if (key < 0)
            throw DbError(QStringLiteral("the table %1 has no key to delete by").arg(d->writeTable()));
        d->connection->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                .arg(d->connection->quoteIdentifier(d->writeTable()),
                                     d->connection->quoteIdentifier(d->keyField)),
                            {d->currentRow().values.value(key)});
    }
    const int position = d->current;
    const int rowIndex = d->visible[position];
    d->rows.erase(d->rows.begin() + rowIndex);
    // applyView rebuilds the visible list after the erase; the position is then clamped: deleting
    // the last of 5 rows leaves current 3.
    applyView(-1);
    d->current = d->visible.isEmpty() ? -1 : qMin(position, int(d->visible.size()) - 1);
    d->eof = d->visible.isEmpty();
    notifyCurrent();
}

// ---------------------------------------------------------------------------------------------------- finding

bool Dataset::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    holdAllRows();
    // Compares the named fields on the visible rows in order and moves to the first match; false
    // when none matches. An unknown field name throws.
    const QStringList names = splitNames(fields);
    QVector<int> columns;
    for (const QString &name : names)
        columns << fieldByName(name).index();
    for (int r = 0; r < d->visible.size(); ++r) {
        const Row &row = d->rows[size_t(d->visible[r])];
        bool match = true;
        for (int i = 0; match && i < columns.size(); ++i) {
            const QVariant have = row.values.value(columns[i]);
            // Missing wanted values are null, so they match only null cells.
            const QVariant want = values.value(i);
            if (have.isNull() || want.isNull()) {
                match = have.isNull() && want.isNull();
            } else if (want.typeId() == QMetaType::QString) {
                const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
                const QString text = Field::displayText(Field::Text, have);
                match = options.testFlag(PartialKey) ? text.startsWith(want.toString(), cs)
                                                     : text.compare(want.toString(), cs) == 0;
            } else {
                // Other wanted values compare by value.
                match = FilterExpression::compare(have, want) == 0;
            }
        }
        if (match)
            return moveTo(r);
    }
    return false;
}

Dataset::Bookmark Dataset::bookmark() const
{
    // The mark of the current row, not its position, so it can be found again after the view is
    // rebuilt; invalid on an empty view.
    return d->current >= 0 ? Bookmark{d->rows[size_t(d->visible[d->current])].id} : Bookmark{};
}

bool Dataset::bookmarkValid(const Bookmark &mark) const
{
    if (!mark.isValid())
        return false;
    // Every row must be read before a mark can be said to be missing.
    const_cast<Dataset *>(this)->holdAllRows();
    for (int v : std::as_const(d->visible))
        if (d->rows[size_t(v)].id == mark.id)
            return true;
    return false;
}

bool Dataset::gotoBookmark(const Bookmark &mark)
{
    holdAllRows();
    // A mark not in the view returns false and leaves the position and any edit as they are.
    if (!mark.isValid())
        return false;
    for (int r = 0; r < d->visible.size(); ++r)
        if (d->rows[size_t(d->visible[r])].id == mark.id) {
            ensureBrowse();
            d->current = r;
            d->bof = d->eof = false;
            notifyCurrent();
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------------- filter, master

// A filter setting that cannot be applied to the open rows is undone, so the dataset keeps the view it shows.
void Dataset::reapplyFilter(const std::function<void()> &undo)
{
    if (!d->active)
        return;
    try {
        ensureBrowse();
        // The current row stays current when the new view still shows it.
        applyView(bookmark().id);
    } catch (...) {
        undo();
        throw;
    }
}

void Dataset::setFilter(const QString &expression)
{
    holdAllRows();
    const QString before = d->filterText;
    d->filterText = expression;
    reapplyFilter([&] { d->filterText = before; });
}

QString Dataset::filter() const { return d->filterText; }

void Dataset::setFiltered(bool on)
{
    holdAllRows();
    // Setting the same value rebuilds nothing.
    if (d->filtered == on)
        return;
    d->filtered = on;
    reapplyFilter([&] { d->filtered = !on; });
}

bool Dataset::isFiltered() const { return d->filtered; }

// Replaces the links to the old master with links to the new one: a move, reset or dataset change
// of the master rebuilds the view. Fields pair by position: the i-th master field feeds the i-th
// detail field.
void Dataset::setMasterSource(DataSource *master, const QString &masterFields, const QString &detailFields)
{
    holdAllRows();
    for (const auto &c : std::as_const(d->masterConnections))
        disconnect(c);
    d->masterConnections.clear();
    d->master = master;
    d->masterFields = splitNames(masterFields);
    d->detailFields = splitNames(detailFields);
    if (master) {
        d->masterConnections << connect(master, &DataSource::currentChanged, this, &Dataset::masterMoved)
                             << connect(master, &DataSource::rowsReset, this, &Dataset::masterMoved)
                             << connect(master, &DataSource::datasetChanged, this, &Dataset::masterMoved);
    }
    // An open dataset follows the new link at once; a closed one when it opens.
    if (d->active)
        masterMoved();
}

DataSource *Dataset::masterSource() const { return d->master; }

void Dataset::masterMoved()
{
    holdAllRows();
    if (!d->active)
        return;
    // An open edit is posted before its row may leave the view; the view then starts on its first
    // row.
    if (isEditing())
        post();
    applyView(-1);
}

// ---------------------------------------------------------------------------------------------------- pausing

void Dataset::disableControls() { ++d->disabled; }

void Dataset::enableControls()
{
    // Only the call that brings the count back to zero emits, and an unmatched call does nothing;
    // the reset comes whether or not one was noted.
    if (d->disabled == 0 || --d->disabled > 0)
        return;
    d->resetPending = false;
    // Views and detail datasets missed every move: they read again once.
    emit rowsReset();
    emit currentChanged(d->current);
}

bool Dataset::controlsDisabled() const { return d->disabled > 0; }

// Disables controls for its lifetime and, with restorePosition, returns to the row that was
// current when it was made, unless an edit is open then.
Dataset::UpdateGuard::UpdateGuard(Dataset *dataset, bool restorePosition)
    : dataset_(dataset), mark_(dataset->bookmark()), restore_(restorePosition)
{
    dataset_->disableControls();
}

Dataset::UpdateGuard::~UpdateGuard()
{
    try {
        // When the row is gone, gotoBookmark returns false and the position stays where the work
        // left it.
        if (restore_ && !dataset_->isEditing())
            dataset_->gotoBookmark(mark_);
    } catch (...) {
        // a destructor never throws; the position is a convenience
    }
    // Enabled after the return, so the one reset the views get already shows the restored
    // position.
    dataset_->enableControls();
}
