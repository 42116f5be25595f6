#pragma once

#include "platform/db/RowCursor.h"

#include <QByteArray>
#include <QSqlQuery>

#include <memory>
#include <vector>

// The rows of a query on MariaDB through ODBC, read into bound buffers on the statement Qt's driver executed, in
// blocks of rows (ODBC row arrays, bound column by column), instead of one cell at a time through Qt's driver. Every
// cell comes out as Qt's driver hands it out: the same type, the same typed NULL, the same value; texts as UTF-8
// read past the driver's faulty UTF-16 lengths, like OdbcTextResult. A result with a column of unbounded length (a
// memo) is read a row at a time, still into bound buffers: a memo longer than its buffer is then read whole from
// its row, which the driver can do only for a block's last row.
//
// Only for connections whose results come as UTF-8 (OdbcTextResult::resultsAreUtf8). Forward only.
class OdbcBlockCursor : public RowCursor
{
public:
    // A cursor over `query` (executed, no row read yet), which it then owns; null when a column has a type not
    // read here, or the driver refuses row arrays: `query` is left as it was, for Qt's driver to read. With
    // `publish`, the rows the reader keeps (keep(), takeRow()) are put there (under `key`) once the last is read.
    static std::unique_ptr<OdbcBlockCursor> over(QSqlQuery &query, std::unique_ptr<SharedRead> *publish = nullptr,
                                                 SharedRead key = {});
    ~OdbcBlockCursor() override;

    bool isDirect() const override { return false; }
    // MariaDB's driver holds a result whole in the client unless the data source tells it to stream rows; a held
    // result counts its rows at once, a streamed one says 0 until the last is read.
    bool readsRestLater() const override { return heldRows_ > 0; }
    qint64 knownRowCount() const override { return heldRows_ > 0 ? heldRows_ : -1; }
    bool next() override;
    QVariant value(int column) const override;
    void writeRow(CompactRow::Writer &writer) const override;
    void writeCell(CompactRow::Writer &writer, int column) const override;
    CompactRow takeRow(CompactRow::Writer &writer) override;
    void keep(const CompactRow &row) override;

private:
    struct Bound
    {
        int metaTypeId = 0;
        short cType = 0;
        qsizetype width = 0;       // bytes of one cell's buffer
        bool variable = false;     // a text or bytes: may be longer than its buffer
        std::vector<char> data;    // rows x width
        std::vector<long> length;  // SQLLEN per row: bytes, or SQL_NULL_DATA / SQL_NO_TOTAL
    };

    OdbcBlockCursor(QSqlQuery &&query, void *statement, std::vector<Bound> &&bound, qsizetype rows);
    bool bind();
    void unbind();
    bool fetchBlock();
    void readLongCells();
    [[noreturn]] void fail(const char *what) const;
    const char *cell(int column) const { return bound_[column].data.data() + row_ * bound_[column].width; }

    QSqlQuery query_;   // owns the statement
    void *statement_ = nullptr;
    std::vector<Bound> bound_;
    qsizetype rows_ = 0;               // rows per block
    std::vector<unsigned short> status_;
    unsigned long fetched_ = 0;        // rows in the current block
    qint64 heldRows_ = -1;             // the driver's row count of the result, read before the first fetch
    qsizetype row_ = -1;               // the current row in the block
    bool end_ = false;
    std::vector<QByteArray> long_;     // per column: the whole text of the current row's cell when longer than its buffer
    std::vector<bool> isLong_;
    std::unique_ptr<SharedRead> *publish_ = nullptr;
    SharedRead record_;
};
