#pragma once

#include <functional>

#include "platform/db/CompactRow.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

#include <vector>

// A query's rows read once, front to back, without any driver cache (Connection::openCursor). On the SQLite file
// the rows come straight from SQLite: each cell goes from SQLite's own storage into a compact row with no QVariant
// and no UTF-16 copy on the way. On MariaDB the rows come in blocks from the statement Qt's driver ran
// (OdbcBlockCursor.h). Other connections read through Qt's driver, one row at a time.
class RowCursor
{
public:
    struct Column
    {
        QString name;
        QString declaredType;   // as the table declares it (SQLite file only), else ""
        int metaTypeId = 0;     // the type the driver reports (with no declared type: the first row's)
        int length = -1;        // declared text length where the driver reports one
    };

    virtual ~RowCursor() = default;
    const QVector<Column> &columns() const { return columns_; }
    // True when the cells come typed from SQLite itself; false when they come through Qt's driver (and may need
    // the corrections of that driver's habits).
    virtual bool isDirect() const = 0;
    // True when the rows not read yet can be read later, after other statements ran on the connection: SQLite's own
    // statement (its read keeps the file as it was), or a server's result held whole by the client.
    virtual bool readsRestLater() const { return isDirect(); }
    // The number of rows of the whole result where the cursor knows it without reading them, else -1.
    virtual qint64 knownRowCount() const { return -1; }
    // Moves to the next row; false after the last. Raises DbError.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // Adds every cell of the current row, typed as value() would give it.
    virtual void writeRow(CompactRow::Writer &writer) const = 0;
    // Adds one cell of the current row, typed as value() would give it.
    virtual void writeCell(CompactRow::Writer &writer, int column) const { writer.addVariant(value(column)); }
    // The current row as a compact row (writeRow and take, unless the cursor already holds it).
    virtual CompactRow takeRow(CompactRow::Writer &writer)
    {
        writeRow(writer);
        return writer.take();
    }
    // The reader's own row made of the current row's cells (with its corrections of the driver's habits), for a
    // cursor that keeps the rows it reads for a later read of the same statement (SharedRead).
    virtual void keep(const CompactRow &) {}
    // Reads the rows not read yet into memory and ends the statement, so that the connection holds no read open
    // (Connection: before a write begins). The rows still come from next() as before.
    virtual void holdRest() {}

protected:
    QVector<Column> columns_;
};

// Through Qt's driver, forward only.
class QueryRowCursor : public RowCursor
{
public:
    explicit QueryRowCursor(QSqlQuery &&query);
    bool isDirect() const override { return false; }
    bool next() override;
    QVariant value(int column) const override { return query_.value(column); }
    void writeRow(CompactRow::Writer &writer) const override;

private:
    QSqlQuery query_;
};

// The cursors of one SQLite connection whose statement is still open (rows left to read). Shared by the connection
// and its cursors, so either may go first.
struct OpenReads
{
    std::vector<RowCursor *> cursors;
    // Small writes that need not be made at once (a login's stamp), kept while reads are open: made when the last
    // read ends, before the connection's next write, or when it closes (Connection::execAfterReads).
    std::vector<std::function<void()>> afterReads;
    std::function<void()> drain;   // set by the connection: makes the writes kept
};

// The rows of the last whole read of a table, kept by its connection so that a second dataset reading the same
// statement (the gage table behind two grids) shares them instead of reading them again. On the SQLite file, used
// only while SQLite itself says nothing can have changed them: no change made on this connection (its total
// changes), none committed by any other (data_version), no schema change (schema_version). On a server, which
// cannot say so, used only while the opener asks for it (Connection::SharedReads) and nothing was changed on this
// connection since; the rows are then as the reader made them (keep()).
struct SharedRead
{
    QString sql;
    QVariantList values;
    qint64 totalChanges = -1, dataVersion = -1, schemaVersion = -1;
    QVector<RowCursor::Column> columns;
    std::vector<CompactRow> rows;

    bool sameReadAs(const SharedRead &other) const
    {
        return sql == other.sql && values == other.values && totalChanges == other.totalChanges
            && dataVersion == other.dataVersion && schemaVersion == other.schemaVersion;
    }
};
