#pragma once

// What a Dataset holds, shared by the files that make up Dataset (Dataset.cpp: reading, moving, finding;
// DatasetPosting.cpp: writing changes back). Not for use outside them.
#include "platform/db/CompactRow.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/RowCursor.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <vector>

namespace dataset_detail {

struct Column
{
    QString name;
    Field::Type type = Field::Unknown;
    int size = 0;
    bool readOnly = false;
    bool autoIncrement = false;
};

struct Row
{
    qint64 id;
    CompactRow values;
};

// A value read through the driver (not by loadRows) as loadRows holds it: booleans -1/0, and signed again where
// the driver reads signed columns as unsigned (`signedBack`, see readsSignedAsUnsigned).
QVariant normalisedValue(const QVariant &value, Field::Type type, bool signedBack);
// The SQLite and MariaDB ODBC drivers report BOOLEAN (tinyint) columns as unsigned, so -1 arrives as 4294967295.
inline bool readsSignedAsUnsigned(const Connection &c)
{
    return c.kind() == Connection::Odbc && (c.isSqlite() || c.isMySql());
}

// Keys that are whole numbers make bookmarks that survive a refresh; other rows get numbers from far above.
constexpr qint64 firstOwnId = qint64(1) << 40;

}  // namespace dataset_detail

struct Dataset::Data
{
    Connection *connection = nullptr;
    Kind kind = Kind::Table;
    QString table, indexFields, sql, updateTable, keyField;
    QVariantList params;
    QList<FieldDef> memoryDefs;

    QVector<dataset_detail::Column> columns;
    QHash<QString, int> columnIndex;   // upper-cased name -> column
    std::vector<dataset_detail::Row> rows;             // every row read, in order
    QVector<int> visible;              // rows shown: after filter and master link
    int current = -1;                  // position in visible
    bool bof = true, eof = true;
    bool active = false;
    State state = State::Inactive;
    QVector<QVariant> original;        // the row as it was before edit
    qint64 nextOwnId = dataset_detail::firstOwnId;
    qint64 autoIncrement = 0;

    QString filterText;
    bool filtered = false;
    std::unique_ptr<FilterExpression> filter;

    QPointer<DataSource> master;
    QStringList masterFields, detailFields;
    QList<QMetaObject::Connection> masterConnections;

    int disabled = 0;
    bool resetPending = false;

    // Reading the first rows only (setFirstRead): the read of the rest, kept open while rows are unread, and the
    // count of all its rows, taken in the same read (recordCount while rows are unread).
    int firstRead = 0;
    std::unique_ptr<RowCursor> unread;
    int countedRows = 0;
    quint64 unreadGeneration = 0;   // the connection's generation when the read was opened

    dataset_detail::Row &currentRow() { return rows[size_t(visible[current])]; }
    // The column, or an empty one (no name, unknown type) for an index out of range; read in place, not copied.
    const dataset_detail::Column &column(int index) const
    {
        static const dataset_detail::Column none;
        return index >= 0 && index < columns.size() ? columns[index] : none;
    }
    // The read left open for the rest went with a connection closed or opened again since.
    bool unreadIsStale() const { return unread && (!connection || connection->generation() != unreadGeneration); }
    int keyColumn() const { return keyField.isEmpty() ? -1 : columnIndex.value(keyField.toUpper(), -1); }
    QString writeTable() const { return kind == Kind::Table ? table : updateTable; }
    // The message of a post that found its record changed or deleted by another user.
    static QString changedByOtherUser();
};
